#include "control/nextmove/wire/c3x_float.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace nextmove {

namespace {

constexpr uint32_t kZero = 0x80000000u;

uint32_t pack(int exponent, bool negative, uint32_t fraction) {
    return (static_cast<uint32_t>(exponent & 0xFF) << 24) | (negative ? 0x00800000u : 0u) | (fraction & 0x7FFFFFu);
}

}  // namespace

uint32_t ieee_to_c3x(float value) {
    if (std::isnan(value)) return kZero;
    if (std::isinf(value)) value = value > 0 ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const int biased = static_cast<int>((bits >> 23) & 0xFF);
    if (biased == 0) return kZero;  // zero and values too small for the DSP
    const bool negative = (bits & 0x80000000u) != 0;
    int exponent = biased - 127;
    uint32_t fraction = bits & 0x7FFFFFu;
    if (!negative) return pack(exponent, false, fraction);
    // -(1 + m) * 2^e  ==  (-2 + (1 - m)) * 2^e; an exact power of two moves
    // down one exponent so that the fraction stays in range.
    if (fraction == 0) {
        if (exponent == -127) return kZero;
        return pack(exponent - 1, true, 0);
    }
    return pack(exponent, true, 0x800000u - fraction);
}

float c3x_to_ieee(uint32_t bits) {
    const int exponent = static_cast<int8_t>(bits >> 24);
    if (exponent == -128) return 0.0f;
    const bool negative = (bits & 0x00800000u) != 0;
    const double fraction = static_cast<double>(bits & 0x7FFFFFu) / 8388608.0;
    const double mantissa = negative ? -2.0 + fraction : 1.0 + fraction;
    return static_cast<float>(std::ldexp(mantissa, exponent));
}

}  // namespace nextmove
