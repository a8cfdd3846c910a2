#pragma once
// The program's version as the sheet shows it.

#include <string>

namespace setup {

// Every run of digits of a version resource text as a number, joined with
// "." ("5, 0, 0, 1" -> "5.0.0.1"); empty for a text without digits.
std::string version_text(const std::string& file_version);

// The version of this build in the resource's form ("1, 0, 0, 0").
std::string build_file_version();

}  // namespace setup
