/*
 * Checks and builds the names used in package descriptors as plain text; only the version read
 * opens a file.
 */
#include "Kitwright/package/descriptor_names.h"

#include <cctype>

#include "platform/profile/profile_file.h"

namespace kitwright {

std::string to_upper_ascii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

std::string numbered_name(std::string_view prefix, std::size_t number) {
    return std::string(prefix) + std::to_string(number);
}

bool is_numbered_name(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size()) return false;
    // Only the name is upper-cased, so the prefix must be given in capitals: "Option3" matches
    // "OPTION", while "option" alone already failed the length check.
    if (to_upper_ascii(name.substr(0, prefix.size())) != prefix) return false;
    return std::isdigit(static_cast<unsigned char>(name[prefix.size()])) != 0;
}

bool is_valid_config_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        // The cast keeps bytes from 0x80 up, as in UTF-8 names, from counting as negative and so
        // as control characters.
        if (static_cast<unsigned char>(c) < 0x20) return false;
        if (std::string_view("<>:\"|?*/\\").find(c) != std::string_view::npos) return false;
    }
    return true;
}

bool is_safe_relative_name(std::string_view name) {
    if (name.empty()) return false;
    if (name.front() == '/' || name.front() == '\\') return false;
    if (name.find(':') != std::string_view::npos) return false;  // "C:x" or a stream name
    std::size_t start = 0;
    // Compares whole levels between separators of either kind: "Options\..\x" fails at its second
    // level, while "a..b" passes.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

long read_descriptor_version(const std::string& path) {
    return platform::ProfileFile(path).GetLong("MCI", "Version", 0);
}

}  // namespace kitwright
