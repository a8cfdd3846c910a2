// The motion step of a block: rapid, feed and arc moves to the block's end
// point, with the offset adjustment of G45..G48 and the arc centre from R
// or from centre words.

#include <algorithm>
#include <cmath>

#include "control/kernel/interp/coord_transforms.h"
#include "control/kernel/core/geometry.h"
#include "control/kernel/interp/interp_block_state.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/core/plane_tables.h"

namespace {

// Turns the block's axis words and the active motion code into command blocks on the output list.
// interp_motion brings the end point to machine coordinates, applies the register adjustment when
// state.offsetAdjust is not negative, then appends a rapid or feed move itself or hands the block
// to arc_move, which settles plane, sense and centre. The stored machine position serves as the
// base for conversion and as the start of the move, so it advances only after the append has
// succeeded.
enum Motion : int32_t { MOTION_RAPID = 0, MOTION_FEED = 1, MOTION_CW = 2, MOTION_CCW = 3 };

// Each given axis moves by `value` in the direction of its travel; an axis
// moves only when it travels or the point was programmed incremental.
void adjust_point(AxisPoint& p, const Point4& start, double value, bool incremental) {
    for (int k = 0; k < 4; ++k) {
        if (!(p.mask & (1u << k))) continue;
        // An absolute word that repeats the axis's present position is no travel, so the axis must
        // stay put; an incremental word of zero still passes.
        if (!incremental && std::fabs(p.v[k] - start[k]) <= geo_tolerance()) continue;
        // With value 0.25 and start 2, a target of 5 becomes 5.25 and a target of 1 becomes 0.75.
        // Zero travel counts as positive, so an incremental 0 moves by +0.25.
        p.v[k] += p.v[k] >= start[k] ? value : -value;
    }
}

// i and j keep the order of the plane tables; centre_from_radius relies on it, since swapping them
// would turn left into right.
struct PlaneInfo {
    int32_t plane;
    int i, j;
    uint8_t mask;
};

PlaneInfo plane_of(InterpreterContext* ctx) {
    const int32_t plane = ctx->parse->groups[2];
    return {plane, plane_first_axis(plane), plane_second_axis(plane), static_cast<uint8_t>(plane_axis_mask(plane))};
}

// With unequal scale factors in the plane, the smaller-factor axis of a
// point is pulled toward the start by the ratio of the factors.
struct Pull {
    int axis = -1;
    double ratio = 1.0;
};

Pull nonuniform_pull(InterpreterContext* ctx, const PlaneInfo& pl) {
    Pull pull;
    // The axis stays -1 here, which makes apply_pull do nothing, and the ratio stays 1, so
    // arc_move can multiply R by it without a test.
    if (!interp_plane_nonuniform(ctx, pl.plane)) return pull;
    const double fi = std::fabs(interp_scale_factor(ctx, pl.i)), fj = std::fabs(interp_scale_factor(ctx, pl.j));
    pull.axis = fi < fj ? pl.i : pl.j;
    pull.ratio = std::min(fi, fj) / std::max(fi, fj);
    return pull;
}

void apply_pull(const Pull& pull, Point4& v, const Point4& start) {
    if (pull.axis >= 0) v[pull.axis] = start[pull.axis] + (v[pull.axis] - start[pull.axis]) * pull.ratio;
}

// The centre of an R arc: 0 or 1044 / 1045.
int32_t centre_from_radius(InterpreterContext* ctx, const PlaneInfo& pl, const Point4& start, const AxisPoint& end,
                           double r, bool clockwise, AxisPoint& centre) {
    const Vec2 a{start[pl.i], start[pl.j]}, b{end.v[pl.i], end.v[pl.j]};
    const Vec2 chord = vec2_sub(b, a);
    const double d = vec2_length(chord);
    // With start and end in one place, a radius alone fits endlessly many circles, and the
    // division by d below would fail.
    if (d < geo_tolerance()) return IERR_ARC_SAME_ENDPOINTS;
    // Squared distance from the chord's midpoint to the centre, by Pythagoras on the radius and
    // half the chord.
    const double h2 = r * r - d * d / 4.0;
    Vec2 c = vec2_scale(vec2_add(a, b), 0.5);
    // Near zero the arc is a half circle and the midpoint already is the centre. Testing the
    // magnitude first lets a slightly negative rounding result pass as a half circle instead of
    // failing as too small.
    if (std::fabs(h2) > geo_tolerance()) {
        if (h2 < 0.0) return IERR_RADIUS_TOO_SMALL;
        // A counter-clockwise arc of up to half a circle has its centre left of the chord, a
        // clockwise one right; a negative R picks the other side and so the longer arc. From (0,0)
        // to (1,1) counter-clockwise, R1 gives centre (0,1) and a quarter turn, R-1 gives (1,0)
        // and three quarters.
        double sign = clockwise ? -1.0 : 1.0;
        if (r < 0.0) sign = -sign;
        const Vec2 left{-chord.y, chord.x};
        c = vec2_add_scaled(c, left, sign * std::sqrt(h2) / d);
    }
    // Starting from the arc's start gives the axis outside the plane a defined value; the mask
    // still names the plane axes alone.
    centre = AxisPoint{start, POINT_MACHINE, pl.mask};
    centre.v[pl.i] = c.x;
    centre.v[pl.j] = c.y;
    return 0;
}

int32_t centre_from_words(InterpreterContext* ctx, const PlaneInfo& pl, const BlockState& state, AxisPoint& centre) {
    // The mask bits are 1 for I, 2 for J and 4 for K; the word for the axis normal to the plane is
    // refused instead of being dropped.
    const uint8_t words = ctx->parse->centreMask;
    if (pl.plane == PLANE_XY && (words & 0x4)) return IERR_K_NOT_VALID;
    if (pl.plane == PLANE_ZX && (words & 0x2)) return IERR_J_NOT_VALID;
    if (pl.plane == PLANE_YZ && (words & 0x1)) return IERR_I_NOT_VALID;
    parse_get_centre_point(ctx->parse, centre);
    const bool incremental = point_kind(centre) == POINT_INCREMENTAL;
    // An incremental centre counts from the arc's start, while any other kind gets the previous
    // centre as its base, so lastCentre must not be overwritten before this call.
    interp_centre_to_machine(ctx, centre, incremental ? &ctx->machinePosition : &ctx->lastCentre);
    // Stored before the register adjustment and before arc_move's pull, so neither leaks into the
    // base of a later arc.
    ctx->lastCentre = centre.v;
    if (incremental && state.offsetAdjust >= 0)
        adjust_point(centre, ctx->machinePosition, offset_adjust_value(ctx, state.offsetAdjust), true);
    return 0;
}

// Appends the arc and, when scaling pulled its end, the feed move to the true end.
int32_t arc_move(InterpreterContext* ctx, BlockList* out, const BlockState& state, AxisPoint& end, int32_t motion) {
    const PlaneInfo pl = plane_of(ctx);
    bool clockwise = motion == MOTION_CW;
    double resolution = ctx->arcResolution;
    // L replaces the resolution for this arc alone; the context's value is left as it was.
    if (has(ctx, 'L')) {
        resolution = take(ctx, 'L');
        if (resolution == 0.0 || !std::isfinite(resolution)) return IERR_ARC_RESOLUTION;
    }
    const Point4 start = ctx->machinePosition;
    // Kept from before the pull, because the closing feed move has to reach the programmed point.
    const AxisPoint trueEnd = end;
    const Pull pull = nonuniform_pull(ctx, pl);
    apply_pull(pull, end.v, start);
    // A mirrored plane reverses the sense of every arc, one given by R too.
    if (interp_plane_mirrored(ctx, pl.plane)) clockwise = !clockwise;
    AxisPoint centre{};
    if (has(ctx, 'R')) {
        // The radius shrinks by the same ratio as the pulled end point. The sense was settled
        // above because centre_from_radius chooses the side of the chord by it.
        double r = to_inch(ctx, take(ctx, 'R')) * pull.ratio;
        if (state.offsetAdjust >= 0) r += offset_adjust_value(ctx, state.offsetAdjust);
        if (int32_t e = centre_from_radius(ctx, pl, start, end, r, clockwise, centre)) return e;
    } else {
        if (int32_t e = centre_from_words(ctx, pl, state, centre)) return e;
        apply_pull(pull, centre.v, start);
    }
    CommandBlock* arc = block_new_arc(clockwise ? CMD_ARC_CW : CMD_ARC_CCW, start, end, centre, pl.plane,
                                      ctx->modeFlag ? 0 : 1, resolution, ctx->feed);
    if (!arc) return IERR_OUT_OF_MEMORY;
    // Splitting is permitted only with compensation fully off; the cancelling state forbids it
    // too.
    const bool maySplit = ctx->compState == COMP_OFF;
    if (int32_t e = ctx->arcValidator ? ctx->arcValidator(out, arc, maySplit) : interp_append(out, arc)) return e;
    interp_set_machine_position_masked(ctx, end);
    if (pull.axis < 0 || std::fabs(trueEnd.v[pull.axis] - end.v[pull.axis]) <= geo_tolerance()) return 0;
    // This move starts at the pulled arc end, which the position update above has just stored.
    if (int32_t e = interp_append(out, block_new_feed_move(trueEnd, ctx->feed, ctx->machinePosition))) return e;
    interp_set_machine_position_masked(ctx, trueEnd);
    return 0;
}

}  // namespace

