// Validation of arcs before they enter the PARSE buffer.
#include <cmath>
#include <numbers>

#include "control/kernel/interp/arc_segments.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/geometry.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/core/plane_tables.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kRepairAbove = 0.001;  // a radius mismatch above this moves the end
constexpr double kDefaultMinDist = 0.00025;
constexpr double kDefaultMaxRadiiDiff = 0.002;
constexpr const char* kBadArcWarning = "Warning... Bad Arc.";

struct ArcLimits {
    double minDist = kDefaultMinDist;
    double maxRadiiDiff = kDefaultMaxRadiiDiff;
    bool warningsAsErrors = false;
};

// Without a control context the defaults stand. A configured maxArcRadiiDiff counts only when
// positive, while minDist is taken over as it is, even at zero.
ArcLimits limits_of_machine() {
    ArcLimits l;
    if (const ControlContext* ctx = ctl_get_context()) {
        l.minDist = ctx->minDist;
        if (ctx->maxArcRadiiDiff > 0) l.maxRadiiDiff = ctx->maxArcRadiiDiff;
        l.warningsAsErrors = ctx->HasRunFlags(RUN_WARNINGS_AS_ERRORS);
    }
    return l;
}

// The arc's plane and its centre, start and end in it.
struct PlaneView {
    int i = 0, j = 1;
    uint8_t mask = 0x3;
    Vec2 centre, start, end;
};

// The centre in the view is a position in the plane for both kinds of centre, because an
// incremental one has the start added. Callers can therefore subtract it from start and end
// without asking for the kind.
PlaneView plane_view(const ArcData& a) {
    PlaneView v;
    v.i = plane_first_axis(static_cast<int>(a.plane));
    v.j = plane_second_axis(static_cast<int>(a.plane));
    v.mask = static_cast<uint8_t>(plane_axis_mask(static_cast<int>(a.plane)));
    v.start = {a.start[v.i], a.start[v.j]};
    v.end = {a.end.v[v.i], a.end.v[v.j]};
    const bool relative = point_kind(a.centre) == POINT_INCREMENTAL;
    v.centre = {a.centre.v[v.i] + (relative ? v.start.x : 0.0), a.centre.v[v.j] + (relative ? v.start.y : 0.0)};
    return v;
}

// Degrees per step (negative resolution: a chord measure over the radius),
// in radians, negative for clockwise. A missing resolution counts as the
// machine default (-1).
double step_of(const CommandBlock* arc, double radius) {
    double s = arc->arc.resolution;
    // The finite test also catches a NaN, which passes the comparison with zero.
    if (!(s != 0.0) || !std::isfinite(s)) s = -1.0;
    // A resolution of -1 on a radius of 2 gives 1 / 2 = 0.5 degrees per step, so large arcs get
    // finer steps. The radius must not be zero: arc_validate has rejected tiny radii by then and
    // arc_prepare_steps passes 1 for them.
    const double degrees = s > 0 ? s : -s / radius;
    const double step = degrees * std::numbers::pi / 180.0;
    return arc->type == CMD_ARC_CW ? -step : step;
}

// The sweep is not negative in either direction; the direction shows in the sign of the step. From
// 350 to 10 degrees, counter-clockwise gives 10 - 350 + 360 = 20 and clockwise gives 340. Equal
// angles give 0, which the callers turn into a full circle.
double sweep_of(const CommandBlock* arc, Vec2 ds, Vec2 de) {
    const double a1 = angle_from_sin_cos(ds.y, ds.x), a2 = angle_from_sin_cos(de.y, de.x);
    double sweep;
    if (arc->type == CMD_ARC_CCW)
        sweep = a2 - a1 + (a2 < a1 ? kTwoPi : 0.0);
    else
        sweep = a1 - a2 + (a2 > a1 ? kTwoPi : 0.0);
    return sweep;
}

// An unmarked arc leaves with its centre relative to its start.
void make_centre_relative(ArcData& a) {
    // An incremental centre is left alone, so a second pass does not subtract the start twice. A
    // path mode arc keeps its centre as it came.
    if (a.pathMode || point_kind(a.centre) == POINT_INCREMENTAL) return;
    for (int k = 0; k < 4; ++k) a.centre.v[k] -= a.start[k];
    point_set_kind(a.centre, POINT_INCREMENTAL);
}

bool moves_outside_plane(const ArcData& a, uint8_t planeMask, double minDist) {
    for (int k = 0; k < 4; ++k) {
        const uint8_t bit = static_cast<uint8_t>(1u << k);
        // An axis the block did not program has no bit in the end mask and cannot trigger path
        // mode, whatever value its slot holds.
        if ((a.end.mask & bit) && !(planeMask & bit) && std::fabs(a.end.v[k] - a.start[k]) > minDist) return true;
    }
    return false;
}

// A bad arc becomes an error block in the list and the call still returns 0. A nonzero return
// means that no block could be had, and the arc has then been freed.
int32_t fail(BlockList* out, CommandBlock* arc) {
    CommandBlock* error = block_new_error(arc, IERR_BAD_ARC, interp_error_text(IERR_BAD_ARC));
    if (!error) {
        block_free(arc);
        return IERR_OUT_OF_MEMORY;
    }
    blist_push_back(out, error);
    return 0;
}

