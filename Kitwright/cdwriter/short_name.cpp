/*
 * Tests whether a name already fits the 8.3 form and, for one that does not, builds an upper-case
 * name with a numbered tail. The generator reads the set of taken names but does not add to it, so
 * the caller must record each result before asking for the next. Those names must be upper case
 * for clashes to be noticed.
 */
#include "Kitwright/cdwriter/short_name.h"

#include <cstring>

namespace cdw {
namespace {

constexpr size_t kBaseLength = 8;
constexpr size_t kExtensionLength = 3;

bool is_short_char(char ch) {
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) return true;
    // strchr also matches the terminating zero, so '\0' is ruled out first.
    return ch != '\0' && std::strchr("$%'-_@~`!(){}^#&", ch) != nullptr;
}

char upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

// A part of the basis: blanks and dots dropped, each character a short name
// cannot hold (a UTF-8 sequence counts as one) replaced by '_', upper case.
std::string basis_part(const std::string& text, size_t limit) {
    std::string part;
    for (const char ch : text) {
        if (part.size() == limit) break;
        const auto byte = static_cast<unsigned char>(ch);
        // Skips UTF-8 continuation bytes (0x80 to 0xBF), so the two bytes of an accented letter
        // give one '_' from the lead byte.
        if (ch == ' ' || ch == '.' || (byte & 0xC0) == 0x80) continue;
        part += is_short_char(ch) ? upper(ch) : '_';
    }
    return part;
}

}  // namespace

bool is_short_name(const std::string& name) {
    const size_t dot = name.find('.');
    const size_t base = dot == std::string::npos ? name.size() : dot;
    const size_t extension = dot == std::string::npos ? 0 : name.size() - dot - 1;
    if (base == 0 || base > kBaseLength || extension > kExtensionLength) return false;
    if (dot != std::string::npos && extension == 0) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (i != dot && !is_short_char(name[i])) return false;
    return true;
}

std::string tailed_short_name(const std::string& long_name, const std::set<std::string>& taken) {
    const size_t start = long_name.find_first_not_of('.');
    if (start == std::string::npos) return "";
    const std::string name = long_name.substr(start);
    const size_t dot = name.rfind('.');
    const std::string base = basis_part(name.substr(0, dot), kBaseLength);
    const std::string extension = dot == std::string::npos ? "" : basis_part(name.substr(dot + 1), kExtensionLength);
    if (base.empty()) return "";
    const std::string suffix = extension.empty() ? "" : "." + extension;
    // The largest number has seven digits, so its tail fills all eight places; one more digit
    // would make the length subtraction below wrap.
    for (size_t number = 1; number < 10000000; ++number) {
        const std::string tail = "~" + std::to_string(number);
        std::string candidate = base.substr(0, kBaseLength - tail.size()) + tail + suffix;
        if (!taken.count(candidate)) return candidate;
    }
    return "";
}

}  // namespace cdw
