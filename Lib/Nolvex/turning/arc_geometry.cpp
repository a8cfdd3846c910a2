/*
 * Does the plane geometry of arcs: the axes of a plane, the centre for a given radius, and whether
 * both ends lie equally far from the centre. Increment and centre are both measured from the arc's
 * start. A separate helper shifts a position by its tip direction.
 */
#include "Lib/Nolvex/turning/arc_geometry.h"

#include <cmath>

namespace nolvex::turning {

// Planes 17, 18 and 19 give the axis pairs 0-1, 2-0 and 1-2.
int FirstPlaneAxis(int plane) { return (20 - plane + 3) % 3; }
int SecondPlaneAxis(int plane) { return (21 - plane + 3) % 3; }
int NormalAxis(int plane) { return (22 - plane + 3) % 3; }

bool IsNearZero(double x) { return std::fabs(x) < 1e-8; }

ArcCentreResult ArcCentreFromRadius(int plane, double* centre, int kind, double radius, const double* increment,
                                    double tolerance) {
    const int a = FirstPlaneAxis(plane), b = SecondPlaneAxis(plane);
    const double c = std::hypot(increment[a], increment[b]);
    const double h = c / 2;
    const double r = std::fabs(radius);
    const double t = std::fabs(tolerance);
    centre[0] = centre[1] = centre[2] = 0;
    if (std::fabs(h - radius) < t) {
        centre[a] = increment[a] / 2;
        centre[b] = increment[b] / 2;
        return kArcOk;
    }
    // Keeps the square root below from going negative.
    if (r < h || r < t) return kRadiusTooSmall;
    if (h < t) return kChordTooShort;
    const double d = std::sqrt(radius * radius - h * h);
    // In plane 17, increment (6, 0) and radius 5 give h 3 and d 4: kind 3 puts the centre at (3,
    // 4), kind 2 at (3, -4). A negative radius swaps the sides.
    const double k = (kind - 2.5) * d * (radius < 0 ? -1.0 : 1.0);
    centre[a] = increment[a] / 2 - increment[b] * k / h;
    centre[b] = increment[b] / 2 + increment[a] * k / h;
    return kArcOk;
}

bool CheckArcRadiusMismatch(int plane, const double* centre, const double* increment, double tolerance) {
    const int a = FirstPlaneAxis(plane), b = SecondPlaneAxis(plane);
    const double start = std::hypot(centre[a], centre[b]);
    const double end = std::hypot(increment[a] - centre[a], increment[b] - centre[b]);
    const double t = std::fabs(tolerance);
    // A tolerance of 0.00001 or less turns the check off.
    return std::fabs(start - end) >= t && t > 0.00001;
}

void ApplyTipDirectionShift(double* position, int direction, double d) {
    static const int kShift[9][2] = {{0, 0}, {-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {0, -1}, {-1, 0}, {0, 1}, {1, 0}};
    if (direction < 1 || direction > 8) return;
    position[0] += kShift[direction][0] * d;
    position[2] += kShift[direction][1] * d;
}

}  // namespace nolvex::turning
