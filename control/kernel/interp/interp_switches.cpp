// Second-set groups 1 and 2 (switch on, switch off) and 0 (program control).

#include <cmath>

#include "control/kernel/core/geometry.h"
#include "control/kernel/interp/interp_block_state.h"
#include "control/kernel/core/interp_errors.h"

namespace {

// Carries out a block's switch-on, switch-off and program-control words. Each entry point returns
// 0 at once when its group is absent; otherwise it clears the group's mark and then reads the
// value, which is still in groups2. Switch values lead to the aux command, the spindle or a
// numbered output, and the context keeps the resulting spindle direction or output state. Control
// values are only queued as commands; no jump or call happens here.
constexpr int32_t kSpindleOnFirst = 10;  // 10 and 11: spindle on in direction 1 or 2
constexpr int32_t kHighestOutput = 511;

// The output a switch value names: 1 means output H (1-based; without H the
// default base), any other n output n - 2. -1 for no valid output.
int32_t output_of(InterpreterContext* ctx, int32_t value) {
    // The wide type keeps the subtractions from overflowing for extreme values. H3 gives output 2,
    // a plain value of 5 gives output 3, and H0 gives -1, which the range test turns into the
    // invalid result.
    long long output = 0;
    if (value == 1)
        output = has(ctx, 'H') ? static_cast<long long>(word_int(take(ctx, 'H'))) - 1 : ctx->defaultOutputBase - 1;
    else
        output = static_cast<long long>(value) - 2;
    return output >= 0 && output <= kHighestOutput ? static_cast<int32_t>(output) : -1;
}

int32_t switch_output(InterpreterContext* ctx, BlockList* out, int32_t value, bool on) {
    const int32_t output = output_of(ctx, value);
    if (output < 0) return IERR_UNKNOWN_CODE;
    if (int32_t e = interp_append(out, block_new_output(on, output))) return e;
    // Recorded after the append, so the mirror does not show a switch that never reached the list.
    interp_set_mfunction(ctx, output, on);
    return 0;
}

}  // namespace

int32_t interp_switch_on(InterpreterContext* ctx, BlockList* out) {
    if (!parse_has_group2(ctx->parse, 1)) return 0;
    parse_clear_group2(ctx->parse, 1);
    const int32_t value = ctx->parse->groups2[1];
    if (value == 0) return interp_append(out, block_new_aux(true));
    if (value == kSpindleOnFirst || value == kSpindleOnFirst + 1) {
        // Maps 10 to direction 1 and 11 to direction 2.
        ctx->spindleDirection = value - kSpindleOnFirst + 1;
        return interp_append(out, block_new_spindle(ctx->spindleDirection));
    }
    return switch_output(ctx, out, value, true);
}

int32_t interp_switch_off(InterpreterContext* ctx, BlockList* out) {
    if (!parse_has_group2(ctx->parse, 2)) return 0;
    parse_clear_group2(ctx->parse, 2);
    const int32_t value = ctx->parse->groups2[2];
    if (value == 0) return interp_append(out, block_new_aux(false));
    // One value stops the spindle whichever way it was turning; direction 0 means stopped.
    if (value == kSpindleOnFirst) {
        ctx->spindleDirection = 0;
        return interp_append(out, block_new_spindle(0));
    }
    return switch_output(ctx, out, value, false);
}

int32_t interp_program_control(InterpreterContext* ctx, BlockList* out) {
    if (!parse_has_group2(ctx->parse, 0)) return 0;
    parse_clear_group2(ctx->parse, 0);
    switch (ctx->parse->groups2[0]) {
    case 0: return interp_append(out, block_alloc(CMD_END));
    case 1: {
        // A missing Q and any Q other than 1 both give a pause with argument 0.
        const bool q1 = has(ctx, 'Q') && std::fabs(take(ctx, 'Q') - 1.0) <= geo_tolerance();
        return interp_append(out, block_new_int(CMD_PAUSE, q1 ? 1 : 0));
    }
    case 2: {
        if (!has(ctx, 'P')) return IERR_NO_SUBPROGRAM;
        const int32_t program = word_int(take(ctx, 'P'));
        // Without L the sub-program runs once; the current line goes along to identify the calling
        // block.
        const int32_t repeat = has(ctx, 'L') ? word_int(take(ctx, 'L')) : 1;
        return interp_append(out, block_new_sub_call(ctx->currentLine, program, repeat));
    }
    case 3: {
        if (!has(ctx, 'P')) return interp_append(out, block_alloc(CMD_SUB_RETURN));
        const int32_t label = word_int(take(ctx, 'P'));
        // H has to be tested here, because input_from_h would fill in the default input and make a
        // plain jump conditional.
        if (!has(ctx, 'H')) return interp_append(out, block_new_goto(label));
        int32_t input = 0, level = 0;
        input_from_h(ctx, input, level);
        return interp_append(out, block_new_input_jump(label, input, level));
    }
    case 4: {
        // -1 marks a missing L and so keeps it distinct from L0.
        const int32_t count = has(ctx, 'L') ? word_int(take(ctx, 'L')) : -1;
        return interp_append(out, block_new_program_repeat(ctx->currentLine, count));
    }
    default: return IERR_UNKNOWN_CODE;
    }
}
