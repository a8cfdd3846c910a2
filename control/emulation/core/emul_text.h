#pragma once
// Small text helpers shared by the emulation's files.

#include <string>

namespace emul {

// Without blanks, tabs and line ends at both ends.
inline std::string trim_text(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace emul
