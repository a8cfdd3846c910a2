// Handlers that switch outputs and the spindle through the generic
// controller functions.
#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/interp/interp_context.h"

namespace {

// Switches numbered outputs, and the spindle as output 0, when their queue node starts.
// handler_output finishes in one step at HM_START. handler_spindle does the same unless a start
// delay is set; then a switch-on only shows the waiting text, and the HM_POLL messages complete it
// through switch_spindle_on_at_poll. Both also act at look-ahead, while there is only a block and
// no node yet: one drops blocks for invalid outputs, the other puts a lock release ahead of the
// spindle block.
constexpr int kSpindleOutput = 0;
constexpr const char* kWaitingForSpindleText = "Waiting for Spindle to Start...";

bool delayed_start(const ControlContext* ctx) { return ctx->spindleStartDelay > 0; }

// A switch that fails ends the run rather than leaving it polling for ever.
int32_t switch_spindle_on_at_poll(ControlContext* ctx) {
    // Returning 0 keeps the node waiting for another poll; 1 ends it, whether the switch worked or
    // not.
    if (!ctl_spindle_run_down_passed(ctx)) return 0;
    handler_show_status(ctx, "");
    if (ctl_set_output(ctx, kSpindleOutput, 1)) return 1;
    // A stop code that is already set is kept, so the first cause is the one reported.
    if (ctx->stopCode == STOP_NONE) ctx->stopCode = STOP_END;
    return 1;
}

}  // namespace

int32_t handler_output(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD) {
        CommandBlock* b = block_arg(second);
        const ControlContext* ctx = engine_context(first);
        if (ctx && !ctl_function_valid(ctx, b->intValue)) handler_drop_block(engine_arg(first), b);
        return 1;
    }
    if (message != HM_START) return 1;
    QueueNode* node = node_arg(second);
    const int32_t result =
        ctl_set_output(context_arg(first), node->block->intValue, node->block->type == CMD_OUTPUT_ON ? 1 : 0);
    // The switch is complete at the start, so the node needs no handler for later messages.
    node->handler = nullptr;
    return result;
}

int32_t handler_spindle(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD) {
        ExecEngine* e = engine_arg(first);
        CommandBlock* b = block_arg(second);
        if (e && e->interp && interp_spindle_locked(e->interp)) {
            // Both flags are cleared at look-ahead, not when the release runs, so a second spindle
            // block read straight after finds the lock gone and inserts no second release.
            interp_set_spindle_locked(e->interp, false);
            interp_set_spindle_homed(e->interp, false);
            handler_insert_before(e, b, block_new_spindle_lock(0));
        }
        return 1;
    }
    ControlContext* ctx = context_arg(first);
    QueueNode* node = node_arg(second);
    switch (message) {
    case HM_QUEUED:
        if (delayed_start(ctx)) node->flags |= NODE_DRAIN_BEFORE;
        return 1;
    case HM_START: {
        const bool on = node->block->intValue != 0;
        // The handler stays on the node here, unlike below, because HM_POLL has to do the
        // switching.
        if (delayed_start(ctx) && on) {
            handler_show_status(ctx, translated(kWaitingForSpindleText));
            return 1;  // switched when the spindle has stopped long enough
        }
        if (delayed_start(ctx)) ctl_note_spindle_stop(ctx);
        const int32_t result = ctl_set_output(ctx, kSpindleOutput, on ? 1 : 0);
        node->handler = nullptr;
        return result;
    }
    case HM_POLL: return switch_spindle_on_at_poll(ctx);
    default: return 1;
    }
}
