/*
 * Converts configuration text to numbers and back without keeping any state. No reader reports an
 * error: text without a number gives 0, and integers out of range stop at a limit. Integers are
 * worked on in 64 bits, so the limits can be tested before the value is narrowed to 32.
 */
#include "MivoCfg/ini/ini_numbers.h"

#include <algorithm>
#include <limits>

#include "platform/profile/text_convert.h"

namespace mivocfg {
namespace {

constexpr long long kLongMin = std::numeric_limits<std::int32_t>::min();
constexpr long long kLongMax = std::numeric_limits<std::int32_t>::max();
// Held as a signed 64-bit value so that -kDWordMax is really negative; in 32 unsigned bits it
// would wrap to 1.
constexpr long long kDWordMax = std::numeric_limits<std::uint32_t>::max();

// The range from tab to carriage return also covers line feed, vertical tab and form feed.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t skip_blanks(std::string_view text, std::size_t at) {
    while (at < text.size() && is_blank(text[at])) ++at;
    return at;
}

std::size_t skip_digits(std::string_view text, std::size_t at) {
    while (at < text.size() && is_digit(text[at])) ++at;
    return at;
}

}  // namespace

std::int32_t read_long(std::string_view text) {
    const long long value = platform::scan_int64(text).value_or(0);
    return static_cast<std::int32_t>(std::clamp(value, kLongMin, kLongMax));
}

std::uint32_t read_dword(std::string_view text) {
    const long long value = platform::scan_int64(text).value_or(0);
    // 4294967296 gives 0xffffffff, while -4294967295 is still in range and wraps to 1.
    if (value > kDWordMax || value < -kDWordMax) return static_cast<std::uint32_t>(kDWordMax);
    return static_cast<std::uint32_t>(value);  // a negative value wraps, as strtoul's does
}

std::int32_t read_decimal(std::string_view text) {
    std::size_t at = skip_blanks(text, 0);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    long long value = 0;
    for (; at < text.size() && is_digit(text[at]); ++at) {
        // The cap is 2147483648, one above the largest result, so "-2147483648" comes out exactly.
        // It also keeps long digit strings from overflowing the 64-bit value.
        value = std::min(value * 10 + (text[at] - '0'), kLongMax + 1);
    }
    return static_cast<std::int32_t>(std::clamp(negative ? -value : value, kLongMin, kLongMax));
}

double read_real(std::string_view text) {
    const std::size_t start = skip_blanks(text, 0);
    std::size_t at = start;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t whole_end = skip_digits(text, at);
    std::size_t end = whole_end;
    if (end < text.size() && text[end] == '.') end = skip_digits(text, end + 1);
    // The second test catches a lone "."; ".5" passes because its end lies two past the start.
    if (end == at || (end == at + 1 && whole_end == at)) return 0.0;  // no digits at all
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        const std::size_t exponent_end = skip_digits(text, exponent);
        // An exponent counts only if it has digits: "2e+" reads as 2.
        if (exponent_end > exponent) end = exponent_end;
    }
    return platform::strtod_c(text.substr(start, end - start));
}

std::string long_text(std::int32_t value) { return platform::format_long(value); }

std::string dword_text(std::int32_t value) {
    static constexpr char digits[] = "0123456789abcdef";
    auto bits = static_cast<std::uint32_t>(value);
    std::string text;
    // The body runs once even for 0, which gives "0x0". The unsigned shift brings in zeros, so -1
    // ends after eight digits.
    do {
        text.insert(text.begin(), digits[bits & 15]);
        bits >>= 4;
    } while (bits != 0);
    return "0x" + text;
}

std::string real_text(double value) { return platform::format_fixed(value, 6); }

}  // namespace mivocfg
