// Joining two compensation elements at their corner: by the turn from the
// first element's end direction to the second's start direction, an
// inside corner meets at the intersection of the offsets, an outside corner
// or a reversal is extended to a cut line, and a slight turn away from the
// compensation side meets where the offset lines (or tangents) cross.
#include <cmath>
#include <optional>
#include <vector>

#include "control/kernel/exec/cutter_comp.h"
#include "control/kernel/core/interp_errors.h"

namespace {

double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// The crossing of the lines p + s d and q + t e; none when they are parallel.
std::optional<Vec2> cross_lines(Vec2 p, Vec2 d, Vec2 q, Vec2 e) {
    const double den = cross(d, e);
    if (std::fabs(den) <= 1e-12 * std::max(1.0, vec2_length(d) * vec2_length(e))) return std::nullopt;
    const double s = cross(vec2_sub(q, p), e) / den;
    return vec2_add_scaled(p, d, s);
}

std::vector<Vec2> line_circle(Vec2 p, Vec2 d, Vec2 c, double r) {
    Vec2 u{};
    if (!vec2_normalize(d, u)) return {};
    const double t0 = (c.x - p.x) * u.x + (c.y - p.y) * u.y;
    const Vec2 foot = vec2_add_scaled(p, u, t0);
    const double h2 = r * r - vec2_length_sq(vec2_sub(c, foot));
    if (h2 < -geo_tolerance() * std::max(1.0, r)) return {};
    const double h = std::sqrt(std::max(0.0, h2));
    return {vec2_add_scaled(foot, u, -h), vec2_add_scaled(foot, u, h)};
}

std::vector<Vec2> circle_circle(Vec2 c1, double r1, Vec2 c2, double r2) {
    const Vec2 d = vec2_sub(c2, c1);
    const double dist = vec2_length(d);
    if (dist <= geo_tolerance()) return {};
    const double a = (r1 * r1 - r2 * r2 + dist * dist) / (2 * dist);
    const double h2 = r1 * r1 - a * a;
    if (h2 < -geo_tolerance() * std::max(1.0, r1)) return {};
    const double h = std::sqrt(std::max(0.0, h2));
    const Vec2 u = vec2_scale(d, 1.0 / dist);
    const Vec2 mid = vec2_add_scaled(c1, u, a);
    const Vec2 n{-u.y, u.x};
    return {vec2_add_scaled(mid, n, h), vec2_add_scaled(mid, n, -h)};
}

Vec2 nearest(const std::vector<Vec2>& points, Vec2 to) {
    Vec2 best = points.front();
    for (const Vec2& p : points)
        if (vec2_distance(p, to) < vec2_distance(best, to)) best = p;
    return best;
}

// Inside corner: where the two offset paths meet.
int32_t inside_corner(CompElement& p, CompElement& n) {
    Vec2 at = p.offEnd;
    if (!p.arc && !n.arc) {
        if (auto x = cross_lines(p.offStart, p.dirEnd, n.offStart, n.dirStart)) at = *x;
    } else if (p.arc != n.arc) {
        const CompElement& line = p.arc ? n : p;
        CompElement& arc = p.arc ? p : n;
        const auto points = line_circle(line.offStart, line.dirStart, arc.centre, arc.offRadius);
        if (points.empty())
            arc.invalid = true;
        else
            at = nearest(points, p.offEnd);
    } else {
        const bool same = vec2_distance(p.centre, n.centre) <= geo_tolerance() &&
                          std::fabs(p.offRadius - n.offRadius) <= geo_tolerance();
        if (!same) {
            const auto points = circle_circle(p.centre, p.offRadius, n.centre, n.offRadius);
            if (points.empty()) return IERR_NO_INTERSECTION_2;
            at = nearest(points, p.offEnd);
        }
    }
    comp_finish_at(p, at);
    return 0;
}

// Outside corner and reversal: both paths are extended along their
// tangents to a cut line at distance R beyond the corner and joined along it.
int32_t cut_corner(CompElement& p, CompElement& n, bool reversal) {
    Vec2 axis{};
    double distance = 0;
    if (reversal) {
        vec2_normalize(vec2_sub(p.tanEnd, n.tanStart), axis);
        distance = std::fabs(p.radius);
    } else {
        vec2_normalize(vec2_add(p.endNormal, n.startNormal), axis);
        distance = std::max(std::fabs(p.radius), std::fabs(n.prevRadius));
    }
    const Vec2 cut = vec2_add_scaled(p.end, axis, distance);
    const Vec2 along = vec2_perp(axis);
    const Vec2 pExtended = cross_lines(p.offEnd, p.tanEnd, cut, along).value_or(p.offEnd);
    if (p.arc) {
        comp_finish_at(p, p.offEnd);
        comp_connect(p, pExtended, nullptr);
    } else {
        comp_finish_at(p, pExtended);
    }
    const Vec2 nExtended = cross_lines(n.offStart, n.tanStart, cut, along).value_or(n.offStart);
    comp_connect(p, nExtended, n.arc ? nullptr : &n);
    if (n.arc) comp_connect(p, n.offStart, nullptr);
    return 0;
}

// A turn of more than 270 degrees: a slight turn away from the side.
int32_t slight_outside_turn(CompElement& p, CompElement& n) {
    if (!p.arc && !n.arc) {
        comp_finish_at(p, cross_lines(p.offStart, p.dirEnd, n.offStart, n.dirStart).value_or(p.offEnd));
        return 0;
    }
    if (!p.arc) {
        const auto x = cross_lines(p.offStart, p.dirEnd, n.offStart, n.tanStart);
        if (!x) return IERR_NO_INTERSECTION;
        comp_finish_at(p, *x);
    } else {
        comp_finish_at(p, p.offEnd);
        const auto x = cross_lines(p.offEnd, p.tanEnd, n.offStart, n.tanStart);
        if (!x) return IERR_NO_INTERSECTION;
        comp_connect(p, *x, nullptr);
    }
    comp_connect(p, n.offStart, n.arc ? nullptr : &n);
    return 0;
}

}  // namespace

int32_t comp_join(CompElement& p, CompElement& n) {
    if ((p.flags & ELEM_RADIUS_ZERO) && (n.flags & ELEM_PREV_RADIUS_ZERO)) {
        comp_finish_at(p, p.offEnd);
        return 0;
    }
    if (p.flags & ELEM_PREV_RADIUS_ZERO) {  // the lead-in ends where the next element's offset starts
        comp_finish_at(p, n.offStart);
        return 0;
    }
    double turn = vec2_angle_between(p.dirEnd, n.dirStart);
    if (!n.left && turn > geo_tolerance()) turn = 2 * kCompPi - turn;
    // Re-joined across a dropped element and running on nearly straight: the
    // tool stays on the offset side and steps over to the next offset start.
    // Its programmed end would put the tool centre on the contour.
    if ((n.flags & ELEM_REJOINED) && (turn < kRejoinStraightTurn || turn > kRejoinFullTurn)) {
        comp_finish_at(p, p.offEnd);
        comp_connect(p, n.offStart, &n);
        return 0;
    }
    if (std::fabs(turn - kCompPi) <= kReversalBand) return cut_corner(p, n, true);
    if (turn < kCompPi) return inside_corner(p, n);
    const double threeQuarters = 1.5 * kCompPi;
    const bool arcsAtThreeQuarters = p.arc && n.arc && std::fabs(turn - threeQuarters) <= geo_tolerance();
    if (turn <= threeQuarters && !arcsAtThreeQuarters) return cut_corner(p, n, false);
    if (arcsAtThreeQuarters) return inside_corner(p, n);
    return slight_outside_turn(p, n);
}
