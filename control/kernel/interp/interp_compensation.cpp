// First-set groups 8 (tool length offset) and 7 (cutter compensation).

#include <cmath>

#include "control/kernel/interp/coord_transforms.h"
#include "control/kernel/core/geometry.h"
#include "control/kernel/interp/interp_block_state.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/core/plane_tables.h"

namespace {

// Mode 0 with value 0 takes the length out first, so the block built next carries the total offset
// without it. The lathe path uses the same cancel.
int32_t length_cancel(InterpreterContext* ctx, BlockList* out) {
    interp_set_length_offset(ctx, 0, 0.0, ctx->toolLengthAxes);
    return interp_append(out, block_new_length_cancel(ctx->totalOffset));
}

// Register, value and block of G43 (1), G44 (2) and the tool table (3).
int32_t length_on(InterpreterContext* ctx, BlockList* out, int32_t mode) {
    int32_t reg = 0;
    if (mode == 3) {
        // The T word is only looked at, not taken, so it remains for a later step. Without T the
        // current tool counts.
        const int32_t tool = has(ctx, 'T') ? word_int(value_of(ctx, 'T')) : ctx->currentTool;
        if (tool < 0 || tool > ctx->toolCount) return IERR_INVALID_T;
        // The complement keeps tools apart from registers: tool 0 becomes -1 and tool 5 becomes
        // -6, while register numbers from an H word are passed on unchanged.
        // interp_length_register_value turns -6 back into tool 5.
        reg = ~tool;
    } else {
        // The register is remembered between blocks, so a later G43 or G44 without H uses the last
        // one. It is an error only when none was ever given since the last reset.
        if (has(ctx, 'H'))
            interp_set_length_register(ctx, word_int(take(ctx, 'H')));
        else if (!ctx->lengthRegisterGiven)
            return IERR_NEEDS_H;
        reg = ctx->lengthRegister;
        if (ctx->parse->groups[2] != PLANE_XY) {
            if (int32_t e = interp_append_warning(out, "G43/G44 not supported in G18 or G19. Z Axis will be offset."))
                return e;
        }
        // Going straight from the tool table to a register is refused while the current tool has a
        // length beyond the tolerance.
        if (ctx->toolLengthMode == 3 && std::fabs(interp_tool_length(ctx, ctx->currentTool)) > geo_tolerance())
            return IERR_TOOL_HEIGHTS_NOT_ZERO;
    }
    // With the ignore flag the value is zero, but mode and register are still recorded and the
    // block is still emitted.
    const double value = (ctx->flags & INTERP_IGNORE_TOOL_LENGTHS) ? 0.0 : interp_length_register_value(ctx, reg);
    interp_set_length_offset(ctx, mode, value, ctx->toolLengthAxes);
    // Only mode 1 gives the plus type; G44 and the tool table both give minus, and the mode passed
    // along tells them apart.
    const uint32_t type = mode == 1 ? CMD_LENGTH_COMP_PLUS : CMD_LENGTH_COMP_MINUS;
    return interp_append(out, block_new_length_comp(type, mode, reg, ctx->toolLengthAxes, ctx->totalOffset));
}

// The lathe's offsets of the T word's tool on every offset axis; none in a
// verify-only run.
int32_t tool_offsets_on(InterpreterContext* ctx, BlockList* out) {
    const int32_t tool = has(ctx, 'T') ? word_int(value_of(ctx, 'T')) : ctx->currentTool;
    if (tool < 0 || tool > ctx->toolCount) return IERR_INVALID_T;
    // A tool within toolCount may still lie past the end of the length table; it then counts as
    // having zero offsets.
    const bool none =
        (ctx->flags & INTERP_IGNORE_TOOL_LENGTHS) || tool >= static_cast<int32_t>(ctx->toolLengths.size());
    const Point4 entry = none ? Point4{} : ctx->toolLengths[static_cast<std::size_t>(tool)];
    for (int k = 0; k < 4; ++k) {
        if (!(ctx->toolLengthAxes & (1u << k))) continue;
        // Only the change against the offset already in force is applied. If 2.0 is active and the
        // new entry is 3.5, the total drops by 1.5, and choosing the same tool again changes
        // nothing.
        ctx->totalOffset[k] -= entry[k] - ctx->toolLength[k];
        ctx->toolLength[k] = entry[k];
    }
    ctx->toolLengthMode = 3;
    // The register is the tool's, as the mill's selection by tool gives it.
    return interp_append(out,
                         block_new_length_comp(CMD_LENGTH_COMP_MINUS, 3, ~tool, ctx->toolLengthAxes, ctx->totalOffset));
}

int32_t lathe_tool_offset_group(InterpreterContext* ctx, BlockList* out) {
    switch (ctx->parse->groups[8]) {
    case 0: return length_cancel(ctx, out);
    case 3: return tool_offsets_on(ctx, out);
    default: return IERR_UNKNOWN_CODE;  // the mill's offsets by H word have no lathe meaning
    }
}

uint8_t plane_mask(int32_t plane) { return static_cast<uint8_t>(plane_axis_mask(plane)); }

}  // namespace

