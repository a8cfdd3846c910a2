/*
 * Converts between text and numbers. The scanners copy the view into a string first, because
 * strtol, strtoll and strtod_l need a terminating NUL that a string_view does not promise; they
 * then compare the end pointer with the start to tell a missing number from a real 0. Formatting
 * goes through std::to_chars, which ignores locales. keep_c_text_rules is the one function here
 * that changes the process-wide locale.
 */
#include "platform/profile/text_convert.h"

#include <locale.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace platform {
namespace {

// The "C" locale, for strtod_l: the decimal point is always '.'.
locale_t c_locale() {
    // Created once, on first use, and kept for the life of the process.
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

// An empty string means the text did not fit. The largest double takes 309 digits before the
// point, so with 6 decimals and a sign it needs 317 of the 512 characters.
std::string format_chars(double value, std::chars_format format, int precision) {
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    if (result.ec != std::errc()) return {};
    return std::string(buffer, result.ptr);
}

}  // namespace

std::optional<long> scan_long(std::string_view text) {
    const std::string copy(text);
    char* end = nullptr;
    const long value = std::strtol(copy.c_str(), &end, 0);
    if (end == copy.c_str()) return std::nullopt;
    return value;
}

std::optional<long long> scan_int64(std::string_view text) {
    const std::string copy(text);
    char* end = nullptr;
    const long long value = std::strtoll(copy.c_str(), &end, 0);
    if (end == copy.c_str()) return std::nullopt;
    return value;
}

std::optional<double> scan_double(std::string_view text) {
    const std::string copy(text);
    char* end = nullptr;
    const double value = ::strtod_l(copy.c_str(), &end, c_locale());
    if (end == copy.c_str()) return std::nullopt;
    return value;
}

double strtod_c(std::string_view text) { return scan_double(text).value_or(0.0); }

int scan_doubles(std::string_view text, char separator, double* out, int count) {
    const std::string copy(text);
    const char* p = copy.c_str();
    int read = 0;
    // With ',' the text "1,2,x" stores 1 and 2, then fails at x and returns 2; elements of out
    // from that index on stay untouched.
    for (; read < count; ++read) {
        if (read > 0) {
            if (*p != separator) break;
            ++p;
        }
        char* end = nullptr;
        const double value = ::strtod_l(p, &end, c_locale());
        if (end == p) break;
        out[read] = value;
        p = end;
    }
    return read;
}

std::string format_long(long value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string format_g(double value) { return format_chars(value, std::chars_format::general, 6); }

std::string format_fixed(double value, int precision) {
    return format_chars(value, std::chars_format::fixed, precision < 0 ? 6 : precision);
}

void keep_c_text_rules() {
    setlocale(LC_NUMERIC, "C");
    setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace platform
