// One step of a run on the run thread: hold, send, look ahead, poll, start.
#include <string>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/exec/motion_queue.h"
#include "control/kernel/machine/queue_target.h"
#include "control/kernel/run/run_control.h"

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
    for (; step < kFillStepsPerPass && ctx->engine && !ctx->HasRunFlags(RUN_STARTING); ++step) exec_step(ctx->engine);
}

void stop_if_unset(ControlContext* ctx) {
    if (ctx->stopCode == STOP_NONE) ctx->stopCode = STOP_END;
}

int send_next(ControlContext* ctx) {
    const int sent = ctl_send_next_node(ctx);
    if (!sent) stop_if_unset(ctx);
    ctl_set_state_flags(ctx, STATE_BACKEND_IDLE, 0);
    return sent;
}

// With nothing in the PENDING buffer a fill step can only look ahead.
bool fill_would_only_step(const ControlContext* ctx) {
    return ctx->engine && !ctx->engine->pendingList.first && !ctx->HasRunFlags(RUN_STARTING);
}

// Looks ahead until one command is queued (at most a fill pass), then sends
// it. Without one the step goes on as a step with nothing to send. A command
// that needs no node starts on the way, where nobody is told of nodes that
// start (an MDI run has no sinks).
int queue_and_send_one(ControlContext* ctx) {
    const bool nodeless = ctx->HasRunFlags(RUN_MDI);
    for (int step = 0; step < kFillStepsPerPass && !ctx->pending.count;) {
        if (fill_would_only_step(ctx)) {
            step += exec_steps_until_ready(ctx->engine, kFillStepsPerPass - step);
            continue;
        }
        ++step;
        if (const int alone = nodeless ? ctl_start_without_node(ctx) : 0) {
            if (alone < 0) stop_if_unset(ctx);
            // A start that holds or stops the run ends the step, as it
            // would have ended its node's own step.
            if (!run_drains_directly(ctx)) return 1;
            continue;
        }
        ctl_fill_queue(ctx);
    }
    if (!ctx->pending.count) return 1;
    return ctl_can_send(ctx) ? send_next(ctx) : 1;
}

void show_target_of_current(ControlContext* ctx) {
    if (ctx->current) queue_target_set(ctx->current);
}

// The command just started is polled at once. One that is not done yet (or
// that a hold or a stop catches) stays current for the steps to come, and
// only then do other threads get its target to show.
void finish_at_once(ControlContext* ctx) {
    if (!ctx->current) return;
    if (ctx->stopCode == STOP_NONE && !ctx->HasRunFlags(RUN_PAUSED | RUN_FEEDHOLD_REQUEST)) {
        ctl_poll(ctx);
        ctl_poll_current_node(ctx);
    }
    show_target_of_current(ctx);
}

// Sends a node, or looks ahead when none may be sent.
int send_or_look_ahead(ControlContext* ctx) {
    if (ctl_can_send(ctx)) return send_next(ctx);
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

// A verify or estimate run has no machine to wait for. With nothing queued,
// sent or running, the next command the engine has ready goes through its
// whole life in one step: queued, sent, started and, when it is done at
// once, finished; a real run keeps the queue and the send window.
bool run_drains_directly(const ControlContext* ctx) {
    constexpr uint32_t kBusy = RUN_PAUSED | RUN_FEEDHOLD_REQUEST | RUN_WAIT_DRAIN | RUN_STARTING;
    return ctx->HasRunFlags(RUN_VERIFY) && !ctx->HasRunFlags(kBusy) && ctx->stopCode == STOP_NONE && ctx->engine &&
           !ctx->pending.count && !ctx->sent.count && !ctx->current && !ctx->nodeResetPending;
}

int run_step(ControlContext* ctx) {
    if (ctx->stopCode != STOP_NONE) return finish_step(ctx, 1);
    if (ctx->HasRunFlags(RUN_FEEDHOLD_REQUEST)) ctl_feed_hold(ctx);
    if (ctx->HasRunFlags(RUN_PAUSED)) return finish_step(ctx, 1);
    const bool direct = run_drains_directly(ctx);
    const int result = direct ? queue_and_send_one(ctx) : send_or_look_ahead(ctx);
    if (!ctl_poll(ctx)) {
        stop_if_unset(ctx);
        return finish_step(ctx, result);
    }
    const NodeStart how = direct ? NodeStart::Direct : NodeStart::Queued;
    if (ctx->stopCode == STOP_NONE && ctl_advance(ctx) && !ctl_start_next_node(ctx, how)) {
        if (direct) show_target_of_current(ctx);
        stop_if_unset(ctx);
        return finish_step(ctx, result);
    }
    if (direct ? ctx->current != nullptr : (ctx->state & STATE_NODE_STARTED) != 0) {
        run_notify_sinks_unless_mdi(ctx);
        if (!direct) ctl_set_state_flags(ctx, STATE_NODE_STARTED, 0);
    }
    if (direct) finish_at_once(ctx);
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