int32_t interp_tool_length_group(InterpreterContext* ctx, BlockList* out) {
    if (ctx->vectorToolOffsets) return lathe_tool_offset_group(ctx, out);
    const int32_t mode = ctx->parse->groups[8];
    switch (mode) {
    case 0: return length_cancel(ctx, out);
    case 1:
    case 2:
    case 3: return length_on(ctx, out, mode);
    default: return IERR_UNKNOWN_CODE;
    }
}

// Ends compensation with the block's own move when it has an axis word in the plane, otherwise
// with a short move made up here. The axis words are only peeked at, so the motion step still
// finds them.
int32_t interp_comp_off(InterpreterContext* ctx, BlockList* out) {
    // Compensation that is already off has nothing to end.
    if (ctx->compState != COMP_LEFT && ctx->compState != COMP_RIGHT) return 0;
    // The plane is the one compensation started in, since the block may already have put another
    // plane into groups[2].
    const int32_t plane = ctx->compPlane;
    AxisPoint end = peek_end_point(ctx);
    const bool endInPlane = (end.mask & plane_mask(plane)) != 0;
    ctx->compState = COMP_OFF;
    if (endInPlane) {
        // The preview conversion is used because the motion step converts the same words again; a
        // normal conversion here would update the transforms' memories twice for one move.
        interp_preview_program_to_machine(ctx, end, &ctx->machinePosition);
        return interp_append(out, block_new_comp_end(&end, ctx->blockStart));
    }
    if (int32_t e = interp_append(out, block_new_comp_end(nullptr, ctx->blockStart))) return e;
    // An exit move of length 1 along the plane's first axis gives
    // compensation a direction to leave on.
    Point4 from = ctx->blockStart;
    // With a block start of 2.0 on that axis, the move runs from 3.0 back to 2.0, so it ends where
    // the block began and the machine position needs no change.
    from[plane_first_axis(plane)] += 1.0;
    AxisPoint to{ctx->blockStart, POINT_MACHINE, static_cast<uint8_t>(plane_mask(plane))};
    // The made-up move follows the modal motion code: rapid for code 0, otherwise a feed move at
    // the current feed.
    CommandBlock* move =
        ctx->parse->groups[1] != 0 ? block_new_feed_move(to, ctx->feed, from) : block_new_rapid(to, from);
    return interp_append(out, move);
}

// Decides between ending, changing the offset only, and starting or switching sides. D is taken
// first, so the register keeps its new value even when a later check refuses the block.
int32_t interp_cutter_comp_group(InterpreterContext* ctx, BlockList* out, BlockState& state) {
    const int32_t side = ctx->parse->groups[7];
    if (side != COMP_OFF && side != COMP_LEFT && side != COMP_RIGHT) return IERR_UNKNOWN_CODE;
    state.compDWord = has(ctx, 'D');
    if (state.compDWord) interp_set_comp_register(ctx, word_int(take(ctx, 'D')));
    const bool on = ctx->compState == COMP_LEFT || ctx->compState == COMP_RIGHT;
    // D0 together with a side code ends compensation that is on. When it is off, D0 passes this
    // test and compensation starts with register 0.
    if (side == COMP_OFF || (state.compDWord && ctx->compRegister == 0 && on)) return interp_comp_off(ctx, out);
    if (!ctx->compRegisterGiven) return IERR_COMP_NEEDS_D;

    const int32_t plane = ctx->parse->groups[2];
    const uint8_t inPlane = plane_mask(plane);
    const bool vectorWords = (ctx->parse->centreMask & inPlane) != 0;
    bool direction = vectorWords;
    // The same side again without a direction vector does not restart compensation; at most the
    // new register is announced.
    if (side == ctx->compState && !direction)
        return state.compDWord ? interp_append(out, block_new_comp_offset(ctx->compRegister)) : 0;
    // Reached only when the side changes or a vector was given; a running compensation cannot move
    // to another plane without being ended first.
    if (on && plane != ctx->compPlane) return IERR_PLANE_CHANGE_IN_COMP;
    // A starting vector needs a move in the plane. Without one the start still takes place, but
    // without a direction.
    if (!on && direction && !(ctx->parse->axisMask & inPlane)) {
        if (int32_t e = interp_append_warning(out, "Warning! Vector ignored - no move specified")) return e;
        direction = false;
    }
    AxisPoint vector{};
    if (direction) {
        parse_get_centre_point(ctx->parse, vector);
        // The centre words are converted to a machine position, and subtracting the block start
        // then leaves a displacement. Axes not given are filled from the same block start, so they
        // come out as zero.
        interp_centre_to_machine(ctx, vector, &ctx->blockStart);
        for (int k = 0; k < 4; ++k) vector.v[k] -= ctx->blockStart[k];
    }
    // Centre words in the plane were the direction, used or not, never an arc centre.
    if (vectorWords) ctx->parse->centreMask = 0;
    const uint32_t type = side == COMP_LEFT ? CMD_COMP_START_LEFT : CMD_COMP_START_RIGHT;
    if (int32_t e =
            interp_append(out, block_new_comp_start(type, direction ? &vector : nullptr, plane, ctx->compRegister)))
        return e;
    // State and plane are stored only after the start block was appended. interp_comp_off later
    // relies on this plane.
    ctx->compState = side;
    ctx->compPlane = plane;
    return 0;
}
