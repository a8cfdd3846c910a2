/*
 * Checks a typed serial number against two fixed shapes after trimming it, and looks for its
 * folder under an archive root.
 */
#include "Kitwright/core/serial_number.h"

#include <filesystem>

namespace kitwright {

std::string trim_blanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    // Empty or all-blank text ends here, so the length below is never computed from npos.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

bool is_serial_number_valid(std::string_view raw) {
    const std::string text = trim_blanks(raw);
    // The length picks the shape, and keeps text[i] within range for the whole loop.
    if (text.size() != 13 && text.size() != 14) return false;
    // 'D' a digit, 'L' a letter, '-' itself.
    const std::string_view shape = text.size() == 13 ? "DDD-DDLL-DDDD" : "DDDD-DDLL-DDDD";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if ((shape[i] == 'D' && !digit) || (shape[i] == 'L' && !letter) || (shape[i] == '-' && c != '-')) return false;
    }
    return true;
}

bool archive_exists(const std::string& archive_root, const std::string& serial) {
    std::error_code error;
    // An empty serial would test the root itself. The root needs its own trailing separator, and a
    // file system error counts as "not there" instead of throwing.
    return !serial.empty() && std::filesystem::exists(archive_root + serial, error);
}

}  // namespace kitwright