// The second half of a full circle: from the point opposite the start to the
// programmed end. Null when no block is free.
CommandBlock* split_full_circle(CommandBlock* arc, const PlaneView& v, Vec2 ds) {
    ArcData& a = arc->arc;
    const AxisPoint programmedEnd = a.end;
    const Point4 start = a.start;
    CommandBlock* second = block_copy(arc);
    if (!second) return nullptr;
    second->next = second->prev = nullptr;
    // Axes outside the plane get the midpoint, so a helix from 0 to -2 passes -1 at the split and
    // both halves keep the same slope.
    for (int k = 0; k < 4; ++k)
        if (!(v.mask & (1u << k))) a.end.v[k] = (start[k] + programmedEnd.v[k]) / 2.0;
    a.end.v[v.i] = v.centre.x - ds.x;
    a.end.v[v.j] = v.centre.y - ds.y;
    a.sweep /= 2.0;
    ArcData& b = second->arc;
    b.start = a.end.v;
    b.end = programmedEnd;
    b.sweep = a.sweep;
    // Relative to the opposite point, the centre lies at exactly ds: in the example above, -1 + 1
    // = 0.
    if (!b.pathMode) {
        b.centre.v = Point4{};
        b.centre.v[v.i] = ds.x;
        b.centre.v[v.j] = ds.y;
    }
    return second;
}

}  // namespace

// Takes over the arc: it goes to the list, to the error block or is freed. A null arc is reported
// as out of memory, so a caller can pass the result of an allocation unchecked.
int32_t arc_validate(BlockList* out, CommandBlock* arc, bool maySplit) {
    if (!arc) return IERR_OUT_OF_MEMORY;
    const ArcLimits limits = limits_of_machine();
    ArcData& a = arc->arc;
    const PlaneView v = plane_view(a);
    const Vec2 ds = vec2_sub(v.start, v.centre);
    Vec2 de = vec2_sub(v.end, v.centre);
    const double r1 = vec2_length(ds), r2 = vec2_length(de);
    // Both radii are divisors further down, r2 in the repair and r1 in the step, so this test has
    // to come first.
    if (r1 <= geo_tolerance() || r2 <= geo_tolerance()) return fail(out, arc);

    const double mismatch = std::fabs(r1 - r2);
    if (mismatch > limits.maxRadiiDiff) {
        if (limits.warningsAsErrors) return fail(out, arc);
        CommandBlock* warning = block_new_message(true, true, kBadArcWarning, 2);
        if (!warning) {
            block_free(arc);
            return IERR_OUT_OF_MEMORY;
        }
        blist_push_back(out, warning);
    }
    CommandBlock* closing = nullptr;
    if (mismatch > kRepairAbove) {
        const AxisPoint programmedEnd = a.end;
        // Scaling by r1 / r2 puts the end on the start's radius without changing its angle. The
        // closing feed then covers the gap to the programmed end, in the plane axes alone because
        // the arc itself brings the others home.
        de = vec2_scale(de, r1 / r2);
        a.end.v[v.i] = v.centre.x + de.x;
        a.end.v[v.j] = v.centre.y + de.y;
        AxisPoint closeEnd = programmedEnd;
        closeEnd.mask = v.mask;
        closing = block_new_feed_move(closeEnd, a.feed, a.end.v);
        if (!closing) {
            block_free(arc);
            return IERR_OUT_OF_MEMORY;
        }
    }
    // Must be settled before make_centre_relative and the split, as both treat a path mode arc
    // differently.
    if (!a.pathMode && moves_outside_plane(a, v.mask, limits.minDist)) a.pathMode = 1;
    a.step = step_of(arc, r1);
    a.sweep = sweep_of(arc, ds, de);
    // An arc ending where it starts has sweep 0 and means a full circle. So does one shorter than
    // minDist: radius 1 and sweep 0.0001 stay below 0.00025. Assigning kTwoPi itself makes the
    // exact comparison below valid.
    if (a.sweep * r1 < limits.minDist || std::fabs(a.sweep - kTwoPi) <= geo_tolerance()) a.sweep = kTwoPi;
    const bool fullCircle = a.sweep == kTwoPi;
    make_centre_relative(a);
    a.end.mask |= v.mask;

    CommandBlock* second = nullptr;
    if (fullCircle && maySplit) {
        second = split_full_circle(arc, v, ds);
        if (!second) {
            block_free(arc);
            block_free(closing);
            return IERR_OUT_OF_MEMORY;
        }
    }
    // The order is the path: the closing feed starts at the repaired end, which is also where the
    // second half stops.
    blist_push_back(out, arc);
    blist_push_back(out, second);
    blist_push_back(out, closing);
    return 0;
}

// Recomputes step and sweep from the arc's present geometry, without the radius checks, repair or
// split of arc_validate.
void arc_prepare_steps(CommandBlock* arc) {
    if (!arc || (arc->type != CMD_ARC_CW && arc->type != CMD_ARC_CCW)) return;
    const ArcLimits limits = limits_of_machine();
    ArcData& a = arc->arc;
    const PlaneView v = plane_view(a);
    const Vec2 ds = vec2_sub(v.start, v.centre), de = vec2_sub(v.end, v.centre);
    const double r1 = vec2_length(ds);
    a.step = step_of(arc, r1 > geo_tolerance() ? r1 : 1.0);
    const double a1 = angle_from_sin_cos(ds.y, ds.x), a2 = angle_from_sin_cos(de.y, de.x);
    // Testing for equal angles here gives a full circle even when minDist is 0 and the length test
    // below cannot catch it.
    a.sweep = a1 == a2 ? kTwoPi : sweep_of(arc, ds, de);
    if (a.sweep * r1 < limits.minDist) a.sweep = kTwoPi;
    make_centre_relative(a);
}
