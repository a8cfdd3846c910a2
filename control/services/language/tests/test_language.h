#pragma once
// A German language file of a test's own, in use while the object lives:
// `strings` is the body of its application strings ("english=translation"
// lines), so a test can see which texts reach the operator translated.

#include <fstream>
#include <string>

#include "control/services/language/language_file.h"
#include "platform/files/tests/test_folder.h"
#include "platform/profile/profile.h"

namespace shell::test {

class TestLanguage {
public:
    explicit TestLanguage(const std::string& strings) {
        write("Language.INI", "[General]\r\nApplicationLanguage=DEU\r\n");
        write("MIVO.DEU", "[ApplicationStrings]\r\n" + strings);
        platform::profile_cache_clear();
        ok = shell::init_language((temp_.path() / "MIVO").string()) == 1;
    }
    ~TestLanguage() {
        shell::reset_language();
        platform::profile_cache_clear();
    }
    TestLanguage(const TestLanguage&) = delete;
    TestLanguage& operator=(const TestLanguage&) = delete;

    bool ok = false;

private:
    void write(const std::string& name, const std::string& text) {
        std::ofstream(temp_.path() / name, std::ios::binary) << text;
    }
    platform::test::TempFolder temp_;
};

}  // namespace shell::test
