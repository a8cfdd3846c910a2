// One step of a run on the run thread: hold, send, look ahead, poll, start.
#include <string>

#include "control/kernel/ctl_functions.h"
#include "control/kernel/exec_engine.h"
#include "control/kernel/lookahead.h"
#include "control/kernel/motion_queue.h"
#include "control/kernel/run_control.h"

namespace {

constexpr int kFillStepsPerPass = 10;

// Ten steps of look-ahead, of which the first that has a command ready
// queues it and the others only work on the look-ahead: a pass starts at
// most one command while it queues at most one, so the node pool gives out
// the node just freed (found at once) instead of searching its busy nodes
// for ones freed earlier. The queue still fills faster than it empties.
void fill_queue(ControlContext* ctx) {
    const uint32_t queuedBefore = ctx->pending.count;
    int step = 0;
    while (step < kFillStepsPerPass && ctx->pending.count == queuedBefore) {
        ctl_fill_queue(ctx);
        ++step;
    }
    for (; step < kFillStepsPerPass && ctx->engine && !ctx->HasRunFlags(RUN_STARTING); ++step)
        exec_step(ctx->engine);
}

void stop_if_unset(ControlContext* ctx) {
    if (ctx->stopCode == STOP_NONE) ctx->stopCode = STOP_END;
}

// Sends a node, or looks ahead when none may be sent.
int send_or_look_ahead(ControlContext* ctx) {
    if (ctl_can_send(ctx)) {
        const int sent = ctl_send_next_node(ctx);
        if (!sent) stop_if_unset(ctx);
        ctl_set_state_flags(ctx, STATE_BACKEND_IDLE, 0);
        return sent;
    }
    if (run_is_idle(ctx) && !(ctx->state & STATE_BACKEND_IDLE)) {
        ctl_notify_idle(ctx, 1);
        ctl_set_state_flags(ctx, STATE_BACKEND_IDLE, 1);
    }
    fill_queue(ctx);
    return 1;
}

// A stop code that the back-end or an override may still let pass.
bool stop_is_final(ControlContext* ctx) {
    if (ctx->stopCode == STOP_BACKEND_FAULT) {
        // Asked only so that the back-end prepares its text (and may clear
        // the fault); the end of the run shows it.
        std::string text;
        ctl_fault_text(ctx, text);
    }
    if (ctx->stopCode == STOP_NONE) return false;
    if (!ctl_handle_stop(ctx)) ctl_abort(ctx);
    return true;
}

int finish_step(ControlContext* ctx, int result) {
    if (ctx->stopCode == STOP_NONE) return result;
    return ctl_handle_stop(ctx) ? result : 0;
}

}  // namespace

int run_step(ControlContext* ctx) {
    if (ctx->stopCode != STOP_NONE) return finish_step(ctx, 1);
    if (ctx->HasRunFlags(RUN_FEEDHOLD_REQUEST)) ctl_feed_hold(ctx);
    if (ctx->HasRunFlags(RUN_PAUSED)) return finish_step(ctx, 1);
    const int result = send_or_look_ahead(ctx);
    if (!ctl_poll(ctx)) {
        stop_if_unset(ctx);
        return finish_step(ctx, result);
    }
    if (ctx->stopCode == STOP_NONE && ctl_advance(ctx) && !ctl_start_next_node(ctx)) {
        stop_if_unset(ctx);
        return finish_step(ctx, result);
    }
    if (ctx->state & STATE_NODE_STARTED) {
        run_notify_sinks_unless_mdi(ctx);
        ctl_set_state_flags(ctx, STATE_NODE_STARTED, 0);
    }
    ctl_publish_positions_if_changed(ctx);
    if (ctx->stopCode != STOP_NONE && !stop_is_final(ctx)) return result;
    return finish_step(ctx, result);
}

int run_is_idle(ControlContext* ctx) {
    if (ctx->HasRunFlags(RUN_WAIT_DRAIN)) return 1;
    if (ctx->pending.count) return 0;
    if (ctx->HasRunFlags(RUN_STARTING)) return 1;
    const ExecEngine* e = ctx->engine;
    if (!e) return 1;
    if (exec_holds_blocks(e)) return 0;
    return ctx->HasRunFlags(RUN_QUEUE_BARRIER) || (e->flags & (ENGINE_END_OF_INPUT | ENGINE_QUEUE_CLOSED)) ? 1 : 0;
}
