/*
 * Turns programmed points into machine coordinates and keeps the transform state this needs. A
 * point runs through a fixed chain in convert: polar or unit conversion, offsets, scaling,
 * rotation, then the block start or tool length, and last the fill from a reference point. Polar,
 * scaling and rotation are switched by bits in transformFlags, which their set-up functions
 * maintain. Polar and rotation also remember the last point, so a programmed point should be
 * converted once and in program order, with the preview function for looking ahead. Work offsets,
 * the G92 shift and tool length are summed in totalOffset, which is updated by differences.
 */
#include "control/kernel/interp/coord_transforms.h"

#include <cmath>

#include "control/kernel/core/block_list.h"
#include "control/kernel/core/geometry.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/core/plane_tables.h"

namespace {

bool given(const AxisPoint& p, int axis) { return p.mask & (1u << axis); }

// Covers the first three axes; the fourth keeps its programmed value. exceptAxis protects the
// polar angle, which is in degrees, and -1 exempts no axis.
void metric_to_inch(const InterpreterContext* ctx, AxisPoint& p, int exceptAxis) {
    if (!ctx->metric) return;
    for (int k = 0; k < 3; ++k)
        if (given(p, k) && k != exceptAxis) p.v[k] *= kInchPerMillimetre;
}

void add_offsets(const InterpreterContext* ctx, AxisPoint& p) {
    for (int k = 0; k < 4; ++k) {
        if (!given(p, k)) continue;
        p.v[k] += ctx->totalOffset[k];
        // totalOffset already has the tool length subtracted, so adding it back lets scaling and
        // rotation work on the point without the tool; finish subtracts it again. With work offset
        // 1 and length 0.5, totalOffset is 0.5: a programmed 2 becomes 3 here and 2.5 at the end.
        if (ctx->toolLengthAxes & (1u << k)) p.v[k] += ctx->toolLength[k];
    }
}

void finish(const InterpreterContext* ctx, AxisPoint& p, uint32_t kind) {
    for (int k = 0; k < 4; ++k) {
        if (!given(p, k)) continue;
        // An incremental value is still a distance here, already scaled and rotated. The block
        // start is a machine position, so adding it needs no further offset.
        if (kind == POINT_INCREMENTAL)
            p.v[k] += ctx->blockStart[k];
        else if (ctx->toolLengthAxes & (1u << k))
            p.v[k] -= ctx->toolLength[k];
    }
}

void fill_from_reference(const InterpreterContext* ctx, AxisPoint& p, const Point4* reference) {
    if (!reference) return;
    // The mask bit stays clear on a filled axis, so later code can still tell programmed axes from
    // filled ones.
    for (int k = 0; k < 4; ++k)
        if ((ctx->axisMask & (1u << k)) && !given(p, k)) p.v[k] = (*reference)[k];
}

void convert(InterpreterContext* ctx, AxisPoint& p, const Point4* reference, bool centre) {
    uint32_t kind = point_kind(p);
    // A point already marked POINT_MACHINE returns here, so converting it again changes nothing.
    if (kind != POINT_ABSOLUTE && kind != POINT_INCREMENTAL) return;
    if (!centre && (ctx->transformFlags & TRANSFORM_POLAR)) {
        interp_polar_apply(ctx, p);
        // Polar conversion turns incremental words into an absolute point, so the kind is read
        // again; with the old one the offsets would be left out.
        kind = point_kind(p);
    } else {
        metric_to_inch(ctx, p, -1);
    }
    if (kind == POINT_ABSOLUTE) add_offsets(ctx, p);
    if (ctx->transformFlags & TRANSFORM_SCALING) interp_scale_point(ctx, p);
    // End points and arc centres have separate references, since each fills a missing axis from
    // the last point of its own sort.
    if (ctx->transformFlags & TRANSFORM_ROTATION)
        interp_rotate_point(ctx, p, centre ? ctx->rotation.centreReference : ctx->rotation.endReference);
    finish(ctx, p, kind);
    fill_from_reference(ctx, p, reference);
    point_set_kind(p, POINT_MACHINE);
}

}  // namespace

void interp_program_to_machine(InterpreterContext* ctx, AxisPoint& point, const Point4* reference) {
    convert(ctx, point, reference, false);
}

void interp_centre_to_machine(InterpreterContext* ctx, AxisPoint& point, const Point4* reference) {
    convert(ctx, point, reference, true);
}

void interp_preview_program_to_machine(InterpreterContext* ctx, AxisPoint& point, const Point4* reference) {
    // Polar and rotation conversions remember the last point; a preview must
    // not advance them, or the block's own conversion adds its words twice.
    const PolarState polar = ctx->polar;
    const RotationState rotation = ctx->rotation;
    convert(ctx, point, reference, false);
    ctx->polar = polar;
    ctx->rotation = rotation;
}

