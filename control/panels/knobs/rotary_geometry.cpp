/*
 * Converts a knob's value to the pixel of its pointer dot and a pointer pixel back to a value, and
 * limits how far one drag move may go. The functions keep no state: a caller first reads the
 * pointed value with the function for its kind of knob, then passes it with the current value to
 * the matching step function. Angles grow clockwise because y points down, so 90 degrees is
 * straight below the centre.
 */
#include "control/panels/knobs/rotary_geometry.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kDialSpan = 4.71;   // radians of the 270-degree scale
constexpr double kDialStart = 2.36;  // radians of its minimum end
constexpr double kDialEnd = 7.07;    // kDialStart + kDialSpan
constexpr double kRadiansPerDegree = 0.0174532;
constexpr int kDialMaxStep = 5;
// Exact, so that straight below the centre is exactly 90 degrees (the end of
// a dial) and straight above exactly the middle of its scale.
constexpr double kDegreesPerRadian = 57.29577951308232;

double dial_angle(int minimum, int maximum, int value) {
    return (value - minimum) * kDialSpan / (maximum - minimum) + kDialStart;
}

double pointer_angle(int minimum, int maximum, int value, int sweep) {
    // An empty range would divide by zero below, so it gets a fixed angle.
    if (maximum == minimum) return sweep == 360 ? kHalfPi : kDialStart;
    // With 0..36, value 18 gives pi/2 - pi, straight up; 0 and 36 both come out straight down, a
    // full turn apart.
    if (sweep == 360) return kHalfPi - (maximum - value) * kTwoPi / (maximum - minimum);
    if (sweep == 0) return dial_angle(minimum, maximum, value);
    if (value <= minimum) return kDialStart - sweep * kRadiansPerDegree;
    if (value >= maximum) return sweep * kRadiansPerDegree + kDialEnd;
    return dial_angle(minimum, maximum, value);
}

}  // namespace

QPoint rotary_point_from_value(int minimum, int maximum, int value, QPoint centre, int radius, int sweep) {
    const double a = pointer_angle(minimum, maximum, value, sweep);
    return centre + QPoint(static_cast<int>(std::lround(radius * std::cos(a))),
                           static_cast<int>(std::lround(radius * std::sin(a))));
}

int rotary_value_from_angle360(int minimum, int maximum, QPoint centre, QPoint point) {
    QPoint offset = point - centre;
    // The centre itself has no direction; taking (1, 1) makes it lower right, 315 degrees along
    // the wheel.
    if (offset.isNull()) offset = QPoint(1, 1);
    double degrees = std::atan2(offset.y(), offset.x()) * kDegreesPerRadian - 90.0;
    if (degrees < 0) degrees += 360.0;
    const double value = minimum + degrees * (maximum - minimum) / 360.0;
    return static_cast<int>(std::ceil(value - 0.5));
}

int rotary_value_from_angle270(int minimum, int maximum, QPoint centre, QPoint point) {
    const QPoint offset = point - centre;
    double degrees = std::atan2(offset.y(), offset.x()) * kDegreesPerRadian;
    if (degrees > 45 && degrees <= 90) {
        degrees = 45;
    } else if (degrees > 90 && degrees < 135) {
        degrees = 135;
    }
    // Degrees clockwise from the minimum end. With 0..255 a pointer straight up gives -90 - 135 +
    // 360 = 135, then 127.5, cut to 127.
    double along = degrees - 135;
    if (along < 0) along += 360;
    return minimum + static_cast<int>(along * (maximum - minimum) / 270.0);
}

RotaryStep rotary_endless_step(int minimum, int maximum, int value, int pointed) {
    const int diff = pointed - value;
    const int span = maximum - minimum;
    if (diff >= -1 && diff <= 1) return {pointed, diff};
    if (diff == span) return {pointed, -1};
    if (diff == -span) return {pointed, +1};
    const bool forward = (pointed > value && diff <= span / 2) || (pointed <= value && -diff > span / 2);
    // From the maximum the next step is minimum + 1, since the minimum is the same place. With
    // 0..36 at 35 and the pointer on 2, the steps are 36, 1, 2.
    if (forward) return {value == maximum ? minimum + 1 : value + 1, +1};
    return {value == minimum ? maximum - 1 : value - 1, -1};
}

int rotary_dial_step(int value, int pointed) {
    if (std::abs(pointed - value) <= kDialMaxStep) return pointed;
    return pointed > value ? value + kDialMaxStep : value - kDialMaxStep;
}
