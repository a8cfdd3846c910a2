/*
 * Walks a pattern and a text side by side and collects the converted fields. ScanCimLine hands its
 * cursor to read_word and read_number, which move it past what they take and answer false when
 * nothing fits.
 */
#include "sim3d/cim/cim_scan.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace ko3d {
namespace {

// The cast is needed because isspace is undefined for the negative values a plain char can hold.
bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

void skip_blanks(std::string_view text, std::size_t& at) {
    while (at < text.size() && is_blank(text[at])) ++at;
}

bool read_word(std::string_view text, std::size_t& at, CimFields& out) {
    skip_blanks(text, at);
    const std::size_t start = at;
    while (at < text.size() && !is_blank(text[at]) && text[at] != '\0') ++at;
    if (at == start) return false;
    out.words.emplace_back(text.substr(start, at - start));
    // A long word is kept whole and only flagged: 259 characters pass, 260 set the flag.
    if (at - start > kCimWordLimit) out.overlong = true;
    return true;
}

bool read_number(std::string_view text, std::size_t& at, CimFields& out) {
    skip_blanks(text, at);
    std::size_t end = at;
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    const std::size_t digits = end;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    // A sign without digits is no number.
    if (end == digits) return false;
    const std::string token(text.substr(at, end - at));
    errno = 0;
    // strtol stops at the limits of long, so any number of digits is handled: 3000000000 becomes
    // 2147483647.
    long value = std::strtol(token.c_str(), nullptr, 10);
    // Out of range reads as the nearest int, never as undefined behaviour.
    if (value > 2147483647L) value = 2147483647L;
    if (value < -2147483647L - 1) value = -2147483647L - 1;
    out.numbers.push_back(static_cast<int>(value));
    at = end;
    return true;
}

}  // namespace

CimFields ScanCimLine(std::string_view text, std::string_view pattern) {
    CimFields out;
    std::size_t at = 0;
    for (std::size_t p = 0; p < pattern.size(); ++p) {
        if (is_blank(pattern[p])) {
            skip_blanks(text, at);
            continue;
        }
        // Literal characters are not matched against the text; one in the pattern ends the scan.
        if (pattern[p] != '%' || p + 1 >= pattern.size()) break;
        const char conversion = pattern[++p];
        // Every conversion letter other than s reads an integer.
        const bool read = conversion == 's' ? read_word(text, at, out) : read_number(text, at, out);
        if (!read) break;
        ++out.count;
    }
    return out;
}

}  // namespace ko3d