// --- polar -------------------------------------------------------------------------

void interp_polar_on(InterpreterContext* ctx, int32_t plane) {
    PolarState& s = ctx->polar;
    // Switching polar on again drops the remembered radius, angle, pole and last point.
    s = PolarState{};
    s.plane = plane;
    s.radiusAxis = plane_first_axis(plane);
    s.angleAxis = plane_second_axis(plane);
    ctx->transformFlags |= TRANSFORM_POLAR;
}

void interp_polar_off(InterpreterContext* ctx) { ctx->transformFlags &= ~TRANSFORM_POLAR; }

// On entry the radius axis holds a radius and the angle axis an angle in degrees; on return both
// hold coordinates. A word left out keeps its last value. For incremental words, radius 2 and
// angle 0 from (1, 0) give (3, 0) with the pole at (1, 0); a following angle of 90 alone swings
// about that pole to (1, 2).
void interp_polar_apply(InterpreterContext* ctx, AxisPoint& p) {
    PolarState& s = ctx->polar;
    const int r = s.radiusAxis, a = s.angleAxis;
    metric_to_inch(ctx, p, a);
    const bool radiusGiven = given(p, r), angleGiven = given(p, a);
    if (!radiusGiven && !angleGiven) return;
    const bool incremental = point_kind(p) == POINT_INCREMENTAL;
    if (radiusGiven) s.radius = p.v[r];
    if (angleGiven) s.angle = p.v[a] * kRadiansPerDegree + (incremental ? s.angle : 0.0);
    double x = s.radius * std::cos(s.angle);
    double y = s.radius * std::sin(s.angle);
    if (radiusGiven) {
        if (incremental) {
            x += s.last[0];
            y += s.last[1];
        }
        // The pole has to be taken before last is overwritten below.
        s.pole[0] = s.last[0];
        s.pole[1] = s.last[1];
    } else {
        x += s.pole[0];
        y += s.pole[1];
    }
    p.v[r] = x;
    p.v[a] = y;
    p.mask |= static_cast<uint8_t>((1u << r) | (1u << a));
    point_set_kind(p, POINT_ABSOLUTE);
    // Stored before convert adds the offsets, so last and pole are in program coordinates.
    s.last[0] = x;
    s.last[1] = y;
}

// --- scaling ------------------------------------------------------------------------

int32_t interp_set_scaling(InterpreterContext* ctx, const Point4& centre, const double factors[4]) {
    const int count = std::min(ctx->axisCount, 4);
    // All factors are checked before any state changes, so a refused call leaves the old scaling
    // in force. The negated comparison also refuses a NaN.
    for (int k = 0; k < count; ++k)
        if (!(std::fabs(factors[k]) >= 0.0001)) return IERR_SCALE_TOO_SMALL;
    ScalingState& s = ctx->scaling;
    s.scaledMask = s.shiftedMask = s.mirroredMask = s.planeMask = 0;
    for (int k = 0; k < count; ++k) {
        const uint8_t bit = static_cast<uint8_t>(1u << k);
        s.factors[k] = factors[k];
        s.shifts[k] = 0.0;
        if (std::fabs(centre[k]) > geo_tolerance()) {
            // The shift keeps the centre in place: centre 2 and factor 3 give 2 * (1 - 3) = -4,
            // and the point 2 maps to 6 - 4 = 2.
            s.shifts[k] = centre[k] * (1.0 - factors[k]);
            s.shiftedMask |= bit;
        } else if (factors[k] == 1.0) {
            continue;
        }
        s.scaledMask |= bit;
        if (factors[k] < 0.0) s.mirroredMask |= bit;
    }
    // planeMask holds two sets of bits: 0 to 2 mark planes whose two factors differ in size, 4 to
    // 6 mark mirrored planes. One negative factor reverses the sense of an arc in the plane; two
    // amount to a half turn and keep it, hence the odd count.
    for (int plane = 0; plane < 3; ++plane) {
        const int i = plane_first_axis(plane), j = plane_second_axis(plane);
        if (std::fabs(std::fabs(s.factors[i]) - std::fabs(s.factors[j])) > geo_tolerance())
            s.planeMask |= static_cast<uint8_t>(1u << plane);
        const int mirrored = ((s.mirroredMask >> i) & 1) + ((s.mirroredMask >> j) & 1);
        if (mirrored % 2) s.planeMask |= static_cast<uint8_t>(1u << (4 + plane));
    }
    // When every factor is 1 and no centre is set, scaling is switched off and points skip the
    // step.
    if (s.scaledMask)
        ctx->transformFlags |= TRANSFORM_SCALING;
    else
        ctx->transformFlags &= ~TRANSFORM_SCALING;
    return 0;
}

