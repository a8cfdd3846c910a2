// The sink's messages reach the operator in the chosen language. Tests run
// without a screen, where the sink logs what its box would have said.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "control/services/language/language_file.h"
#include "control/verify/machine3d/ui/ko3d_control_sink.h"
#include "platform/files/tests/test_folder.h"
#include "platform/log/logger.h"
#include "platform/log/memory_log_sink.h"
#include "platform/profile/profile.h"

namespace {

using machine3d::Ko3DControlSink;

class GermanLanguage {
public:
    explicit GermanLanguage(const std::string& strings) {
        write("Language.INI", "[General]\r\nApplicationLanguage=DEU\r\n");
        write("MIVO.DEU", "[ApplicationStrings]\r\n" + strings);
        platform::profile_cache_clear();
        ok = shell::init_language((temp_.path() / "MIVO").string()) == 1;
    }
    ~GermanLanguage() {
        shell::reset_language();
        platform::profile_cache_clear();
    }
    bool ok = false;

private:
    void write(const std::string& name, const std::string& text) {
        std::ofstream(temp_.path() / name, std::ios::binary) << text;
    }
    platform::test::TempFolder temp_;
};

TEST(Ko3DControlSink, CollisionMessagesAreTranslated) {
    const GermanLanguage language(
        "An Impact has occured!=Ein Zusammenstoss!\r\nThe Chuck must be closed!=Das Futter muss zu sein!\r\n");
    ASSERT_TRUE(language.ok);
    auto log = std::make_shared<platform::MemoryLogSink>();
    const auto route = platform::program_log().add_sink(log);
    Ko3DControlSink sink(nullptr, nullptr);
    sink.ShowMessage("An Impact has occured!");
    sink.ShowMessage("The Chuck must be closed!");
    platform::program_log().remove_sink(route);
    EXPECT_EQ(log->texts(), (std::vector<std::string>{"Ein Zusammenstoss!", "Das Futter muss zu sein!"}));
}

}  // namespace
