/*
 * Does the engine's arithmetic by turning stored bit patterns into doubles, computing, and turning
 * the result back into bits. CPVFloat's operators go through these functions, and its text
 * constructor builds a value from whole numbers and one division. Conversion to a whole number
 * ends in f64_to_i32, which settles both rounding and range.
 */
#include "PravoAPI/engine/pv_float.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace pravo {

float64 f64_from_double(double d) { return float64{std::bit_cast<std::uint64_t>(d)}; }
double f64_to_double(float64 a) { return std::bit_cast<double>(a.v); }
float64 i32_to_f64(std::int32_t n) { return f64_from_double(static_cast<double>(n)); }
float64 f64_add(float64 a, float64 b) { return f64_from_double(f64_to_double(a) + f64_to_double(b)); }
float64 f64_sub(float64 a, float64 b) { return f64_from_double(f64_to_double(a) - f64_to_double(b)); }
float64 f64_mul(float64 a, float64 b) { return f64_from_double(f64_to_double(a) * f64_to_double(b)); }
float64 f64_div(float64 a, float64 b) { return f64_from_double(f64_to_double(a) / f64_to_double(b)); }
float64 f64_sqrt(float64 a) { return f64_from_double(std::sqrt(f64_to_double(a))); }
bool f64_le(float64 a, float64 b) { return f64_to_double(a) <= f64_to_double(b); }
bool f64_lt(float64 a, float64 b) { return f64_to_double(a) < f64_to_double(b); }

std::int32_t f64_to_i32(float64 a, int rounding_mode) {
    const double d = f64_to_double(a);
    // NaN fails both range tests below and would reach the undefined conversion.
    if (std::isnan(d)) return INT32_MAX;
    double r = 0;
    switch (rounding_mode) {
    case 0:
        r = std::nearbyint(d);  // the default environment rounds to nearest even
        break;
    case 1: r = std::floor(d); break;
    case 2: r = std::ceil(d); break;
    default: r = std::trunc(d); break;
    }
    // A plain conversion of an out-of-range value is undefined: saturate.
    if (r >= 2147483648.0) return INT32_MAX;
    // -2147483648 itself fits, so the test is strict.
    if (r < -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(r);
}

CPVFloat::CPVFloat(const char* text) {
    char* end = nullptr;
    const long whole = std::strtol(text, &end, 10);
    CPVFloat value(static_cast<std::int32_t>(whole));
    if (const char* dot = std::strchr(text, '.')) {
        std::int32_t numerator = 0;
        std::int32_t denominator = 1;
        // Stops after nine decimals, since a tenth could overflow the 32-bit numerator and
        // denominator. The text ".16666666" becomes 0 + 16666666 / 100000000.
        for (const char* p = dot + 1; *p >= '0' && *p <= '9' && denominator < 1000000000; ++p) {
            numerator = numerator * 10 + (*p - '0');
            denominator *= 10;
        }
        value += CPVFloat(numerator) / CPVFloat(denominator);
    }
    value_ = value.value_;
}

int CPVFloat::getSign() const {
    // The sign bit is tested first, so negative zero gives -1.
    if (value_.v >> 63) return -1;
    return value_.v == 0 ? 0 : 1;
}

std::int32_t CPVFloat::toInt32(RoundType r) const {
    // RoundType runs one above the modes of f64_to_i32: RoundDown, 2, becomes mode 1 and takes
    // -2.5 to -3.
    return f64_to_i32(value_, r == RoundTowardZero ? 3 : static_cast<int>(r) - 1);
}

}  // namespace pravo
