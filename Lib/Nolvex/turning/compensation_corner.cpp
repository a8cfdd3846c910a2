/*
 * Finds where a block must end so that the path offset by the nose radius joins the next block.
 * ComputeCompensatedCorner reads the target, both increments and the arc centres from the output
 * stage, which must be filled beforehand. It puts the block's own end into machinePosition and
 * further points into cornerPoints. compensatedCentreOffset carries the next arc's centre over to
 * the following call, so corners have to be computed in program order.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/turning/arc_geometry.h"
#include "Lib/Nolvex/turning/compensation_hooks.h"
#include "Lib/Nolvex/turning/interp_state.h"

namespace nolvex::turning {

namespace {

constexpr int kErrZeroRadiusArc = 5;
constexpr int kErrNoMeeting = 20;
constexpr int kErrBackwards = 21;
// Compared with a sine, which for so small an angle nearly equals the angle in radians: corners
// bent outwards by up to about one degree are handled like inside ones.
constexpr double kMinusOneDegree = -0.017453292519943295;
constexpr double kThreeHalvesPi = 4.71238898038469;

struct V {
    double x = 0, y = 0;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y}; }
V operator*(double k, V a) { return {k * a.x, k * a.y}; }
double dot(V a, V b) { return a.x * b.x + a.y * b.y; }
double length(V a) { return std::hypot(a.x, a.y); }

V unit(V v) {
    PlaneVector u{};
    return UnitDirection(v.x, v.y, u) ? V{u.x, u.y} : V{};
}
V normal(int side, V v) {
    PlaneVector n{};
    return UnitNormal(side, v.x, v.y, n) ? V{n.x, n.y} : V{};
}

// Tangent at the corner of an arc whose centre lies at `centre` from the corner.
V arc_tangent(V centre, bool clockwise) { return clockwise ? V{-centre.y, centre.x} : V{centre.y, -centre.x}; }

// Length along the next element from its offset start to where it meets the
// other offset circle; false when they do not meet.
bool meeting_length(double radius, double h, double& l) {
    if (std::fabs(h - radius) < 0.00000001) {
        l = 0;
        return true;
    }
    if (radius < h) return false;
    l = std::sqrt(radius * radius - h * h);
    return true;
}

}  // namespace

bool UnitDirection(double dx, double dy, PlaneVector& u) {
    if (std::fabs(dx) < 0.00000001 && std::fabs(dy) < 0.00000001) return false;
    const double h = std::hypot(dx, dy);
    u = {dx / h, dy / h};
    return true;
}

bool UnitNormal(int side, double dx, double dy, PlaneVector& n) {
    if (std::fabs(dx) < 0.00000001 && std::fabs(dy) < 0.00000001) return false;
    // e is -1 for side 41 and 1 for 42. A move along (1, 0) gets the normal (0, 1) for 41, on its
    // left, and (0, -1) for 42.
    const double e = 2 * side - 83, h = std::hypot(dx, dy);
    n = {e * dy / h, -e * dx / h};
    return true;
}

int ComputeCompensatedCorner(int currentKind, int nextKind, int plane, int side, int cancelFlag, double radius) {
    Interpreter& in = interp();
    OutputStage& o = in.out;
    const ModalState& m = *in.modal;
    o.zeroPlaneMove = false;
    o.cornerPointCount = 0;
    // A change of side between the blocks is judged on the programmed codes;
    // a negative radius swaps only the side the offset lies on.
    const int programmedSide = side;
    if (radius < 0) side = 83 - side;
    const double r = std::fabs(radius);
    const int a = FirstPlaneAxis(plane), b = SecondPlaneAxis(plane), c = NormalAxis(plane);
    double* P = in.machinePosition;
    const double* T = o.targetPosition;
    // The corner is solved in the plane only, so the normal axis and axis 3 are taken from the
    // target on the way out. The error returns bypass this.
    const auto finish = [&](int code) {
        P[c] = T[c];
        P[3] = T[3];
        for (int j = 0; j < o.cornerPointCount; ++j) {
            o.cornerPoints[j][c] = T[c];
            o.cornerPoints[j][3] = T[3];
        }
        return code;
    };
    const auto set_p = [&](V v) {
        P[a] = v.x;
        P[b] = v.y;
    };
    const int single = m.group[kSingleCycle];
    if (single == 77 || single == 79) {
        P[a] = T[a];
        P[b] = T[b];
        return finish(0);
    }
    const bool currentArc = currentKind == 2 || currentKind == 3, nextArc = nextKind == 2 || nextKind == 3;
    const V t0{T[a], T[b]}, M{o.moveIncrement[a], o.moveIncrement[b]};
    const V N{o.nextMoveIncrement[a], o.nextMoveIncrement[b]};
    const V Cn{o.nextArcCentreOffset[a], o.nextArcCentreOffset[b]};
    // A full circle has no increment either, hence the arc test. A straight block this short keeps
    // its old plane position.
    if (length(M) < 0.001 && !currentArc) return finish(0);
    const V p0{P[a], P[b]};
    const double q = side == 41 ? 1 : -1, e = 2 * side - 83;
    V t = M, v{}, w = N;
    double rc = 0, rn = 0;
    if (currentArc) {
        const bool cw = currentKind == 2;
        // Subtracting M turns the centre offset from the block's start into one from its end, the
        // corner. This must be read before the next two lines replace it with the centre offset
        // left by the previous corner.
        v = V{o.arcCentreOffset[a], o.arcCentreOffset[b]} - M;
        o.arcCentreOffset[a] = o.compensatedCentreOffset[a];
        o.arcCentreOffset[b] = o.compensatedCentreOffset[b];
        t = arc_tangent(v, cw);
        // A clockwise arc grows with the tool on its left and shrinks with it on its right: radius
        // 10 and r 0.8 give 10.8 or 9.2. Counter-clockwise is the reverse.
        rc = length(v) + q * r * (cw ? 1 : -1);
    }
    if (nextArc) {
        const bool cw = nextKind == 2;
        w = arc_tangent(Cn, cw);
        rn = length(Cn) + q * r * (cw ? 1 : -1);
    }
    const V u = unit(t), nu = normal(side, t), uw = unit(w), nw = normal(side, w);
    if (!nextArc && length(N) < 0.001) {
        set_p(t0 + r * nu);
        return finish(0);
    }
    const int nextSide = m.group[kCompensation];
    if (nextSide != programmedSide && nextSide != 40) {
        // nw was built for the old side, so its negative points to the new one.
        set_p(t0 - r * nw);
        return finish(0);
    }
    V K{o.compensatedCentreOffset[a], o.compensatedCentreOffset[b]};
    if (nextArc) K = Cn - r * nw;
    // s is positive when the path turns towards the tool, and theta is the angle on the tool's
    // side. Side 41 going +X then +Y gives s = 1 and theta = 90 degrees; +X then -Y gives s = -1
    // and 270 degrees.
    const double s = e * (u.y * uw.x - uw.y * u.x);
    const double turn = std::acos(std::clamp(-dot(u, uw), -1.0, 1.0));
    const double theta = s >= 0 ? turn : 2 * M_PI - turn;
    const bool startPending = o.compensationStartPending;
    const bool plainMode = in.image->cornerMode == 1;
    bool done = false;
    if (plainMode || s >= kMinusOneDegree) {
        if (startPending) {
            set_p(t0 + r * nw);
            done = true;
        } else if (cancelFlag) {
            set_p(t0 + r * nu);
            done = true;
        }
    }
    if (!done) {
        V points[3];
        int count = 0;
        // The tangent formula in the last branch grows without limit as theta nears 0 or 360
        // degrees, so sharp corners get two points instead, one r past the corner and one r before
        // it.
        if (theta > kThreeHalvesPi || theta <= kDegrees) {
            points[count++] = t0 + r * nu + r * u;
            points[count++] = t0 + r * nw - r * uw;
        } else if (currentArc && !nextArc && theta <= M_PI) {
            double l = 0;
            // h is the centre's distance from the next offset line and l half the chord cut there;
            // taking off the centre's distance along the line leaves the length from the offset
            // start.
            const double h = std::fabs(dot(v - r * nw, nw));
            if (!meeting_length(rc, h, l)) return kErrNoMeeting;
            l = std::fabs(l - std::fabs(dot(uw, v)));
            points[count++] = t0 + r * nw + l * uw;
        } else if (!currentArc && nextArc && theta <= M_PI) {
            const V qv = Cn - r * nu;
            double l = 0;
            if (!meeting_length(rn, std::fabs(dot(qv, nu)), l)) return kErrNoMeeting;
            l = std::fabs(l - std::fabs(dot(u, Cn)));
            // K becomes the centre as seen from the meeting point, which ends the current line l
            // before its perpendicular end.
            K = qv + l * u;
            points[count++] = t0 + Cn - K;
        } else if (currentArc && nextArc && theta <= M_PI) {
            const double d = length(Cn - v);
            if (d > std::fabs(rc + rn) || d < std::fabs(rc - rn)) return kErrNoMeeting;
            if (d < 0.00000001) {
                K = Cn - r * nw;
                points[count++] = t0 + r * nw;
            } else {
                if (rn == 0) return kErrZeroRadiusArc;
                const double x = (Cn.x - v.x) * Cn.y - (Cn.y - v.y) * Cn.x;
                const double cosA = std::clamp((d * d + rn * rn - rc * rc) / (2 * d * rn), -1.0, 1.0);
                const double base = std::atan2(v.y - Cn.y, v.x - Cn.x), alpha = std::acos(cosA);
                // The circles meet at plus and minus alpha from the line of centres; the sign of x
                // picks the point on the corner's side.
                const double phi = x < 0 || (x == 0 && currentKind == 2) ? base - alpha : base + alpha;
                K = -rn * V{std::cos(phi), std::sin(phi)};
                points[count++] = t0 + Cn - K;
            }
        } else {
            // With r 0.8, the corner at (10, 0) and +X then +Y on side 41, the tangent is 1 and
            // the point is (9.2, 0.8).
            points[count++] = t0 + r * nw + r * std::tan(M_PI / 2 - theta / 2) * uw;
        }
        int first = 0;
        // An arc has to end on its own offset circle, so at an outside corner it stops on its
        // normal and the points follow as extra moves.
        if (s >= kMinusOneDegree || ((plainMode || !startPending) && !currentArc)) {
            set_p(points[0]);
            first = 1;
        } else {
            set_p(t0 + r * nu);
        }
        if (s < kMinusOneDegree && ((!plainMode && cancelFlag) || nextArc)) points[count++] = t0 + r * nw;
        for (int j = first; j < count; ++j) {
            std::memcpy(o.cornerPoints[o.cornerPointCount], T, sizeof o.cornerPoints[0]);
            o.cornerPoints[o.cornerPointCount][a] = points[j].x;
            o.cornerPoints[o.cornerPointCount][b] = points[j].y;
            ++o.cornerPointCount;
        }
    }
    o.compensatedCentreOffset[a] = K.x;
    o.compensatedCentreOffset[b] = K.y;
    const V d = V{P[a], P[b]} - p0;
    if (currentArc && length(d) < 0.00000001 && length(M) >= 0.00000001) o.zeroPlaneMove = true;
    // The sum is zero when d points exactly against M, meaning the offset has turned the move
    // round. A d of zero length meets the test too.
    if (!currentArc && std::fabs(dot(M, d) + length(d) * length(M)) < 0.00000001) return kErrBackwards;
    return finish(0);
}

}  // namespace nolvex::turning
