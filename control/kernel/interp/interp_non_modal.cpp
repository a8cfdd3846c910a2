// First-set group 0: the codes that act in their own block only.

#include <climits>
#include <cmath>
#include <cstdlib>

#include "control/kernel/interp/coord_transforms.h"
#include "control/kernel/core/geometry.h"
#include "control/kernel/interp/interp_block_state.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/core/plane_tables.h"

namespace {

// Carries out the block's group 0 code, which interp_non_modal picks from the parse context and
// passes to a handler. Handlers that move or set positions convert the words, append commands and
// keep the stored position in step. The reference, machine-move and set-position handlers work
// between comp_suspend and comp_resume, so a successful path after the suspend has to end in the
// resume. Codes 13 to 16 append nothing: they leave the code in state.offsetAdjust, and
// interp_motion turns it into a distance through offset_adjust_value, so this step must come
// before the block's motion step.
enum NonModal : int32_t {
    NM_DWELL = 0,
    NM_SET_DATA = 3,
    NM_STORED_REFERENCE = 7,
    NM_REFERENCE_RETURN = 8,
    NM_RETURN_THROUGH = 9,
    NM_SKIP = 11,
    NM_CORNER = 12,
    NM_OFFSET_ADJUST_FIRST = 13,
    NM_OFFSET_ADJUST_LAST = 16,
    NM_MACHINE_MOVE = 18,
    NM_SET_POSITION = 20,
    NM_WAIT_INPUT_OFF = 21,
    NM_WAIT_INPUT_ON = 22,
    NM_DIGITIZE = 24,
    NM_SPINDLE_HOME = 25,
    NM_SPINDLE_ORIENT = 26,
    NM_SET_POSITION_2 = 27,
};

// The cancelling state counts as off, so skip and offset codes are accepted in it while a corner
// code is refused.
bool comp_on(const InterpreterContext* ctx) { return ctx->compState == COMP_LEFT || ctx->compState == COMP_RIGHT; }

// The block's axis words in machine coordinates, axes not given at the machine position.
AxisPoint converted_end(InterpreterContext* ctx) {
    AxisPoint end{};
    parse_get_end_point(ctx->parse, end);
    interp_program_to_machine(ctx, end, &ctx->machinePosition);
    return end;
}

int32_t dwell(InterpreterContext* ctx, BlockList* out) {
    // Without F the dwell is still appended, with a time of zero.
    const double seconds = has(ctx, 'F') ? take(ctx, 'F') : 0.0;
    return interp_append(out, block_new_dwell(seconds));
}

int32_t set_data(InterpreterContext* ctx, BlockList* out) {
    if (!has(ctx, 'L')) return IERR_SET_DATA_NEEDS_L;
    SetParameterData d{};
    d.l = word_int(take(ctx, 'L'));
    // Presence is recorded apart from the value, because a missing P and P0 both end up as 0 in
    // d.p.
    d.hGiven = has(ctx, 'H');
    d.pGiven = has(ctx, 'P');
    d.rGiven = has(ctx, 'R');
    d.h = d.hGiven ? word_int(take(ctx, 'H')) : 0;
    d.p = d.pGiven ? word_int(take(ctx, 'P')) : 0;
    d.r = d.rGiven ? take(ctx, 'R') : 0.0;
    return interp_append(out, block_new_set_data(d));
}

int32_t reference_return(InterpreterContext* ctx, BlockList* out, int32_t code) {
    const bool plain = code == NM_REFERENCE_RETURN;
    // Code 7 relies on a reference made earlier; code 8 sets the flag itself further down.
    if (!plain && !(ctx->flags & INTERP_REFERENCE_SET)) return IERR_REFERENCE_NOT_SET;
    bool cancelled = false;
    if (int32_t e = comp_suspend(ctx, out, nullptr, cancelled)) return e;
    const AxisPoint end = converted_end(ctx);
    interp_set_machine_position_masked(ctx, end);
    // The passed point is merged axis by axis, so axes from earlier blocks stay stored. Code 9
    // later reads this same point.
    interp_merge_intermediate(ctx, end);
    // Code 8 passes 0 whatever L says; code 7 takes L, or the stored tolerance when L is absent.
    const double index = plain ? 0.0 : (has(ctx, 'L') ? take(ctx, 'L') : ctx->referenceTolerance);
    // Without a C word every configured axis goes home; the axis words only give the point passed on the way.
    const uint8_t axes = has(ctx, 'C') ? static_cast<uint8_t>(word_int(take(ctx, 'C'))) : ctx->axisMask;
    const bool q = has(ctx, 'Q');
    // Only the presence of Q matters, so the value is discarded.
    if (q) take(ctx, 'Q');
    CommandBlock* b = block_new_reference_return(plain ? 1 : 0, ctx->intermediate, ctx->blockStart, axes, index, q);
    if (int32_t e = interp_append(out, b)) return e;
    // Set once the command is in the list, so a failed append does not unlock code 7 or machine
    // moves.
    if (plain) ctx->flags |= INTERP_REFERENCE_SET;
    return comp_resume(ctx, out, cancelled);
}

int32_t return_through_intermediate(InterpreterContext* ctx, BlockList* out) {
    bool cancelled = false;
    if (int32_t e = comp_suspend(ctx, out, nullptr, cancelled)) return e;
    const AxisPoint end = converted_end(ctx);
    // Only axes named in this block and also present in the stored point go by way of it. With X
    // and Y given and X and Z stored, the mask is 1: X goes to its stored value first, then X and
    // Y go to the end.
    const uint8_t shared = end.mask & ctx->intermediate.mask;
    if (shared) {
        AxisPoint via{ctx->intermediate.v, POINT_MACHINE, shared};
        // Axes outside the shared set are held at the block start, so the first rapid does not
        // move them.
        for (int k = 0; k < 4; ++k)
            if (!(shared & (1u << k))) via.v[k] = ctx->blockStart[k];
        if (int32_t e = interp_append(out, block_new_rapid(via, ctx->blockStart))) return e;
        // The second rapid must begin where the first one ended, so the block start advances on
        // the shared axes.
        for (int k = 0; k < 4; ++k)
            if (shared & (1u << k)) ctx->blockStart[k] = ctx->intermediate.v[k];
    }
    if (int32_t e = interp_append(out, block_new_rapid(end, ctx->blockStart))) return e;
    interp_set_machine_position_masked(ctx, end);
    return comp_resume(ctx, out, cancelled);
}

int32_t skip_move(InterpreterContext* ctx, BlockList* out) {
    if (comp_on(ctx)) return IERR_SKIP_IN_COMP;
    int32_t input = 0, level = 1;
    input_from_h(ctx, input, level);
    const bool jump = has(ctx, 'P');
    const int32_t line = jump ? word_int(take(ctx, 'P')) : 0;
    const AxisPoint end = converted_end(ctx);
    CommandBlock* b = block_new_skip_move(end, ctx->blockStart, ctx->feed, input, level, jump, line);
    if (int32_t e = interp_append(out, b)) return e;
    interp_set_machine_position_masked(ctx, end);
    return 0;
}

int32_t corner(InterpreterContext* ctx, BlockList* out) {
    if (!comp_on(ctx)) return IERR_CORNER_WITHOUT_COMP;
    AxisPoint direction{};
    // Axis words win over centre words when a block has both.
    if (ctx->parse->axisMask) {
        direction = converted_end(ctx);
    } else if (ctx->parse->centreMask) {
        parse_get_centre_point(ctx->parse, direction);
        interp_centre_to_machine(ctx, direction, &ctx->blockStart);
    } else {
        return IERR_CORNER_NEEDS_VECTOR;
    }
    const int32_t plane = ctx->parse->groups[2];
    // Turns the point into a vector from the block start, for the plane axes alone. In the XY
    // plane, a start of (1,2) and a target of (3,2) give (2,0).
    for (int k : {plane_first_axis(plane), plane_second_axis(plane)}) direction.v[k] -= ctx->blockStart[k];
    return interp_append(out, block_new_corner(direction, ctx->arcResolution, ctx->feed, ctx->modeFlag ? 0 : 1));
}

int32_t offset_adjust(InterpreterContext* ctx, BlockState& state, int32_t code) {
    if (comp_on(ctx)) return IERR_OFFSET_ADJUST_IN_COMP;
    // A new D becomes the stored register and stays so for later blocks; without D, a register
    // already marked as given is enough.
    if (has(ctx, 'D'))
        interp_set_comp_register(ctx, word_int(take(ctx, 'D')));
    else if (!ctx->compRegisterGiven)
        return IERR_COMP_NEEDS_D;
    state.offsetAdjust = code;
    return 0;
}

int32_t machine_move(InterpreterContext* ctx, BlockList* out) {
    if (!(ctx->flags & INTERP_REFERENCE_SET)) return IERR_REFERENCE_NOT_SET;
    AxisPoint end{};
    parse_get_end_point(ctx->parse, end);
    // This return comes before comp_suspend, so a dropped move leaves compensation undisturbed.
    if (point_kind(end) == POINT_INCREMENTAL) return 0;  // no incremental machine moves: the words are dropped
    bool cancelled = false;
    if (int32_t e = comp_suspend(ctx, out, "Warning! Cutter Comp should be cancelled before G53", cancelled)) return e;
    // These words already are machine coordinates, so they bypass interp_program_to_machine and
    // its offsets and only need their unit changed: X50.8 in metric becomes 2 inches. Axes not
    // given copy the stored position, which is in inches already and must not be divided.
    for (int k = 0; k < 4; ++k) {
        if (!(end.mask & (1u << k)))
            end.v[k] = ctx->machinePosition[k];
        else if (ctx->metric)
            end.v[k] /= 25.4;
    }
    point_set_kind(end, POINT_MACHINE);
    if (int32_t e = interp_append(out, block_new_machine_move(end, ctx->blockStart))) return e;
    interp_set_machine_position_masked(ctx, end);
    return comp_resume(ctx, out, cancelled);
}

int32_t set_position(InterpreterContext* ctx, BlockList* out, int32_t code) {
    bool cancelled = false;
    if (int32_t e = comp_suspend(ctx, out, nullptr, cancelled)) return e;
    AxisPoint point{};
    parse_get_end_point(ctx->parse, point);
    // The words name the coordinates that the present position is to have, so they are read as
    // absolute even in incremental mode. Nothing travels, and the machine position is left alone.
    point_set_kind(point, POINT_ABSOLUTE);
    interp_program_to_machine(ctx, point, nullptr);
    interp_apply_g92(ctx, point, ctx->machinePosition);
    point_set_kind(point, POINT_ABSOLUTE);
    // totalOffset is read after interp_apply_g92 has run, so the command carries the offset in
    // force from then on.
    CommandBlock* b = block_new_set_position(point, ctx->machinePosition, ctx->totalOffset, code == NM_SET_POSITION_2);
    if (int32_t e = interp_append(out, b)) return e;
    return comp_resume(ctx, out, cancelled);
}

int32_t wait_input(InterpreterContext* ctx, BlockList* out, int32_t code) {
    int32_t input = 0, level = 1;
    input_from_h(ctx, input, level);
    // The level from H is ignored because the code itself says on or off: H3 and H-3 both name
    // input 2.
    return interp_append(out, block_new_int(code == NM_WAIT_INPUT_ON ? CMD_WAIT_INPUT_ON : CMD_WAIT_INPUT_OFF, input));
}

int32_t digitize(InterpreterContext* ctx, BlockList* out) {
    if (!(ctx->parse->axisMask & 0x4)) return IERR_DIGITIZE_NEEDS_Z;
    const AxisPoint end = converted_end(ctx);
    // The approach is split in two: first the other axes travel with Z held, then Z alone goes to
    // its target.
    AxisPoint over = end;
    over.v[2] = ctx->machinePosition[2];
    over.mask = static_cast<uint8_t>(end.mask & ~0x4u);
    if (int32_t e = interp_append(out, block_new_feed_move(over, ctx->feed, ctx->blockStart))) return e;
    interp_set_machine_position_masked(ctx, over);
    // Built from the position just stored, so the other axes are already at their end values.
    AxisPoint down{ctx->machinePosition, POINT_MACHINE, 0x4};
    down.v[2] = end.v[2];
    CommandBlock* aux = block_new_aux_move(down, ctx->machinePosition, ctx->feed);
    // The null test must come first because the flag is written into the block. A Q other than 1
    // is taken but has no effect.
    if (aux && has(ctx, 'Q') && std::fabs(take(ctx, 'Q') - 1.0) <= geo_tolerance()) aux->line.flags |= 1;
    if (int32_t e = interp_append(out, aux)) return e;
    interp_set_machine_position_masked(ctx, down);
    return 0;
}

int32_t spindle_orient(InterpreterContext* ctx, BlockList* out) {
    double angle = has(ctx, 'C') ? take(ctx, 'C') : 0.0;
    if (ctx->parse->groups[3] == 0) angle += ctx->spindleAngle;
    const double speed = has(ctx, 'F') ? take(ctx, 'F') : 60.0;
    if (int32_t e = interp_append(out, block_new_spindle_orient(angle, speed, ctx->machinePosition))) return e;
    // Stored after the append, so a failed command leaves the previous angle in place.
    ctx->spindleAngle = angle;
    return 0;
}

}  // namespace

