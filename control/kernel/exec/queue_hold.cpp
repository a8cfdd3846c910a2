// Room in the queue, feed holds and pauses, and the targets of the queue.
#include <mutex>

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/ctl_slots.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/motion_queue.h"
#include "control/kernel/core/node_list.h"
#include "control/kernel/machine/queue_target.h"
#include "control/kernel/core/kernel_services.h"
#include "platform/time/clock.h"

namespace {

// The look-ahead may work on while this much of both pools is free.
constexpr uint32_t kBlocksForLookahead = 10;
// Matches the limit in ctl_fill_queue, which queues a command only while more than 7 nodes are
// free: with 8 free it can still take one.
constexpr int kNodesForLookahead = 8;
constexpr uint32_t kPauseWaitStepMs = 1;

}  // namespace

// Besides answering, this can act: once the look-ahead may not work, the answer comes from
// ctl_can_send, which may take NODE_DRAIN_BEFORE off the first pending node and begin a drain.
int ctl_queue_has_room(ControlContext* ctx) {
    const bool lookaheadMayWork = !ctx->HasRunFlags(RUN_STARTING) && !ctx->HasRunFlags(RUN_QUEUE_BARRIER) &&
                                  pool_free_count() >= kBlocksForLookahead &&
                                  node_pool_free_count() >= kNodesForLookahead;
    return lookaheadMayWork ? 1 : ctl_can_send(ctx);
}

int ctl_feed_hold(ControlContext* ctx) {
    if (has_slot(ctx, &ControllerOps::ops_feed_hold)) return ctx->ops->ops_feed_hold(ctx);
    // A hold by button is already on, so no second hold node is queued.
    if (ctx->HasRunFlags(RUN_HOLD_BUTTON)) return 1;
    return ctl_queue_hold(ctx);
}

// With no free node nothing changes, and a feed hold request that was set stays set.
int ctl_queue_hold(ControlContext* ctx) {
    QueueNode* node = node_alloc();
    if (!node) return 1;
    ctl_set_run_flags(ctx, RUN_HOLD_ACTIVE, 1);
    ctl_set_run_flags(ctx, RUN_FEEDHOLD_REQUEST, 0);
    node->handler = exec_get_handler(ctx->engine, CMD_HOLD);
    // The node goes ahead of the commands not yet sent, and the drain flag makes ctl_can_send ask
    // for a drain before it is sent.
    node->flags = NODE_DRAIN_BEFORE;
    node_list_push_front(ctx->pending, node);
    return 1;
}

// Blocks the caller until the four axes stand still. Returns 0 without the pause capability or
// when a stop code is set, else what the run stage answers.
int ctl_pause(ControlContext* ctx, const std::string& text) {
    if (!ctx->HasCapability(CAP_PAUSE)) return 0;
    for (;;) {
        ctl_poll(ctx);
        ctl_publish_positions_if_changed(ctx);
        if (!ctl_moving_axes(ctx, 0xF)) break;
        if (ctx->stopCode != STOP_NONE) return 0;
        platform::sleep_ms(kPauseWaitStepMs);
    }
    // The loop tests for standstill first, so a stop that came with it is caught only here.
    if (ctx->stopCode != STOP_NONE) return 0;
    // The run stage shows the texts; it installs them among the services.
    if (!text.empty()) kernel_services().runStatus(ctx, text, 0);
    return kernel_services().runPaused(ctx);
}

int ctl_resume(ControlContext* ctx) {
    const int result = call_slot(ctx, &ControllerOps::ops_resume, 1);
    // The flags go whatever the back-end answered; while RUN_PAUSED is set, ctl_advance returns 0.
    ctl_set_run_flags(ctx, RUN_PAUSED | RUN_HOLD_BUTTON | RUN_HOLD_ACTIVE | RUN_FEEDHOLD_REQUEST, 0);
    return result;
}

void ctl_notify_idle(ControlContext* ctx, int idle) { call_slot_void(ctx, &ControllerOps::ops_on_idle, idle); }

// A mask of 0 means that `out` holds present positions and not a queued target; axes the machine
// lacks read 0.0.
uint8_t ctl_current_target(ControlContext* ctx, double out[4]) {
    uint8_t mask = 0;
    if (queue_target_get(out, mask)) return mask;
    ctl_update_positions(ctx);
    std::lock_guard lock(ctl_position_lock());
    for (int i = 0; i < 4; ++i) out[i] = i < ctx->axisCount ? ctx->axes[i].position : 0.0;
    return 0;
}

// Returns 0 and leaves `out` alone unless the last recorded command was a move. An axis that move
// did not name keeps the target of an earlier one.
int ctl_get_target_position(ControlContext* ctx, double out[4]) {
    switch (ctx->lastCommandType) {
    case CMD_FEED_MOVE:
    case CMD_RAPID:
    case CMD_ARC_CW:
    case CMD_ARC_CCW:
    case CMD_MACHINE_MOVE:
        for (int i = 0; i < 4; ++i) out[i] = ctx->lastTarget[i];
        return 1;
    default: return 0;
    }
}
