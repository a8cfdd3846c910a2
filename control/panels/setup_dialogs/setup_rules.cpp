/*
 * Pure calculations on plain numbers, with no dialog or controller state, so results depend on the
 * arguments alone.
 */
#include "control/panels/setup_dialogs/setup_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {}

// Trims only after a decimal point, so 100 with no decimals stays "100". Decimals are held to 0 to
// 12.
std::string format_trimmed(double value, int decimals) {
    decimals = std::clamp(decimals, 0, 12);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out = text;
    if (out.find('.') != std::string::npos) {
        while (!out.empty() && out.back() == '0') out.pop_back();
        if (!out.empty() && out.back() == '.') out.pop_back();
    }
    // A tiny negative value rounds to "-0.0000" and trims to "-0"; the sign is dropped.
    if (out == "-0") out = "0";
    return out;
}

double clamp_value(double& value, double low, double high) {
    if (value < low)
        value = low;
    else if (value > high)
        value = high;
    return value;
}

double offset_shown(double stored, bool mm) { return mm ? stored * kMmPerInch : stored; }
double offset_stored(double shown, bool mm) { return mm ? shown / kMmPerInch : shown; }

bool offset_edited(double value, double stored, double tolerance) { return std::fabs(value - stored) > tolerance; }

double offset_from_current_z(double machineZ, double offsetZ, bool metricMode, bool mm) {
    const double z = machineZ - offsetZ;
    return metricMode && !mm ? z * kMmPerInch : z;
}

int spindle_scroll_step(double minSpeed, double maxSpeed) { return maxSpeed - minSpeed < 1000 ? 1 : 10; }

// With travel 10, homing negative allows 0 up to the positive limit; otherwise the low end is -10.
LimitRange soft_limit_negative_range(double travel, bool homesNegative, double positive) {
    return {homesNegative ? 0.0 : -travel, positive};
}

LimitRange soft_limit_positive_range(double travel, bool homesNegative, double negative) {
    return {negative, homesNegative ? travel : 0.0};
}

double cs_drag_snap(double value, double minimum, double resolution) {
    // A hair above the quotient: 7.3 / 0.1 must count 73 steps, not 72.99...
    if (resolution > 0) value = minimum + std::trunc((value - minimum) / resolution + 1e-9) * resolution;
    return std::clamp(value, minimum, -minimum);
}

double axis_zero_value(int touchPosition, double diameter) {
    switch (touchPosition) {
    case 2: return -diameter / 2;
    case 3: return diameter / 2;
    default: return 0;
    }
}
