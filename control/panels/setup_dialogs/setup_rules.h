#pragma once
// The value rules of the set-up dialogs, without windows: how an offset is
// shown and stored in either unit, the spindle's scroll step, where a soft
// limit may lie, how a dragged coordinate system snaps, and the value Set
// Axis To Zero gives an axis.

#include <string>

// Shows `value` with at most `decimals` decimals, trailing zeros (and a
// trailing point) trimmed: 123.4567 -> "123.4567", 254.0000001 -> "254".
std::string format_trimmed(double value, int decimals);

// A value below `low` becomes `low`, else one above `high` becomes `high`;
// stored back and returned.
double clamp_value(double& value, double low, double high);

// ---- tool offsets -------------------------------------------------------
inline constexpr double kMmPerInch = 25.4;

// Offsets are plain numbers; the MM view shows and takes them times 25.4.
double offset_shown(double stored, bool mm);
double offset_stored(double shown, bool mm);
// True when `value` is an edit of `stored` (beyond the tolerance).
bool offset_edited(double value, double stored, double tolerance);
// "Current Z" as the stored number: Z minus its machine offset, in the
// program's unit when INCH is selected on a metric machine.
double offset_from_current_z(double machineZ, double offsetZ, bool metricMode, bool mm);

// ---- spindle ------------------------------------------------------------
// 1 when the speed range is below 1000, else 10 (revolutions per minute per
// scroll unit).
int spindle_scroll_step(double minSpeed, double maxSpeed);
// Scroll units a line (25) or a page (a tenth of the range) moves.
inline constexpr int kSpindleLineUnits = 25;

// ---- soft limits ----------------------------------------------------------
struct LimitRange {
    double low = 0;
    double high = 0;
};
// The ranges of one axis's fields given the other field's present value;
// an axis homing towards the negative end keeps its limits in [0, travel].
LimitRange soft_limit_negative_range(double travel, bool homesNegative, double positive);
LimitRange soft_limit_positive_range(double travel, bool homesNegative, double negative);

// ---- coordinate systems view ------------------------------------------------
// Snaps a dragged value down onto the resolution grid measured from
// `minimum` and keeps it within [minimum, -minimum].
double cs_drag_snap(double value, double minimum, double resolution);

// ---- set axis to zero ------------------------------------------------------
// The value the touched axis reads: touch 1 (centre) 0, 2 -d/2, 3 +d/2.
double axis_zero_value(int touchPosition, double diameter);