void interp_scaling_off(InterpreterContext* ctx) { ctx->transformFlags &= ~TRANSFORM_SCALING; }

void interp_scale_point(InterpreterContext* ctx, AxisPoint& p) {
    const ScalingState& s = ctx->scaling;
    const bool absolute = point_kind(p) == POINT_ABSOLUTE;
    for (int k = 0; k < 4; ++k) {
        if (!given(p, k) || !(s.scaledMask & (1u << k))) continue;
        p.v[k] *= s.factors[k];
        // The shift belongs to positions. In a distance between two points it cancels out, so
        // incremental values get the factor alone.
        if (absolute && (s.shiftedMask & (1u << k))) p.v[k] += s.shifts[k];
    }
}

uint8_t interp_scaled_axes(const InterpreterContext* ctx) {
    return (ctx->transformFlags & TRANSFORM_SCALING) ? ctx->scaling.scaledMask : 0;
}

// Returns the stored factor even while scaling is off, so callers test the flag first, as
// interp_cycle_take_bottom does.
double interp_scale_factor(const InterpreterContext* ctx, int axis) {
    return axis >= 0 && axis < 4 ? ctx->scaling.factors[axis] : 1.0;
}

bool interp_plane_nonuniform(const InterpreterContext* ctx, int32_t plane) {
    return (ctx->transformFlags & TRANSFORM_SCALING) && plane >= 0 && plane < 3 &&
           (ctx->scaling.planeMask & (1u << plane));
}

bool interp_plane_mirrored(const InterpreterContext* ctx, int32_t plane) {
    return (ctx->transformFlags & TRANSFORM_SCALING) && plane >= 0 && plane < 3 &&
           (ctx->scaling.planeMask & (1u << (4 + plane)));
}

int32_t interp_scaling(InterpreterContext* ctx, BlockList* out) {
    ParseContext* parse = ctx->parse;
    if (parse->groups[11] == 0) {
        interp_scaling_off(ctx);
        return 0;
    }
    AxisPoint centre{};
    parse_get_end_point(parse, centre);
    // Axes without a word take the block start, so scaling without a programmed centre works about
    // the current position.
    interp_program_to_machine(ctx, centre, &ctx->blockStart);
    double factors[4];
    // A P word sets all four factors alike; otherwise each axis takes its own centre word or its
    // default.
    const bool uniform = parse_has_address(parse, letter_index('P'));
    for (int k = 0; k < 4; ++k) {
        if (uniform)
            factors[k] = parse_address(parse, letter_index('P'));
        else if (parse->centreMask & (1u << k))
            factors[k] = parse->centre[k];
        else
            factors[k] = ctx->scaling.defaults[k];
    }
    parse->centreMask = 0;  // the centre words were the factors
    // This is just a warning: the negative factor is still applied below.
    if (factors[2] < 0.0) {
        CommandBlock* warning = block_new_message(true, true, "Negative Z Scale Factor Commanded", 1);
        if (!warning) return IERR_OUT_OF_MEMORY;
        blist_push_back(out, warning);
    }
    return interp_set_scaling(ctx, centre.v, factors);
}

// --- rotation ------------------------------------------------------------------------

void interp_set_rotation(InterpreterContext* ctx, const AxisPoint& centre, double degrees, int32_t plane) {
    RotationState& r = ctx->rotation;
    // Whole turns are dropped first, so 450 degrees becomes 90.
    const double angle = std::fmod(degrees, 360.0) * kRadiansPerDegree;
    uint8_t centreGiven = centre.mask;
    // Plane and reference points are captured when rotation goes from off to on, and all four
    // centre values are taken. While it is on, a new call changes the angle and the programmed
    // centre axes but keeps the plane.
    if (!(ctx->transformFlags & TRANSFORM_ROTATION)) {
        r.endReference = ctx->blockStart;
        r.centreReference = ctx->lastCentre;
        r.plane = plane;
        r.first = plane_first_axis(plane);
        r.second = plane_second_axis(plane);
        centreGiven = 0xF;
    }
    for (int k = 0; k < 4; ++k)
        if (centreGiven & (1u << k)) r.centre[k] = centre.v[k];
    r.angle = std::isfinite(angle) ? angle : 0.0;
    // An angle of about zero clears axes, which makes interp_rotate_point return early although
    // the flag stays set.
    if (std::fabs(r.angle) <= geo_tolerance()) {
        r.axes = 0;
    } else {
        r.axes = static_cast<uint8_t>((1u << r.first) | (1u << r.second));
        r.cosine = std::cos(r.angle);
        r.sine = std::sin(r.angle);
        // These terms keep the centre fixed. For 90 degrees about (1, 0), t1 is 1 and t2 is -1, so
        // (2, 0) turns into (0 + 1, 2 - 1) = (1, 1).
        r.t1 = (1.0 - r.cosine) * r.centre[r.first] + r.sine * r.centre[r.second];
        r.t2 = (1.0 - r.cosine) * r.centre[r.second] - r.sine * r.centre[r.first];
    }
    ctx->transformFlags |= TRANSFORM_ROTATION;
}

