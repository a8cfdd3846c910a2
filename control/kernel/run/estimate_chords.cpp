#include "control/kernel/run/estimate_chords.h"

#include <cmath>
#include <utility>

#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/handler_support.h"

namespace {

// How the look-ahead measures a chord on the plane's two axes: a change
// below its limit is trimmed, the rest summed in axis order, as
// block_length sums. An axis that is not trimmed gets a limit no change is
// below.
struct PlaneChordRule {
    bool firstAxisFirst;
    double limitA, limitB;
    PlaneChordRule(const ArcSegState& s, const bool trimmed[2])
        : firstAxisFirst(s.first < s.second),
          limitA(trimmed[firstAxisFirst ? 0 : 1] ? kStandStillDistance : -1.0),
          limitB(trimmed[firstAxisFirst ? 1 : 0] ? kStandStillDistance : -1.0) {}
    double Length(double du, double dv) const {
        double changeA = du, changeB = dv;  // then put in axis order
        if (!firstAxisFirst) std::swap(changeA, changeB);
        double sum = 0.0;
        if (!(std::fabs(changeA) < limitA)) sum += changeA * changeA;
        if (!(std::fabs(changeB) < limitB)) sum += changeB * changeB;
        return std::sqrt(sum);
    }
};

// Far above the trimming, a chord keeps both its axes whole to well below a
// millionth of its length, and it is never dropped.
constexpr double kSureChordLength = 1000.0 * kStandStillDistance;

}  // namespace

double estimate_minutes_per_move() { return kernel_services().latheDialect ? 0.0 : kMinutesPerMove; }

// The walk works on copies held in registers and stores the totals once.
void walk_plane_chords(const ArcSegState& state, const bool trimmed[2], double feed, double tolerance,
                       ChordTotals& totals) {
    const PlaneChordRule rule(state, trimmed);
    ArcSegState s = state;
    const double lastU = s.arc->arc.end.v[s.first], lastV = s.arc->arc.end.v[s.second];
    double u0 = s.previous[s.first], v0 = s.previous[s.second];
    double time = totals.minutes, distance = totals.distance;
    const double perMove = estimate_minutes_per_move();
    for (bool more = true; more;) {
        more = --s.remaining > 0;
        double u = lastU, v = lastV;
        if (more) {
            arc_seg_turn(&s);
            u = s.centre[0] + s.radius[0];
            v = s.centre[1] + s.radius[1];
        }
        const double length = rule.Length(u - u0, v - v0);
        u0 = u;
        v0 = v;
        if (length <= tolerance || !(feed > 0.0)) continue;
        const double minutes = length / feed;
        if (minutes == 0) continue;  // as a move of no time
        time += minutes + perMove;
        distance += length;
    }
    totals.minutes = time;
    totals.distance = distance;
}

// The walk turns the radius by the same step each time, so its chords but
// the last are as long as the first, to the rounding of its turns; the last
// one ends on the arc's end and is measured as the walk measures it, from
// where the walk's turns leave the radius.
bool sum_plane_chords(const ArcSegState& state, const bool trimmed[2], double feed, double tolerance,
                      ChordTotals& totals) {
    const int32_t even = state.remaining - 1;
    if (even < 2) return false;
    if (!(feed > 0.0)) return true;  // the walk would count nothing
    const PlaneChordRule rule(state, trimmed);
    const double x = state.radius[0], y = state.radius[1];
    const double c1 = state.cosine - 1.0, s1 = state.sine;
    const double length = rule.Length(x * c1 - y * s1, x * s1 + y * c1);
    if (!(length > kSureChordLength && length > tolerance)) return false;
    const double turned = static_cast<double>(even) * std::atan2(state.sine, state.cosine);
    const double c = std::cos(turned), s = std::sin(turned);
    const double u = state.centre[0] + (x * c - y * s), v = state.centre[1] + (x * s + y * c);
    const ArcData& a = state.arc->arc;
    const double last = rule.Length(a.end.v[state.first] - u, a.end.v[state.second] - v);
    const double perMove = estimate_minutes_per_move();
    totals.minutes += static_cast<double>(even) * (length / feed + perMove);
    totals.distance += static_cast<double>(even) * length;
    if (!(last <= tolerance) && last / feed != 0) {
        totals.minutes += last / feed + perMove;
        totals.distance += last;
    }
    return true;
}
