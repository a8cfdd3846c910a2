#pragma once
// The locales that platform/testing/CMakeLists.txt compiles beside the test
// programs, for tests of what a user of another locale gets: G-code, machine
// files and scenes must read and write "2.5", and "i" must fold to "I", there
// too.

#include <filesystem>
#include <string>

#include "platform/testing/run_command.h"

namespace platform::test {

inline constexpr const char* kCommaLocale = "de_DE";           // numbers with a comma
inline constexpr const char* kDotlessILocale = "tr_TR.UTF-8";  // "i" and "I" no case pair

inline std::filesystem::path test_locale_folder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "test-locales";
}

// False where this machine could not compile it: its tests then skip.
inline bool has_test_locale(const char* name) {
    return std::filesystem::exists(test_locale_folder() / name / "LC_CTYPE");
}

// What a command line puts before a program to run it as a user of those
// locales: numbers as kCommaLocale, letters as kDotlessILocale. LC_ALL would
// override both, so it goes.
inline std::string foreign_locale_environment() {
    return "env -u LC_ALL LOCPATH=" + shell_quoted(test_locale_folder().string()) + " LC_NUMERIC=" + kCommaLocale +
           " LC_CTYPE=" + kDotlessILocale;
}

inline bool has_foreign_locales() { return has_test_locale(kCommaLocale) && has_test_locale(kDotlessILocale); }

}  // namespace platform::test