void interp_rotation_off(InterpreterContext* ctx) { ctx->transformFlags &= ~TRANSFORM_ROTATION; }

void interp_rotate_point(InterpreterContext* ctx, AxisPoint& p, Point4& reference) {
    const RotationState& r = ctx->rotation;
    const int i = r.first, j = r.second;
    if (!r.axes || (!given(p, i) && !given(p, j))) return;
    const bool incremental = point_kind(p) == POINT_INCREMENTAL;
    // The reference holds the point before rotation. An absolute point with one word takes the
    // other axis from it, because rotation needs both; an incremental one uses 0 there and adds
    // its distance to the reference.
    for (int k : {i, j}) {
        if (given(p, k))
            reference[k] = incremental ? reference[k] + p.v[k] : p.v[k];
        else
            p.v[k] = incremental ? 0.0 : reference[k];
    }
    const double x = p.v[i], y = p.v[j];
    p.v[i] = r.cosine * x - r.sine * y;
    p.v[j] = r.sine * x + r.cosine * y;
    if (!incremental) {
        p.v[i] += r.t1;
        p.v[j] += r.t2;
    }
    // One programmed word can move both axes, as (2, 0) to (1, 1) shows, so both must count as
    // given for finish and the callers.
    p.mask |= static_cast<uint8_t>((1u << i) | (1u << j));
}

int32_t interp_rotation(InterpreterContext* ctx, BlockList*) {
    ParseContext* parse = ctx->parse;
    if (parse->groups[16] == 0) {
        interp_rotation_off(ctx);
        return 0;
    }
    AxisPoint centre{};
    parse_get_end_point(parse, centre);
    interp_program_to_machine(ctx, centre, &ctx->blockStart);
    const int r = letter_index('R');
    double degrees = parse_has_address(parse, r) ? parse_take_address(parse, r) : ctx->rotation.defaultAngle;
    // In incremental mode the angle adds to the active one: 15 on top of 30 gives 45. The stored
    // angle is in radians and is converted back first.
    if (parse->groups[3] == 0 && (ctx->transformFlags & TRANSFORM_ROTATION))
        degrees += ctx->rotation.angle / kRadiansPerDegree;
    interp_set_rotation(ctx, centre, degrees, parse->groups[2]);
    return 0;
}

// --- work offsets and tool length ---------------------------------------------------------

bool interp_select_work_system(InterpreterContext* ctx, int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(ctx->workSystems.size())) return false;
    const int32_t old = ctx->currentSystem >= 0 && ctx->currentSystem < static_cast<int32_t>(ctx->workSystems.size())
                            ? ctx->currentSystem
                            : 0;
    // Swapping the difference keeps the G92 shift and tool length that are also in the total.
    // Going from offset 1 to 3, a total of 1.5 becomes 3.5.
    for (int k = 0; k < std::min(ctx->axisCount, 4); ++k)
        ctx->totalOffset[k] += ctx->workSystems[index][k] - ctx->workSystems[old][k];
    ctx->currentSystem = index;
    return true;
}

void interp_apply_g92(InterpreterContext* ctx, AxisPoint& point, const Point4& machinePosition) {
    for (int k = 0; k < 4; ++k) {
        if (!given(point, k)) continue;
        const double d = point.v[k] - machinePosition[k];
        ctx->totalOffset[k] -= d;
        ctx->g92Shift[k] -= d;
        // The point is overwritten with the accumulated shift, so the programmed values are gone
        // after the call. For value 0 at position 5, d is -5 and both sums grow by 5.
        point.v[k] = ctx->g92Shift[k];
    }
}

void interp_set_length_offset(InterpreterContext* ctx, int32_t mode, double value, uint8_t axisMask) {
    // Mode 0 cancels the length, mode 1 negates the value and any other mode uses it as given.
    const double v = mode == 0 ? 0.0 : (mode == 1 ? -value : value);
    for (int k = 0; k < 4; ++k) {
        if (!(axisMask & (1u << k))) continue;
        // The change alone is applied, so repeating a call has no further effect. Going from 0.5
        // to 0.75 lowers the total by 0.25, which needs the old length and must come before it is
        // replaced.
        ctx->totalOffset[k] -= v - ctx->toolLength[k];
        ctx->toolLength[k] = v;
    }
    ctx->toolLengthMode = mode;
}

const Point4& interp_work_offset(const InterpreterContext* ctx) { return ctx->totalOffset; }
const Point4& interp_g92_shift(const InterpreterContext* ctx) { return ctx->g92Shift; }
