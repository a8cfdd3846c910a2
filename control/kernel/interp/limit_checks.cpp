/*
 * Decides whether a straight move or an arc leaves the limit box. A straight move is judged by its
 * end point and direction on each masked axis, and on request its end is scaled back towards the
 * start by one common fraction. An arc is judged by its end point and by the points where it
 * crosses the axis directions seen from its centre, since only there can it reach further than its
 * ends.
 */
#include "control/kernel/interp/limit_checks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

bool axis_in_mask(uint32_t flags, int axis) { return (flags >> axis) & 1u; }

// Only the limit the axis moves towards counts, so a tool standing outside may move back: from -5
// to -2 with low 0 is no violation.
bool axis_violates(double start, double end, const AxisLimits& limits) {
    return (end - start > 0) ? end > limits.high : end < limits.low;
}

// The fraction of the move that stays inside the box. It never lengthens
// the move nor turns it round: an axis that already stands outside the box
// would otherwise stretch the other axes' travel or reverse it.
double clip_fraction(const double* start, const double* end, const LimitBox& limits, uint32_t flags) {
    // Any start value above 1 serves, as the clamp brings it down. From 0 to 20 with high 10 the
    // fraction is 0.5, and the other masked axes are halved too, which keeps the direction.
    double f = 10.0;
    for (int i = 0; i < 3; ++i) {
        if (!axis_in_mask(flags, i)) continue;
        const double delta = end[i] - start[i];
        if (delta > 0)
            f = std::min(f, (limits[i].high - start[i]) / delta);
        else if (delta < 0)
            f = std::min(f, (limits[i].low - start[i]) / delta);
    }
    return std::clamp(f, 0.0, 1.0);
}

double angle_of(double x, double y) {
    double a = std::atan2(y, x);
    if (a < 0) a += 2 * std::numbers::pi;
    return a;
}

}  // namespace

int limits_check_move(const double* start, double* end, const LimitBox& limits, uint32_t flags) {
    bool violated = false;
    for (int i = 0; i < 3 && !violated; ++i)
        violated = axis_in_mask(flags, i) && axis_violates(start[i], end[i], limits[i]);
    if (!violated) return 0;
    if (flags & LIMIT_CLIP) {
        const double f = clip_fraction(start, end, limits, flags);
        for (int i = 0; i < 3; ++i)
            if (axis_in_mask(flags, i)) end[i] = start[i] + f * (end[i] - start[i]);
    }
    return 1;
}

int arc_limits_check(const double* start, const double* end, const double* centreOffset, double radius,
                     bool counterClockwise, const LimitBox& box, uint32_t flags) {
    for (int i = 0; i < 3; ++i)
        if (axis_in_mask(flags, i) && (end[i] < box[i].low || end[i] > box[i].high)) return 1;

    constexpr double kQuarter = std::numbers::pi / 2;
    const double centre[2] = {start[0] + centreOffset[0], start[1] + centreOffset[1]};
    const double startVec[2] = {-centreOffset[0], -centreOffset[1]};
    const double endVec[2] = {end[0] - centre[0], end[1] - centre[1]};
    const double startAngle = angle_of(startVec[0], startVec[1]);
    const double endAngle = angle_of(endVec[0], endVec[1]);
    double lower = counterClockwise ? startAngle : endAngle;
    double higher = counterClockwise ? endAngle : startAngle;
    // Equal angles mean a full circle, and an arc through angle 0 needs the extra turn to keep the
    // range ascending.
    if (!(higher > lower)) higher += 2 * std::numbers::pi;
    if (!(flags & LIMIT_GIVEN_RADIUS)) {
        // Without a given radius it is measured at the end of the arc that has the higher angle.
        const double* last = counterClockwise ? endVec : startVec;
        radius = std::hypot(last[0], last[1]);
    }
    // Quarter turns strictly after the lower angle are visited; the small addition keeps a start
    // lying on an axis from being counted again. From 300 to 30 degrees counterclockwise, the
    // range is 300 to 390, first and final are both 4, and 4 % 4 tests the rightmost point.
    const int first = 1 + static_cast<int>((lower + 0.000001) / kQuarter);
    const int final = static_cast<int>(higher / kQuarter);
    for (int k = first; k <= final; ++k) {
        double x = centre[0], y = centre[1];
        switch (k % 4) {
        case 0: x += radius; break;
        case 1: y += radius; break;
        case 2: x -= radius; break;
        default: y -= radius; break;
        }
        if (x < box[0].low || x > box[0].high || y < box[1].low || y > box[1].high) return 1;
    }
    return 0;
}
