// platform/profile: number <-> text conversions with the C library's rules
// ("%li", "%lf", "%g", strtod ...), always in the "C" locale whatever
// setlocale() says (a Qt program switches LC_NUMERIC to the user's locale,
// where the decimal point may be a comma; the machines' files always use '.').
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace platform {

// sscanf(text, "%li"): leading white space skipped, optional sign, then
// "0x"/"0X" hexadecimal, a leading 0 octal, else decimal; trailing text
// ignored ("12abc" -> 12). nullopt when no number starts the text.
// A value outside long is clamped (LONG_MIN / LONG_MAX).
std::optional<long> scan_long(std::string_view text);

// sscanf(text, "%I64i"): the same for a 64-bit integer.
std::optional<long long> scan_int64(std::string_view text);

// sscanf(text, "%lf"): leading white space skipped, optional sign, decimal
// digits with optional point and exponent, or inf / nan; trailing text
// ignored. nullopt when no number starts the text.
std::optional<double> scan_double(std::string_view text);

// strtod / atof: scan_double, or 0 when the text is no number.
double strtod_c(std::string_view text);

// Reads up to `count` numbers separated by the single character `separator`
// (blanks around each number allowed), as sscanf("%lf,%lf,%lf") does: stops
// at the first number that cannot be read. Returns how many were read.
int scan_doubles(std::string_view text, char separator, double* out, int count);

// sprintf("%ld").
std::string format_long(long value);

// sprintf("%g"): six significant digits, trailing zeros removed
// (2.5 -> "2.5", 3.0 -> "3", 1e-7 -> "1e-07", 1234567 -> "1.23457e+06").
std::string format_g(double value);

// sprintf("%.*lf", precision, value): fixed notation.
std::string format_fixed(double value, int precision);

// A command-line word read whole as one number, where a mistyped value must
// be refused rather than taken as 0: nothing before or after the digits.
// `base` 16 also takes a "0x" prefix; 0 reads as C does ("0x" hexadecimal, a
// leading 0 octal, else decimal). nullopt for anything else, a value outside
// Number included.
template <typename Number>
std::optional<Number> parse_whole_number(std::string_view text, int base = 10) {
    const bool hexPrefix = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (base == 0) base = hexPrefix ? 16 : text.size() > 1 && text[0] == '0' ? 8 : 10;
    if (base == 16 && hexPrefix) text.remove_prefix(2);
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// The same for a finite real number ("2.5", "-1e-3"), in the "C" rules.
inline std::optional<double> parse_finite_number(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A whole number from `low` to `high` into `out`, read and compared as
// `Wide` (a type wide enough for every value the caller allows); false,
// with `out` as it was, for any other text. The tools' options and
// arguments read their numbers through this.
template <typename Number, typename Wide = long long>
bool read_whole_number(std::string_view text, std::type_identity_t<Wide> low, std::type_identity_t<Wide> high,
                       Number& out, int base = 10) {
    const std::optional<Wide> value = parse_whole_number<Wide>(text, base);
    if (!value || *value < low || *value > high) return false;
    out = static_cast<Number>(*value);
    return true;
}

// A finite real number into `out`; false, with `out` as it was, otherwise.
template <typename Real>
bool read_finite_number(std::string_view text, Real& out) {
    const std::optional<double> value = parse_finite_number(text);
    if (!value) return false;
    out = static_cast<Real>(*value);
    return true;
}

// Puts back the C library's rules for numbers (LC_NUMERIC "C") and letters
// (LC_CTYPE "C.UTF-8"). Qt's application object sets every locale category
// from the user's environment. Under a locale whose decimal point is a comma,
// every printf and strtod of the program and its libraries would then write
// and read "2,5": in G-code sent to the machine, in machine files and scenes,
// in the texts the windows show. Under a Turkish one, toupper('i') stays 'i'
// and strcasecmp("Dido", "DIDO") is not 0, so lower-case G-code words and
// machine types no longer match. Every program calls this right after it
// makes its application object. The character set stays UTF-8, which Qt
// needs; messages, times and collation stay the user's.
void keep_c_text_rules();

}  // namespace platform
