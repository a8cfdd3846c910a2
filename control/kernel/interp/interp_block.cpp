// The order of actions of one block. Each step acts only when its word or
// group is present, and clears a group's presence bit when it handles it.

#include <climits>
#include <cmath>

#include "control/kernel/interp/coord_transforms.h"
#include "control/kernel/interp/interp_block_state.h"
#include "control/kernel/core/interp_errors.h"

// Truncates toward zero, so 2.7 gives 2 and -2.7 gives -2. NaN and infinities give 0. The range is
// tested on the double before the cast, because converting an out-of-range double to an integer is
// undefined in C++; 3e9 therefore comes back as 2147483647.
int32_t word_int(double value) {
    if (!std::isfinite(value)) return 0;
    const double t = std::trunc(value);
    if (t >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    if (t <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(t);
}

// The feed step runs before group 6 is handled, so ctx->metric may still hold the previous block's
// units while the block's own word is pending. Once first_set_groups has cleared the presence bit,
// ctx->metric is up to date and decides. In metric, 100 becomes about 3.937.
double to_inch(InterpreterContext* ctx, double value) {
    const bool metric = parse_has_group(ctx->parse, 6) ? ctx->parse->groups[6] != 0 : ctx->metric != 0;
    return metric ? value * kInchPerMillimetre : value;
}

// Reading the end point through the parser can change axisMask, so the mask is put back
// afterwards. Without that, motion_wanted could find no axis words later in the same block and
// drop the move.
AxisPoint peek_end_point(InterpreterContext* ctx) {
    const uint8_t mask = ctx->parse->axisMask;
    AxisPoint p{};
    parse_get_end_point(ctx->parse, p);
    ctx->parse->axisMask = mask;
    return p;
}

// Takes the result of a block constructor directly: a null block is reported as out of memory and
// nothing is added, so callers need no check of their own.
int32_t interp_append(BlockList* out, CommandBlock* block) {
    if (!block) return IERR_OUT_OF_MEMORY;
    blist_push_back(out, block);
    return 0;
}

int32_t interp_append_warning(BlockList* out, const char* text) {
    return interp_append(out, block_new_message(true, true, text, 1));
}

// compState is deliberately left at left or right, because comp_resume rebuilds the mode from it.
// The cancelled flag becomes true only once the cancel block is in the list, so a failed append
// never leads to a resume.
int32_t comp_cancel_if_active(InterpreterContext* ctx, BlockList* out, const char* warning, bool& cancelled) {
    cancelled = false;
    if (ctx->compState != COMP_LEFT && ctx->compState != COMP_RIGHT) return 0;
    if (int32_t e = interp_append(out, block_alloc(CMD_COMP_CANCEL))) return e;
    cancelled = true;
    return warning ? interp_append_warning(out, warning) : 0;
}

int32_t comp_suspend(InterpreterContext* ctx, BlockList* out, const char* warning, bool& cancelled) {
    return comp_cancel_if_active(ctx, out, warning, cancelled);
}

// Must get the flag that comp_suspend filled in for the same move; with false it adds nothing, so
// compensation that was off stays off.
int32_t comp_resume(InterpreterContext* ctx, BlockList* out, bool cancelled) {
    return cancelled ? interp_append(out, block_new_comp_mode(ctx->compState)) : 0;
}

// Calls the registered action for each code bit set in the two hook groups. This runs once per
// phase, and an action that returns 0 keeps its bit and is called again in the next phase. Codes
// without an action are passed over.
int32_t interp_run_hooks(InterpreterContext* ctx, BlockList* out, int phase) {
    ParseContext* parse = ctx->parse;
    for (int group : {GROUP2_HOOKS_A, GROUP2_HOOKS_B}) {
        if (!parse_has_group2(parse, group)) continue;
        for (int n = 0; n < 16; ++n) {
            const uint32_t bit = 1u << n;
            // The word is read again on each turn because an action gets the context and may
            // change the bits while the loop runs.
            if (!(static_cast<uint32_t>(parse->groups2[group]) & bit)) continue;
            const ActionFunction action = interp_find_action(ctx, group, n);
            if (!action) continue;
            const int32_t result = action(phase, ctx, out);
            // A finished action loses its bit, so later phases of this block skip it. Any other
            // nonzero result is an error and ends the block at once.
            if (result == IERR_HOOK_FINISHED)
                parse->groups2[group] = static_cast<int32_t>(static_cast<uint32_t>(parse->groups2[group]) & ~bit);
            else if (result != 0)
                return result;
        }
    }
    return 0;
}

namespace {

bool hooks_present(InterpreterContext* ctx) {
    return parse_has_group2(ctx->parse, GROUP2_HOOKS_A) || parse_has_group2(ctx->parse, GROUP2_HOOKS_B);
}

int32_t run_hooks(InterpreterContext* ctx, BlockList* out, int phase) {
    return hooks_present(ctx) ? interp_run_hooks(ctx, out, phase) : 0;
}

// Step 5: feed and spindle speed. A dwell and a spindle orientation use F
// for themselves.
int32_t feed_and_speed(InterpreterContext* ctx, BlockList* out) {
    ParseContext* parse = ctx->parse;
    // The word is left in place for those two codes, so that the group-0 step, which runs later,
    // still finds it.
    const bool fOwnedByGroup0 = parse_has_group(parse, 0) && (parse->groups[0] == 0 || parse->groups[0] == 26);
    if (has(ctx, 'F') && !fOwnedByGroup0) {
        if (int32_t e = interp_set_feed(ctx, to_inch(ctx, take(ctx, 'F')))) return e;
    }
    // The context takes the new speed only after its block was appended, so a failed append leaves
    // the old value standing.
    if (has(ctx, 'S')) {
        const double speed = take(ctx, 'S');
        if (int32_t e = interp_append(out, block_new_spindle_speed(speed))) return e;
        ctx->spindleSpeed = speed;
    }
    return 0;
}

// Step 6: spindle lock and the mode flag.
int32_t spindle_lock_and_mode(InterpreterContext* ctx, BlockList* out) {
    if (!parse_has_group2(ctx->parse, 4)) return 0;
    parse_clear_group2(ctx->parse, 4);
    // Clearing the presence bit leaves the stored value readable. Values 2 and 3 give lock 0 and
    // 1, while 0 and 1 run the other way round and give mode flag 1 and 0.
    const int32_t v = ctx->parse->groups2[4];
    if (v == 2 || v == 3) {
        ctx->spindleLocked = v == 3;
        return interp_append(out, block_new_spindle_lock(ctx->spindleLocked ? 1 : 0));
    }
    if (v == 0 || v == 1) {
        ctx->modeFlag = v == 0 ? 1 : 0;
        return interp_append(out, block_new_mode_flag(ctx->modeFlag));
    }
    return 0;
}

// The group value is reduced to 0 or 1 before the comparison, and a units word that repeats the
// current units adds no block.
int32_t units_group(InterpreterContext* ctx, BlockList* out) {
    const int32_t metric = ctx->parse->groups[6] ? 1 : 0;
    if (metric == ctx->metric) return 0;
    ctx->metric = metric;
    return interp_append(out, block_new_units(metric));
}

// The selection comes before the block is built, so that the block carries the total offset of the
// new system. Selecting the current system again adds nothing, and an index outside the table is
// an error.
int32_t work_system_group(InterpreterContext* ctx, BlockList* out) {
    const int32_t index = ctx->parse->groups[14];
    if (index == ctx->currentSystem) return 0;
    if (!interp_select_work_system(ctx, index)) return IERR_UNKNOWN_CODE;
    return interp_append(out, block_new_work_system(index, ctx->totalOffset));
}

// Repeating the polar code in the same plane leaves the running polar state alone; only a first
// switch-on or a change of plane sets it up anew.
int32_t polar_group(InterpreterContext* ctx) {
    const int32_t plane = ctx->parse->groups[2];
    if (ctx->parse->groups[17] == 0) {
        interp_polar_off(ctx);
    } else if (!(ctx->transformFlags & TRANSFORM_POLAR) || ctx->polar.plane != plane) {
        interp_polar_on(ctx, plane);
    }
    return 0;
}

// Step 10: the first group set, in its fixed order.
int32_t first_set_groups(InterpreterContext* ctx, BlockList* out, BlockState& state) {
    ParseContext* parse = ctx->parse;
    // The presence bit goes before the step runs, so a group is handled at most once per block
    // even if its step fails. The value in groups stays for the step to read.
    auto handle = [&](int group, auto&& step) -> int32_t {
        if (!parse_has_group(parse, group)) return 0;
        parse_clear_group(parse, group);
        return step();
    };
    int32_t e = 0;
    if ((e = handle(5, [&] {
             ctx->feedMode = parse->groups[5];
             return 0;
         })))
        return e;
    // Units come before the steps that convert words, since to_inch falls back on ctx->metric as
    // soon as this presence bit is cleared. The offset and transform groups then precede
    // compensation, whose end point and direction vector are converted with the values just set.
    if ((e = handle(6, [&] { return units_group(ctx, out); }))) return e;
    if ((e = handle(14, [&] { return work_system_group(ctx, out); }))) return e;
    if ((e = handle(11, [&] { return interp_scaling(ctx, out); }))) return e;
    if ((e = handle(16, [&] { return interp_rotation(ctx, out); }))) return e;
    if ((e = handle(17, [&] { return polar_group(ctx); }))) return e;
    if ((e = handle(8, [&] { return interp_tool_length_group(ctx, out); }))) return e;
    if ((e = handle(7, [&] { return interp_cutter_comp_group(ctx, out, state); }))) return e;
    if ((e = handle(0, [&] { return interp_non_modal(ctx, out, state); }))) return e;
    // A cycle already running needs its step in blocks without a group-9 word too, so the early
    // return requires both no word and kind 0.
    const bool cycleWord = parse_has_group(parse, 9);
    if (!cycleWord && ctx->cycle.kind == 0) return 0;
    // The cycle step needs to know whether the block gave the group-9 word.
    if (ctx->cannedCycle) {
        // The presence bit is cleared only after the call, unlike the groups above, and it is
        // cleared even when the call fails.
        e = ctx->cannedCycle(ctx, out);
        parse_clear_group(parse, 9);
        return e;
    }
    parse_clear_group(parse, 9);
    // Without the cycle set-up a drilling block would become a plain feed
    // to the hole's depth: refuse it instead.
    return cycleWord && parse->groups[9] != 0 ? IERR_UNKNOWN_CODE : 0;
}

// Step 11: a D word on its own changes the offset register.
int32_t offset_register(InterpreterContext* ctx, BlockList* out) {
    if (!has(ctx, 'D')) return 0;
    const int32_t d = word_int(take(ctx, 'D'));
    interp_set_comp_register(ctx, d);
    // Register 0 ends running compensation. The modal group is set to off as well, so that it
    // agrees with the state interp_comp_off leaves. Because of truncation, D0.5 counts as 0 too.
    if (d == 0 && (ctx->compState == COMP_LEFT || ctx->compState == COMP_RIGHT)) {
        ctx->parse->groups[7] = 0;
        return interp_comp_off(ctx, out);
    }
    return interp_append(out, block_new_comp_offset(d));
}

// Centre words alone are enough for an arc, which then has no end point words. The compensation
// step zeroes centreMask when those words gave its direction, so they do not start an arc here.
bool motion_wanted(InterpreterContext* ctx) {
    const ParseContext* parse = ctx->parse;
    if (parse->axisMask) return true;
    return parse->centreMask && (parse->groups[1] == 2 || parse->groups[1] == 3);
}

// Step 16: an L that no earlier step took is the arc resolution.
int32_t arc_resolution_word(InterpreterContext* ctx) {
    if (!has(ctx, 'L')) return 0;
    return interp_set_arc_resolution(ctx, take(ctx, 'L'));
}

}  // namespace

// Runs the steps in a fixed order and stops at the first nonzero result. Blocks already appended
// and context changes already made stay as they are; nothing is rolled back here.
int32_t interp_block(InterpreterContext* ctx, BlockList* out) {
    if (!ctx || !ctx->parse || !out) return IERR_UNKNOWN;
    BlockState state;
    // Taken before any step, as compensation measures its direction vector and its exit move from
    // the position where the block began.
    ctx->blockStart = ctx->machinePosition;
    int32_t e = 0;
    if ((e = interp_text_commands(ctx, out))) return e;
    if ((e = interp_message_group(ctx, out))) return e;
    if ((e = run_hooks(ctx, out, 0))) return e;
    if ((e = feed_and_speed(ctx, out))) return e;
    if ((e = spindle_lock_and_mode(ctx, out))) return e;
    if ((e = run_hooks(ctx, out, 1))) return e;
    if ((e = interp_switch_on(ctx, out))) return e;
    if ((e = interp_program_control(ctx, out))) return e;
    // Must come before offset_register and the motion step: it uses up the D of a compensation
    // code and fills the state that interp_motion reads.
    if ((e = first_set_groups(ctx, out, state))) return e;
    if ((e = offset_register(ctx, out))) return e;
    if ((e = run_hooks(ctx, out, 2))) return e;
    // The switch-on step and phase 2 of the hooks come before the move, phase 3 and the switch-off
    // step after it.
    if (motion_wanted(ctx) && (e = interp_motion(ctx, out, state))) return e;
    if ((e = run_hooks(ctx, out, 3))) return e;
    if ((e = interp_switch_off(ctx, out))) return e;
    if ((e = arc_resolution_word(ctx))) return e;
    return run_hooks(ctx, out, 4);
}
