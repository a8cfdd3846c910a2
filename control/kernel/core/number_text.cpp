#include "control/kernel/core/number_text.h"

#include <cmath>
#include <cstdio>

#include "control/kernel/core/support_utils.h"

namespace {

// "%g" turns to exponents from here on (six significant digits) ...
constexpr double kLargeFromG = 1e6;
// ... and below this; smaller values are read as plain decimals with up
// to nine places.
constexpr double kSmallFromG = 1e-4;
constexpr double kExponentFrom = 1e9;

std::string printed(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

std::string readable_number(double value) {
    const double size = std::fabs(value);
    if (!std::isfinite(value) || size >= kExponentFrom || size == 0 || (size >= kSmallFromG && size < kLargeFromG))
        return printed("%g", value);
    if (size >= kLargeFromG) return printed("%.0f", value);
    const std::string text = trim_trailing_zeros(printed("%.9f", value));
    return text == "-0" ? "0" : text;
}
