/*
 * Converts reals to the controller's integers and back, and works out arc sweeps and line angles.
 * The firmware text picks one of three encodings; EncodeControllerValue and DecodeControllerValue
 * must test the same thresholds in the same order, or a round trip breaks. Rounding to integers
 * adds a half first and leaves the cut to truncate_to_int32.
 */
#include "Lib/Nolvex/image/numeric.h"

#include <bit>
#include <cmath>

namespace nolvex {

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kThreeHalfPi = 4.71238898038469;
constexpr double kOldFirmwareToController = 0.1666667;
constexpr double kOldFirmwareFromController = 6.0;

// Truncates toward zero into an int32, saturating where a value would not fit
// (a cast of an out-of-range double is undefined).
int32_t truncate_to_int32(double x) {
    // NaN fails both comparisons below, so it has to be caught before the cast.
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}

}  // namespace

int compare_firmware(std::string_view version, std::string_view threshold) {
    if (version.empty()) return -1;
    const size_t common = version.size() < threshold.size() ? version.size() : threshold.size();
    for (size_t i = 0; i < common; ++i) {
        const auto a = static_cast<unsigned char>(version[i]);
        const auto b = static_cast<unsigned char>(threshold[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    if (version.size() == threshold.size()) return 0;
    return version.size() < threshold.size() ? -1 : 1;
}

bool IsNearlyEqual(double a, double b) {
    const double d = a - b;
    return d >= -1e-7 && d <= 1e-7;
}

// Only shifts by a half; the caller's truncation finishes the rounding, as 2.6 becomes 3.1 and
// then 3.
double RoundHalfAway(double x) { return x > 0 ? x + 0.5 : x - 0.5; }

int32_t ToTenThousandths(double x) { return truncate_to_int32(RoundHalfAway(x * 10000.0)); }

int32_t ToThousandths(double x) { return truncate_to_int32(RoundHalfAway(x * 1000.0)); }

double Square(double x) { return x * x; }

int32_t EncodeControllerValue(double x, std::string_view firmware) {
    if (firmware_above(firmware, "98000000")) return std::bit_cast<int32_t>(static_cast<float>(x));
    if (firmware_above(firmware, "30000000")) return ToTenThousandths(x);
    // The oldest encoding counts in steps of 6: 100 becomes about 17.17, is sent as 17 and decodes
    // to 102.
    return truncate_to_int32(RoundHalfAway(x * kOldFirmwareToController));
}

double DecodeControllerValue(int32_t n, std::string_view firmware) {
    if (firmware_above(firmware, "98000000")) return std::bit_cast<float>(n);
    if (firmware_above(firmware, "30000000")) return n * 0.0001;
    return n * kOldFirmwareFromController;
}

double ControllerRoundTrip(double x, std::string_view firmware) {
    return DecodeControllerValue(EncodeControllerValue(x, firmware), firmware);
}

double ArcSweepAngle(bool other, double start, double end) {
    // Stepping by 2π would never end for values it cannot move; far-apart
    // angles are brought near first (the result is the same).
    if (!std::isfinite(start) || !std::isfinite(end)) return std::nan("");
    double e = end;
    if (std::fabs(e - start) > 1e6) e = start + std::fmod(e - start, kTwoPi);
    while (e < start) e += kTwoPi;
    while (e - start > kTwoPi) e -= kTwoPi;
    // e now lies between start and one turn above it. From 0 to -π/2 the sweep is 3π/2, or π/2
    // when `other` is set.
    const double sweep = e - start;
    return other ? kTwoPi - sweep : sweep;
}

double LineAngle(double a, double b, double c, double d) {
    // With c nearly equal to a, the sign of d - b alone decides; coincident points give 3π/2.
    if (IsNearlyEqual(c, a)) return d > b ? kHalfPi : kThreeHalfPi;
    const double angle = std::atan2(d - b, c - a);
    return angle < 0 ? angle + kTwoPi : angle;
}

}  // namespace nolvex
