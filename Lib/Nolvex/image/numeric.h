#pragma once
// Numeric helpers shared by the object model, the open set-up and the block
// builder: rounding into the controller's integer units, the firmware-era
// encoding of real register values, and arc and line angles.

#include <cstdint>
#include <string_view>

namespace nolvex {

inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kDegrees = 0.017453292519943295;  // radians per degree
// A feed per minute times this is the feed the controller's blocks carry.
inline constexpr double kPerMinuteToPerMs = 0.1666667;

// Firmware versions are eight-digit texts compared as byte strings (the first
// differing byte decides by its unsigned value, a text that ends first is the
// smaller); an empty version is below every threshold.
int compare_firmware(std::string_view version, std::string_view threshold);
inline bool firmware_above(std::string_view version, std::string_view threshold) {
    return compare_firmware(version, threshold) > 0;
}
inline bool firmware_below(std::string_view version, std::string_view threshold) {
    return compare_firmware(version, threshold) < 0;
}

inline bool in_range(int v, int lo, int hi) { return v >= lo && v <= hi; }

bool IsNearlyEqual(double a, double b);
double RoundHalfAway(double x);
int32_t ToTenThousandths(double x);
int32_t ToThousandths(double x);
double Square(double x);

int32_t EncodeControllerValue(double x, std::string_view firmware);
double DecodeControllerValue(int32_t n, std::string_view firmware);
// What the controller keeps of `x`: the encoded round trip a read shows.
double ControllerRoundTrip(double x, std::string_view firmware);

double ArcSweepAngle(bool other, double start, double end);
double LineAngle(double a, double b, double c, double d);

}  // namespace nolvex
