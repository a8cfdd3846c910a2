// One compensation element: the offset geometry of a programmed move, its
// finishing at a corner point, and the connecting lines between elements.
#include <cmath>

#include "control/kernel/interp/arc_segments.h"
#include "control/kernel/exec/comp_stage.h"
#include "control/kernel/exec/cutter_comp.h"
#include "control/kernel/core/interp_errors.h"

namespace {

Vec2 in_plane(const Point4& p) { return {p[comp_first_axis()], p[comp_second_axis()]}; }

void set_in_plane(Point4& p, Vec2 v) {
    p[comp_first_axis()] = v.x;
    p[comp_second_axis()] = v.y;
}

bool is_arc_move(const CommandBlock* b) { return b->type == CMD_ARC_CW || b->type == CMD_ARC_CCW; }

// Callers read the zero vector as "no direction"; comp_normal then gives no offset for it.
Vec2 unit_or_zero(Vec2 v) {
    Vec2 u{};
    return vec2_normalize(v, u) ? u : Vec2{};
}

Vec2 arc_centre_xy(const CommandBlock* b) {
    Point4 c = b->arc.centre.v;
    // An incremental centre is an offset from the arc's start, so the start is added here, on a
    // copy; the record keeps its own values until comp_finish_at.
    if (point_kind(b->arc.centre) == POINT_INCREMENTAL)
        for (int k = 0; k < 4; ++k) c[k] += b->arc.start[k];
    return in_plane(c);
}

// Sweep from a to b about c in the arc's direction of travel, 0..2 pi.
double sweep_about(Vec2 c, Vec2 a, Vec2 b, bool ccw) {
    const Vec2 ra = vec2_sub(a, c), rb = vec2_sub(b, c);
    // Swapping the two radii measures the same angle the other way round: from (1,0) to (0,1)
    // about the origin is a quarter turn counter-clockwise and three quarters clockwise.
    return ccw ? vec2_angle_between(ra, rb) : vec2_angle_between(rb, ra);
}

void build_arc(CompElement& e, const CommandBlock* move) {
    e.centre = arc_centre_xy(move);
    e.progRadius = vec2_distance(e.start, e.centre);
    e.offRadius = vec2_distance(e.offEnd, e.centre);
    // The offset arc must differ from the programmed one by exactly the tool radius. With radius
    // 10 and tool radius 3, 7 and 13 pass; an inside arc of radius 2 puts the offset point 1
    // beyond the centre, a difference of 1 instead of 3, and is invalid.
    const bool offByRadius =
        std::fabs(std::fabs(e.offRadius - e.progRadius) - std::fabs(e.radius)) <= geo_derived_tolerance();
    if (e.offRadius <= geo_tolerance() || !offByRadius) e.invalid = true;
    e.dirStart = e.tanStart;
    e.dirEnd = e.tanEnd;
    e.progSweep = move->arc.sweep;
    if (!(e.progSweep > 0)) e.progSweep = sweep_about(e.centre, e.start, e.end, move->type == CMD_ARC_CCW);
}

// Records that wait at an element's start take the corner point in the plane.
void place_at_start(BlockList& records, Vec2 point) {
    for (CommandBlock* b = records.first; b; b = b->next) {
        Point4* start = block_start_point(b);
        AxisPoint* end = block_end_point(b);
        // Arcs are left alone, since moving their ends would no longer fit their centre. Other
        // records get the same start and end in the plane, so only motion in the remaining axes is
        // left.
        if (!start || !end || b->type == CMD_ARC_CW || b->type == CMD_ARC_CCW) continue;
        set_in_plane(*start, point);
        set_in_plane(end->v, point);
    }
}

}  // namespace

int comp_first_axis() { return comp_state().first; }
int comp_second_axis() { return comp_state().second; }

// Turns the direction a quarter turn to the chosen side and scales it: (1,0) with radius 3 gives
// (0,3) on the left and (0,-3) on the right. A negative radius changes sides.
Vec2 comp_normal(Vec2 direction, double radius, bool left) {
    Vec2 u{};
    if (vec2_is_zero(direction) || !vec2_normalize(direction, u)) return {};
    const Vec2 scaled = vec2_scale(u, radius);
    return left ? Vec2{-scaled.y, scaled.x} : Vec2{scaled.y, -scaled.x};
}