void input_from_h(InterpreterContext* ctx, int32_t& input, int32_t& level) {
    input = ctx->defaultSkipInput;
    level = 1;
    if (!has(ctx, 'H')) return;
    const int32_t h = word_int(take(ctx, 'H'));
    level = h > 0 ? 1 : 0;
    // H is 1-based and its sign is the level: H5 gives input 4 at level 1, H-5 gives input 4 at
    // level 0. The smallest integer has no positive counterpart, so std::abs would overflow on it;
    // it becomes a very large index instead.
    input = h == INT32_MIN ? INT32_MAX : std::abs(h) - 1;
}

double offset_adjust_value(InterpreterContext* ctx, int32_t code) {
    double value = interp_get_offset_register(ctx, ctx->compRegister);
    // With 0.25 in the register, codes 13 to 16 give 0.25, -0.25, 0.5 and -0.5. The callers add
    // the result along the direction of travel or to the radius.
    if (code == 15 || code == 16) value *= 2.0;
    if (code == 14 || code == 16) value = -value;
    return value;
}

int32_t interp_non_modal(InterpreterContext* ctx, BlockList* out, BlockState& state) {
    const int32_t code = ctx->parse->groups[0];
    switch (code) {
    case NM_DWELL: return dwell(ctx, out);
    case NM_SET_DATA: return set_data(ctx, out);
    case NM_STORED_REFERENCE:
    case NM_REFERENCE_RETURN: return reference_return(ctx, out, code);
    case NM_RETURN_THROUGH: return return_through_intermediate(ctx, out);
    case NM_SKIP: return skip_move(ctx, out);
    case NM_CORNER: return corner(ctx, out);
    case NM_MACHINE_MOVE: return machine_move(ctx, out);
    case NM_SET_POSITION:
    case NM_SET_POSITION_2: return set_position(ctx, out, code);
    case NM_WAIT_INPUT_OFF:
    case NM_WAIT_INPUT_ON: return wait_input(ctx, out, code);
    case NM_DIGITIZE: return digitize(ctx, out);
    case NM_SPINDLE_HOME:
        // Homing defines the zero angle, so the stored angle restarts from 0.
        ctx->spindleHomed = true;
        ctx->spindleAngle = 0.0;
        return interp_append(out, block_alloc(CMD_SPINDLE_HOME));
    case NM_SPINDLE_ORIENT: return spindle_orient(ctx, out);
    default:
        if (code >= NM_OFFSET_ADJUST_FIRST && code <= NM_OFFSET_ADJUST_LAST) return offset_adjust(ctx, state, code);
        return IERR_UNKNOWN_CODE;
    }
}
