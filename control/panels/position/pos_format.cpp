#include "control/panels/position/pos_format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kLargest = 1e17;  // beyond this the scaled value is no longer an exact integer

// The rounded magnitude in units of 10^-decimals and its sign; false when
// the value cannot be shown at all.
bool scaled_magnitude(double value, int decimals, double factor, int64_t& m, bool& negative) {
    const double scaled = value * factor * std::pow(10.0, decimals + 1);
    if (!std::isfinite(scaled) || std::fabs(scaled) >= kLargest) return false;
    int64_t n = static_cast<int64_t>(scaled);  // toward zero
    // A value that rounds to zero shows without a sign.
    negative = n < -5;
    if (negative) n = -n;
    m = (n + 5) / 10;
    return true;
}

// The digits of m with the decimal point, right to left: "0.0001".
std::string number_text(int64_t m, int decimals) {
    std::string out;
    for (int i = 0; i < decimals; ++i) {
        out.insert(out.begin(), static_cast<char>('0' + m % 10));
        m /= 10;
    }
    if (decimals > 0) out.insert(out.begin(), '.');
    do {
        out.insert(out.begin(), static_cast<char>('0' + m % 10));
        m /= 10;
    } while (m > 0);
    return out;
}

int64_t power_of_ten(int e) {
    int64_t p = 1;
    while (e-- > 0) p *= 10;
    return p;
}

}  // namespace

int clamp_pos_text_width(int width) { return std::clamp(width, kPosTextMin, kPosTextMax); }

std::string format_axis_number(double value, int decimals, double factor, int maxChars) {
    int64_t m = 0;
    bool negative = false;
    if (!scaled_magnitude(value, decimals, factor, m, negative)) return {};
    const std::string digits = number_text(m, decimals);
    if (static_cast<int>(digits.size()) > maxChars) return {};
    return negative ? "-" + digits : digits;
}

std::string format_axis_text(double value, const AxisTextStyle& style, int width) {
    std::string text(static_cast<std::size_t>(width), ' ');
    text[0] = style.letter;
    int64_t m = 0;
    bool negative = false;
    const bool shown = scaled_magnitude(value, style.decimals, style.factor, m, negative);

    std::string suffix = style.suffix;
    const bool rotary = style.axis == kRotaryAxis;
    int numberChars = width - (rotary ? 6 : 5);
    if (rotary && style.readout && shown && m >= power_of_ten(width - 7)) {
        suffix = "dg";  // one more digit fits with a two-letter unit
        numberChars = width - 5;
    }
    text.replace(static_cast<std::size_t>(width) - suffix.size(), suffix.size(), suffix);
    const std::size_t numberEnd = static_cast<std::size_t>(width) - suffix.size() - 1;  // the blank

    const std::string digits = shown ? number_text(m, style.decimals) : std::string();
    if (!shown || static_cast<int>(digits.size()) > numberChars) {
        text.replace(numberEnd - numberChars, numberChars, std::string(numberChars, kOverflowMark));
        return text;
    }
    const std::size_t start = numberEnd - digits.size();
    text.replace(start, digits.size(), digits);
    if (negative) text[start - 1] = '-';
    return text;
}
