// The sink's messages reach the operator in the chosen language. Tests run
// without a screen, where the sink logs what its box would have said.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "control/services/language/tests/test_language.h"
#include "control/verify/machine3d/ui/ko3d_control_sink.h"
#include "platform/files/tests/test_folder.h"
#include "platform/log/logger.h"
#include "platform/log/memory_log_sink.h"
#include "platform/profile/profile.h"

namespace {

using machine3d::Ko3DControlSink;

using GermanLanguage = shell::test::TestLanguage;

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