int32_t comp_element_build(CompElement& e, CommandBlock* move, double radius, int32_t phase,
                           const AxisPoint* direction) {
    const int i = comp_first_axis(), j = comp_second_axis();
    const double tol = geo_tolerance();
    const bool phaseLeft = phase == COMP_PHASE_LEFT;
    e.source = move;
    e.arc = is_arc_move(move);
    // The start is offset by the radius still in force and the end by the new one, so the shared
    // radius must not be updated before this call.
    e.prevRadius = cutter_comp().radius;
    e.radius = radius;
    if (e.arc && std::fabs(e.radius - e.prevRadius) > tol) return IERR_COMP_ON_ARC;
    if (std::fabs(e.prevRadius) <= tol) e.flags |= ELEM_PREV_RADIUS_ZERO;
    if (std::fabs(e.radius) <= tol) e.flags |= ELEM_RADIUS_ZERO;
    e.start = in_plane(*block_start_point(move));
    e.end = in_plane(block_end_point(move)->v);
    Vec2 t{};
    e.tanStart = block_start_direction(move, t, i, j) ? unit_or_zero(t) : Vec2{};
    e.tanEnd = block_end_direction(move, t, i, j) ? unit_or_zero(t) : Vec2{};
    e.startNormal = comp_normal(e.tanStart, e.prevRadius, phaseLeft);
    e.offStart = vec2_add(e.start, e.startNormal);
    const Vec2 endDirection = direction ? unit_or_zero(in_plane(direction->v)) : e.tanEnd;
    e.endNormal = comp_normal(endDirection, e.radius, phaseLeft);
    e.offEnd = vec2_add(e.end, e.endNormal);
    // A negative radius flips the side: left with -3 counts as right with 3.
    e.left = phaseLeft != (e.radius < 0);
    if (e.arc) {
        build_arc(e, move);
    } else {
        // The direction comes from the offset points because a radius change tilts the line: (0,0)
        // to (10,0) going from radius 0 to 3 on the left runs from (0,0) to (10,3).
        const Vec2 d = unit_or_zero(vec2_sub(e.offEnd, e.offStart));
        e.dirStart = e.dirEnd = vec2_is_zero(d) ? e.tanStart : d;
    }
    return 0;
}

// Each finished element starts at the shared last point and leaves its own end there, which keeps
// the path unbroken. The old point must therefore be used up before it is overwritten, and
// elements must be finished in path order.
void comp_finish_at(CompElement& e, Vec2 point) {
    CutterComp& c = cutter_comp();
    e.lastBefore = c.last;
    e.lastBeforeValid = c.lastValid;
    if (c.lastValid) place_at_start(e.before, c.last);
    Point4* start = block_start_point(e.source);
    AxisPoint* end = block_end_point(e.source);
    if (c.lastValid) set_in_plane(*start, c.last);
    set_in_plane(end->v, point);
    end->mask |= comp_state().mask;
    e.finishedStart = c.lastValid ? c.last : e.start;
    e.finishedEnd = point;
    if (e.arc) {
        ArcData& a = e.source->arc;
        set_in_plane(a.centre.v, e.centre);
        // Axes outside the plane still hold offsets from the start, so they are made absolute
        // before the kind is changed below.
        for (int k = 0; k < 4; ++k)
            if (k != comp_first_axis() && k != comp_second_axis() && point_kind(a.centre) == POINT_INCREMENTAL)
                a.centre.v[k] += a.start[k];
        point_set_kind(a.centre, POINT_MACHINE);
        arc_prepare_steps(e.source);
    }
    c.last = point;
    c.lastValid = true;
    double feed = 0;
    // Remembered so that a connecting line after this element moves as it did, at the same feed or
    // as a rapid.
    c.lastWasFeed = e.source->type != CMD_RAPID && block_feed(e.source, feed);
    if (c.lastWasFeed) c.lastFeed = feed;
    e.finished = true;
}

void comp_connect(CompElement& e, Vec2 target, const CompElement* next) {
    CutterComp& c = cutter_comp();
    const Vec2 d = vec2_sub(target, c.last);
    if (vec2_length(d) < geo_derived_tolerance()) return;
    if (next && !next->arc) {
        Vec2 u{};
        // A negative dot product means the line would run against the next element; it is left out
        // and the last point stays, so that element starts from there.
        if (vec2_normalize(d, u) && u.x * next->dirStart.x + u.y * next->dirStart.y < -1e-9) return;
    }
    // The other axes come from the source's end point, so the line stays at the depth where the
    // element finished.
    const Point4 base = block_end_point(e.source)->v;
    Point4 from = base;
    set_in_plane(from, c.last);
    AxisPoint to{base, POINT_MACHINE, static_cast<uint8_t>(comp_state().mask)};
    set_in_plane(to.v, target);
    CommandBlock* line = c.lastWasFeed ? block_new_feed_move(to, c.lastFeed, from) : block_new_rapid(to, from);
    if (!line) {
        c.error = IERR_NO_MEMORY;
        return;
    }
    blist_push_back(&e.after, line);
    c.last = target;
}

// Needs the finished points, so it is meaningful only after comp_finish_at.
bool comp_overcut(const CompElement& e) {
    if (e.invalid) return true;
    if (!e.arc) {
        const Vec2 done = vec2_sub(e.finishedEnd, e.finishedStart);
        if (vec2_length(done) < geo_tolerance()) return true;
        const Vec2 programmed = vec2_sub(e.end, e.start);
        // A line has turned round when its finished direction opposes the programmed one:
        // programmed from 0 to 10 but finished from 7 to 3 gives -4 * 10, below zero.
        return done.x * programmed.x + done.y * programmed.y < 0;
    }
    const bool ccw = e.source->type == CMD_ARC_CCW;
    double sweep = sweep_about(e.centre, e.finishedStart, e.finishedEnd, ccw);
    const bool closed = vec2_distance(e.finishedStart, e.finishedEnd) < geo_tolerance();
    // Coinciding ends look the same for a full circle and for nothing at all; the programmed sweep
    // decides.
    if (closed && e.progSweep > kCompPi) sweep = 2 * kCompPi;
    if (sweep < geo_tolerance()) return true;
    // Ends that have passed each other measure as almost a full circle: a programmed 0.5 overrun
    // by 0.1 gives about 6.18, more than pi away.
    return std::fabs(sweep - e.progSweep) >= kCompPi;
}
