/*
 * Finds an arc's centre from its radius by intersecting two circles of that radius around the
 * chord's ends, then picks one of the two centres by the sweep each would give. Angles, centres
 * and chords are relative to the arc's start point. A separate check compares start and end radius
 * for arcs given by their centre.
 */
#include "Lib/Nolvex/turning/contour_arcs.h"

#include <cmath>

#include "Lib/Nolvex/turning/arc_geometry.h"

namespace nolvex::turning {

namespace {

constexpr double kTwoPi = 2 * M_PI;

struct Candidates {
    double x1, y1, x2, y2;
};

// A negative square of at most `slack` counts as 0 (the chord's midpoint).
bool clamp_square(double& g, double slack) {
    if (g >= 0) return true;
    if (g >= -slack) {
        g = 0;
        return true;
    }
    return false;
}

bool candidates(double p, double q, double radius, double tolerance, Candidates& c) {
    const double r2 = radius * radius;
    if (q == 0) {
        double g = r2 - (p / 2) * (p / 2);
        if (!clamp_square(g, 0.00001)) return false;
        c = {p / 2, std::sqrt(g), p / 2, -std::sqrt(g)};
        return true;
    }
    if (p == 0) {
        double g = r2 - (q / 2) * (q / 2);
        // The slack applies to the squared value: chord 10 with radius 4.9 gives 24.01 - 25 =
        // -0.99 and passes with the midpoint as centre, radius 4.7 gives -2.91 and fails.
        if (!clamp_square(g, 2)) return false;
        c = {std::sqrt(g), q / 2, -std::sqrt(g), q / 2};
        return true;
    }
    // Both centres lie on x = v * y + f, the chord's perpendicular bisector; putting that into the
    // circle leaves a quadratic in y. Chord (2, 2) with radius 2 gives v = -1, f = 2, d = 16 and
    // the centres (0, 2) and (2, 0).
    const double v = -q / p, f = (p * p + q * q) / (2 * p), w = -2 * v * f;
    const double d = w * w - 4 * (v * v + 1) * (f * f - r2), twice = 2 * (v * v + 1);
    if (d == 0 || (d < 0 && d > -tolerance)) {
        c = {p / 2, q / 2, p / 2, q / 2};
        return true;
    }
    if (d <= -tolerance) return false;
    const double y1 = (w + std::sqrt(d)) / twice, y2 = (w - std::sqrt(d)) / twice;
    c = {v * y1 + f, y1, v * y2 + f, y2};
    return true;
}

}  // namespace

double VectorAngle(double x, double y) {
    if (std::fabs(x) < 1e-8) {
        if (std::fabs(y) < 1e-8) return -999999.999;
        return y >= 0 ? M_PI / 2 : 3 * M_PI / 2;
    }
    double a = std::atan(y / x);
    if (x < 0)
        a += M_PI;
    else if (y < 0)
        a += kTwoPi;
    // A tiny negative angle plus a full turn can round to 2π itself; the remainder brings it back
    // to 0.
    return std::fmod(std::fmod(a, kTwoPi) + kTwoPi, kTwoPi);
}

NodeArcResult NodeArcCentreFromRadius(double* centre, int motion, int plane, double radius, const double* increment,
                                      double tolerance) {
    const int a = FirstPlaneAxis(plane), b = SecondPlaneAxis(plane);
    const double p = increment[a], q = increment[b];
    if (radius == 0) return kNodeArcUnreachable;
    if (p == 0 && q == 0) return kNodeArcNoChord;
    Candidates c{};
    if (!candidates(p, q, radius, std::fabs(tolerance), c)) return kNodeArcUnreachable;
    double x = c.x1, y = c.y1;
    if (c.x1 != c.x2 || c.y1 != c.y2) {
        // For chord (2, 2), radius 2 and motion 3, the first centre (0, 2) gives a quarter turn
        // and is taken. Motion 2 would sweep three quarters around it, so the second centre is
        // used, unless the radius is negative.
        const double s = VectorAngle(-c.x1, -c.y1), e = VectorAngle(p - c.x1, q - c.y1);
        double sweep = motion == 2 ? s - e : e - s;
        if (sweep <= 0) sweep += kTwoPi;
        const bool first = (radius > 0 && sweep < M_PI) || (radius < 0 && sweep > M_PI);
        if (!first) {
            x = c.x2;
            y = c.y2;
        }
    }
    centre[0] = centre[1] = centre[2] = 0;
    centre[a] = x;
    centre[b] = y;
    return kNodeArcOk;
}

bool CheckNodeArcRadius(int plane, const double* centre, const double* increment, double tolerance) {
    const int a = FirstPlaneAxis(plane), b = SecondPlaneAxis(plane);
    const double start = std::hypot(centre[a], centre[b]);
    const double end = std::hypot(increment[a] - centre[a], increment[b] - centre[b]);
    // With tolerance 0 even equal radii are reported as different.
    return std::fabs(start - end) >= tolerance;
}

}  // namespace nolvex::turning
