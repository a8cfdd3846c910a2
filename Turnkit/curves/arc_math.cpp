/*
 * Computes the properties of a circular arc from its two end points and its bulge k, the tangent
 * of a quarter of the signed sweep. Evaluation treats the arc as a rational quadratic, and
 * trimming and box-finding are built on that evaluation. Boxes also solve a quadratic for the
 * places where the tangent is horizontal or vertical. The two bulge functions go the other way,
 * from points or a direction to k. No state is kept between calls.
 */
#include "Turnkit/curves/arc_math.h"

#include <algorithm>
#include <cmath>

namespace turnkit {

namespace {

// The rotation by -90 degrees.
Vec2 turn_cw(Vec2 v) { return {v.y, -v.x}; }

// Homogeneous control points of the arc as a rational quadratic:
// (P0, 1), (H, c), (P2, 1).
struct Homogeneous {
    Vec2 h;
    double c;
};

// With k = tan(sweep/4), c is the cosine and d the sine of half the sweep. H is the middle control
// point already multiplied by its weight c, so it stays finite for a semicircle, where the end
// tangents never meet: from (1,0) to (-1,0) with k = 1, c is 0 and H is (0,1).
Homogeneous homogeneous_middle(const ArcSegment& arc) {
    const double k = arc.k;
    const double d = 2.0 * k / (k * k + 1.0);
    const double c = 1.0 - d * k;
    const Vec2 sum = vec2_add(arc.p0, arc.p2);
    const Vec2 side = turn_cw(vec2_sub(arc.p2, arc.p0));
    return {vec2_scale(vec2_add(vec2_scale(sum, c), vec2_scale(side, d)), 0.5), c};
}

}  // namespace

double arc_weight(double k) { return (1.0 - k * k) / (1.0 + k * k); }

bool arc_centre(const ArcSegment& arc, Vec2* centre) {
    // The centre's distance from the chord grows as 1/(4k), so a nearly flat arc is refused here
    // and *centre is left untouched.
    if (std::fabs(4.0 * arc.k) <= geo_tolerance()) return false;
    const Vec2 chord = vec2_sub(arc.p2, arc.p0);
    const Vec2 left = {-chord.y, chord.x};
    const Vec2 mid = vec2_scale(vec2_add(arc.p0, arc.p2), 0.5);
    *centre = vec2_add_scaled(mid, left, (1.0 - arc.k * arc.k) / (4.0 * arc.k));
    return true;
}

double arc_radius(const ArcSegment& arc) {
    if (std::fabs(4.0 * arc.k) <= geo_tolerance()) return -1.0;
    return vec2_distance(arc.p0, arc.p2) * (arc.k * arc.k + 1.0) / (4.0 * std::fabs(arc.k));
}

double arc_sagitta(const ArcSegment& arc) { return vec2_distance(arc.p0, arc.p2) * std::fabs(arc.k) / 2.0; }

double arc_included_angle(double k) { return 4.0 * std::atan(k); }

double arc_half_bulge(double k) { return k / (std::sqrt(k * k + 1.0) + 1.0); }

// The caller's out must hold derivs + 1 points, since each derivative is built from the lower ones
// already stored there.
void arc_eval(const ArcSegment& arc, double u, int derivs, Vec2* out) {
    const Homogeneous mid = homogeneous_middle(arc);
    const double a = (1 - u) * (1 - u), b = 2 * u * (1 - u), e = u * u;
    // Numerator A(u) and weight w(u) with their derivatives (quadratics).
    const Vec2 num[3] = {{a * arc.p0.x + b * mid.h.x + e * arc.p2.x, a * arc.p0.y + b * mid.h.y + e * arc.p2.y},
                         {2 * (u - 1) * arc.p0.x + (2 - 4 * u) * mid.h.x + 2 * u * arc.p2.x,
                          2 * (u - 1) * arc.p0.y + (2 - 4 * u) * mid.h.y + 2 * u * arc.p2.y},
                         {2 * arc.p0.x - 4 * mid.h.x + 2 * arc.p2.x, 2 * arc.p0.y - 4 * mid.h.y + 2 * arc.p2.y}};
    const double w[3] = {a + b * mid.c + e, 2 * (u - 1) + (2 - 4 * u) * mid.c + 2 * u, 2 - 4 * mid.c + 2};
    // P^(n) = (A^(n) - sum_{i=1..n} C(n, i) w^(i) P^(n-i)) / w.
    for (int n = 0; n <= derivs; ++n) {
        Vec2 value = n < 3 ? num[n] : Vec2{};
        double binom = 1.0;
        for (int i = 1; i <= n; ++i) {
            binom = binom * (n - i + 1) / i;
            const double wi = i < 3 ? w[i] : 0.0;
            value = vec2_add_scaled(value, out[n - i], -binom * wi);
        }
        out[n] = vec2_scale(value, 1.0 / w[0]);
    }
}

Vec2 arc_start_direction(const ArcSegment& arc) {
    const double k = arc.k;
    const Vec2 v = vec2_sub(arc.p2, arc.p0);
    // The chord turned back by half the included angle.
    return {(1 - k * k) * v.x + 2 * k * v.y, -2 * k * v.x + (1 - k * k) * v.y};
}

Vec2 arc_end_direction(const ArcSegment& arc) {
    const double k = arc.k;
    const Vec2 v = vec2_sub(arc.p2, arc.p0);
    return {(1 - k * k) * v.x - 2 * k * v.y, 2 * k * v.x + (1 - k * k) * v.y};
}

// Recovers the bulge from three evaluated points, because u does not advance evenly with angle and
// k cannot simply be scaled. With u0 greater than u1 the result runs backwards.
ArcSegment arc_sub_arc(const ArcSegment& arc, double u0, double u1) {
    Vec2 a, m, c;
    arc_eval(arc, u0, 0, &a);
    arc_eval(arc, (u0 + u1) / 2, 0, &m);
    arc_eval(arc, u1, 0, &c);
    if (arc.k == 0.0) return {a, 0.0, c};
    return {a, bulge_through(a, m, c), c};
}

Box arc_box(const ArcSegment& arc, double u0, double u1) {
    if (u1 < u0) std::swap(u0, u1);
    Vec2 p;
    arc_eval(arc, u0, 0, &p);
    Box box = box_of_point(p);
    arc_eval(arc, u1, 0, &p);
    box_add_point(box, p);
    if (arc.k == 0.0) return box;
    // Where x' or y' vanishes: the derivative's numerator is the quadratic
    // with Bernstein coefficients H - c P0, (P2 - P0) / 2, c P2 - H.
    const Homogeneous mid = homogeneous_middle(arc);
    const double coeffs[2][3] = {{mid.h.x - mid.c * arc.p0.x, (arc.p2.x - arc.p0.x) / 2, mid.c * arc.p2.x - mid.h.x},
                                 {mid.h.y - mid.c * arc.p0.y, (arc.p2.y - arc.p0.y) / 2, mid.c * arc.p2.y - mid.h.y}};
    const double t = geo_tolerance();
    for (const auto& q : coeffs) {
        double roots[2];
        // For the upper unit semicircle from (1,0) to (-1,0) the y coefficients are 1, 0, -1,
        // giving the root 0.5 and the top point (0,1).
        const int count = bernstein_quadratic_roots(q[0], q[1], q[2], roots);
        for (int i = 0; i < count; ++i) {
            if (roots[i] < u0 - t || roots[i] > u1 + t) continue;
            arc_eval(arc, roots[i], 0, &p);
            box_add_point(box, p);
        }
    }
    return box;
}

// Takes the tangent of half the angle whose sine and cosine are proportional to -im and s. For
// (1,0), (0,1), (-1,0): re = 0.5, im = -0.5 and s = 0, so the bulge is 1, a counter-clockwise
// semicircle.
double bulge_through(Vec2 a, Vec2 b, Vec2 c) {
    const Vec2 n = vec2_sub(b, a);
    const Vec2 dvec = vec2_sub(c, a);
    const double den = vec2_length_sq(dvec);
    if (den == 0.0) return 0.0;
    // q = (B - A) / (C - A) as complex numbers.
    const double re = (n.x * dvec.x + n.y * dvec.y) / den;
    const double im = (n.y * dvec.x - n.x * dvec.y) / den;
    if (std::fabs(im) <= geo_tolerance()) return 0.0;
    const double s = re * (1.0 - re) - im * im;
    return -im / (std::sqrt(im * im + s * s) + s);
}

// The angle between d and the chord is half the sweep, and cross / (product of lengths + dot) is
// the tangent of half of that, which is k. The length of d cancels out.
double bulge_tangent(Vec2 a, Vec2 d, Vec2 c) {
    const Vec2 v = vec2_sub(c, a);
    const double den = vec2_length(v) * vec2_length(d) + (v.x * d.x + v.y * d.y);
    if (den == 0.0) return 0.0;  // the end lies straight behind the start: no finite bulge
    return -(v.x * d.y - v.y * d.x) / den;
}

int bernstein_quadratic_roots(double p0, double p1, double p2, double roots[2]) {
    const double sum = std::fabs(p0) + std::fabs(p1) + std::fabs(p2);
    if (sum <= geo_derived_tolerance()) return 0;
    p0 /= sum;
    p1 /= sum;
    p2 /= sum;
    const double t = geo_tolerance();
    const double near_zero = 10.0 * t;
    int count = 0;
    auto add = [&](double u) {
        // Accepts roots a hair outside the interval, pulls them onto its ends and drops a repeat,
        // so a double root counts once.
        if (u < -t || u > 1.0 + t) return;
        u = std::clamp(u, 0.0, 1.0);
        if (count == 1 && std::fabs(roots[0] - u) <= t) return;
        roots[count++] = u;
    };
    if (std::fabs(p0) <= near_zero) {
        // u (2 p1 (1 - u) + p2 u): a root at 0 and one of the linear rest.
        add(0.0);
        if (std::fabs(2 * p1 - p2) > t) add(2 * p1 / (2 * p1 - p2));
    } else if (std::fabs(p2) <= near_zero) {
        if (std::fabs(p0 - 2 * p1) > t) add(p0 / (p0 - 2 * p1));
        add(1.0);
    } else {
        const double a = p0 - 2 * p1 + p2, b = 2 * (p1 - p0), c = p0;
        if (std::fabs(a) <= t) {
            if (std::fabs(b) > t) add(-c / b);
        } else {
            const double disc = b * b - 4 * a * c;
            if (disc < -t) return 0;
            // A slightly negative discriminant is treated as rounding around a double root and
            // taken as zero.
            const double root = std::sqrt(std::max(disc, 0.0));
            add((-b - root) / (2 * a));
            add((-b + root) / (2 * a));
        }
    }
    if (count == 2 && roots[1] < roots[0]) std::swap(roots[0], roots[1]);
    return count;
}

}  // namespace turnkit
