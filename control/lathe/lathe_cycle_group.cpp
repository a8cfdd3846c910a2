// The lathe's canned-cycle group in the block interpreter: the cycle's modal
// words and levels, and one CMD_CANNED_CYCLE per block that positions it.
#include "control/lathe/lathe_cycles.h"

#include "control/kernel/core/interp_errors.h"
#include "control/kernel/interp/canned_cycles.h"
#include "control/kernel/interp/coord_transforms.h"
#include "control/kernel/interp/interp_block_state.h"

namespace lathe {
namespace {

constexpr uint8_t kZBit = 0x1;  // the first axis, the spindle axis
constexpr uint8_t kXBit = 0x2;

// The codes accepted here that are neither drilling nor arc roughing are the turning ones, whose R
// is a taper.
bool lathe_code(int32_t code) {
    switch (code) {
    case LATHE_DRILL:
    case LATHE_PECK:
    case LATHE_DRILL_FEED_OUT:
    case LATHE_ARC_CCW:
    case LATHE_ARC_CW:
    case LATHE_TURN:
    case LATHE_FACE:
    case LATHE_THREAD: return true;
    default: return false;
    }
}

bool drilling(int32_t code) { return code == LATHE_DRILL || code == LATHE_PECK || code == LATHE_DRILL_FEED_OUT; }
bool arc_roughing(int32_t code) { return code == LATHE_ARC_CCW || code == LATHE_ARC_CW; }

// Drilling reads R as the R level on Z, measured like a program Z from the
// initial level; the turning codes read it as a taper amount.
void take_r(InterpreterContext* ctx, int32_t code) {
    // The word is taken once and used in two forms: converted to inches for rAmount, and as
    // programmed for the R level. CYCLE_R_SET is what later tells lathe_pass_setup that rAmount is
    // a taper.
    const double word = take(ctx, 'R');
    ctx->cycle.rAmount = to_inch(ctx, word);
    if (drilling(code))
        interp_cycle_set_r_level(ctx, word, kLatheCycleAxis);
    else
        ctx->cycle.words |= CYCLE_R_SET;
}

// The centre of an arc-roughing block (K along Z, I along X), kept as the
// last programmed centre.
int32_t read_arc_centre(InterpreterContext* ctx, Point4& centre) {
    // Refused when either axis of the arc's plane is scaled.
    if ((ctx->transformFlags & TRANSFORM_SCALING) && (interp_scaled_axes(ctx) & (kZBit | kXBit)))
        return IERR_SCALE_TOO_SMALL;
    if (ctx->parse->groups[2] != 0) return IERR_CYCLE_NEEDS_Z;
    if (ctx->parse->centreMask & 0x4) return IERR_J_NOT_VALID;
    AxisPoint words{};
    parse_get_centre_point(ctx->parse, words);
    // An incremental centre is measured from the machine position, an absolute one is completed
    // from the last centre. The conversion works in place, so words.v holds machine coordinates
    // afterwards.
    const bool incremental = point_kind(words) == POINT_INCREMENTAL;
    interp_centre_to_machine(ctx, words, incremental ? &ctx->machinePosition : &ctx->lastCentre);
    ctx->lastCentre = words.v;
    centre = words.v;
    return 0;
}

// The Z word is a depth and not a position, so it is masked out of both points and end.v[0] comes
// from the modal bottom. That lets a block with only X repeat the cycle at the old depth. Drilling
// first positions over the hole, while the turning codes start from where the block began.
int32_t append_cycle(InterpreterContext* ctx, BlockList* out, int32_t code, const AxisPoint& given, int32_t repeat) {
    AxisPoint program = given;
    program.mask &= static_cast<uint8_t>(~kZBit);
    AxisPoint end = given;
    Point4 centre{};
    if (drilling(code)) {
        if (int32_t e = interp_cycle_position_over_hole(ctx, program, out)) return e;
        end = program;
        interp_program_to_machine(ctx, end, &ctx->machinePosition);
    } else {
        interp_program_to_machine(ctx, end, &ctx->machinePosition);
        if (arc_roughing(code))
            if (int32_t e = read_arc_centre(ctx, centre)) return e;
    }
    // With L0 the position and centre have been worked out but no cycle is added.
    if (repeat <= 0) return 0;
    end.mask &= static_cast<uint8_t>(~kZBit);
    end.v[0] = ctx->cycle.bottom;
    const bool returnInitial = ctx->parse->groups[10] == 0;
    CommandBlock* cycle = block_new_canned_cycle(code, returnInitial, program, ctx->blockStart, repeat, ctx->feed);
    if (cycle) {
        cycle->cycle.end = end;
        cycle->cycle.centre = centre;
    }
    return interp_append(out, cycle);
}

// P, Q, R and Z are modal and are stored before anything is added. L is not, and falls back to 1
// in each block.
int32_t cycle_block(InterpreterContext* ctx, BlockList* out, int32_t code) {
    if (has(ctx, 'P')) interp_set_cycle_dwell(ctx, take(ctx, 'P'));
    const int32_t repeat = has(ctx, 'L') ? word_int(take(ctx, 'L')) : 1;
    if (has(ctx, 'Q')) interp_set_cycle_peck(ctx, to_inch(ctx, take(ctx, 'Q')));
    // Must be read before `kind` is set below. The initial level is fixed on this first block,
    // ahead of R, because the R level is measured from it.
    const bool first = ctx->cycle.kind == 0;
    if (first) interp_set_cycle_initial(ctx, ctx->blockStart[0]);
    ctx->cycle.kind = code;
    if (has(ctx, 'R'))
        take_r(ctx, code);
    else if (first && drilling(code))
        return IERR_CYCLE_NEEDS_R;

    AxisPoint end{};
    parse_get_end_point(ctx->parse, end);
    // Only the block that starts the cycle must give Z; later ones may rely on the stored bottom.
    if (end.mask & kZBit)
        interp_cycle_take_bottom(ctx, end, kLatheCycleAxis, drilling(code));
    else if (first)
        return IERR_CYCLE_NEEDS_Z;
    // A block without axis words changes the modal values only.
    if (!end.mask) return 0;
    return append_cycle(ctx, out, code, end, repeat);
}

}  // namespace

// A motion word without a cycle word in the same block ends the cycle in force. Otherwise the code
// in group 9 decides: 0 cancels a running cycle if it was given here, and a code outside
// lathe_code is an error.
int32_t lathe_canned_cycle_group(InterpreterContext* ctx, BlockList* out) {
    ParseContext* parse = ctx->parse;
    const bool cycleWord = parse_has_group(parse, 9);
    if (parse_has_group(parse, 1) && !cycleWord) {
        interp_cycle_cancel(ctx);
        return 0;
    }
    const int32_t code = parse->groups[9];
    if (code == 0) {
        if (cycleWord && ctx->cycle.kind != 0) interp_cycle_cancel(ctx);
        return 0;
    }
    if (!lathe_code(code)) return IERR_UNKNOWN_CODE;
    return cycle_block(ctx, out, code);
}

}  // namespace lathe