int32_t interp_motion(InterpreterContext* ctx, BlockList* out, const BlockState& state) {
    AxisPoint end{};
    parse_get_end_point(ctx->parse, end);
    // Kind and mask are read before the conversion, because later steps need them as programmed.
    const bool incremental = point_kind(end) == POINT_INCREMENTAL;
    const uint8_t given = end.mask;
    interp_program_to_machine(ctx, end, &ctx->machinePosition);
    if (state.offsetAdjust >= 0)
        adjust_point(end, ctx->blockStart, offset_adjust_value(ctx, state.offsetAdjust), incremental);

    const int32_t motion = ctx->parse->groups[1];
    if (motion < MOTION_RAPID || motion > MOTION_CCW) return IERR_UNKNOWN_ADDRESS;
    CommandBlock* move = nullptr;
    if (motion == MOTION_RAPID) {
        move = block_new_rapid(end, ctx->machinePosition);
    } else if (motion == MOTION_FEED || (given && !(given & plane_of(ctx).mask))) {
        move = block_new_feed_move(end, ctx->feed, ctx->machinePosition);
    } else {
        return arc_move(ctx, out, state, end, motion);
    }
    if (int32_t e = interp_append(out, move)) return e;
    interp_set_machine_position_masked(ctx, end);
    return 0;
}
