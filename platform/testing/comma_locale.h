#pragma once
// A locale whose decimal point is a comma, for tests of what a user with such
// a locale gets: G-code, machine files and scenes must still read and write
// "2.5". A fresh machine may have no such locale installed, so it is compiled
// once per test program into a temporary folder of its own.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/testing/run_command.h"

namespace platform::test {

class CommaLocale {
public:
    CommaLocale() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mivo-locale-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        folder_ = pattern;
        // Latin-1 compiles in a quarter of the time UTF-8 takes; only its
        // numbers are used. Warnings make localedef exit 1 with a usable
        // locale, so the result is judged by the compiled files.
        run_output("localedef -c -i de_DE -f ISO-8859-1 " + shell_quoted((folder_ / "de_DE").string()) +
                   " >/dev/null 2>&1");
        if (std::filesystem::exists(folder_ / "de_DE" / "LC_NUMERIC")) path_ = folder_.string();
    }
    ~CommaLocale() {
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // Empty when this machine cannot compile it (no localedef or no locale sources).
    const std::string& path() const { return path_; }
    static constexpr const char* kName = "de_DE";

    // What a command line puts before a program to run it with the comma for
    // its numbers alone: LC_ALL would override LC_NUMERIC.
    std::string environment() const { return "env -u LC_ALL LOCPATH=" + shell_quoted(path_) + " LC_NUMERIC=" + kName; }

private:
    std::filesystem::path folder_;
    std::string path_;
};

// The one of this test program, compiled on first use.
inline const CommaLocale& comma_locale() {
    static const CommaLocale locale;
    return locale;
}

}  // namespace platform::test
