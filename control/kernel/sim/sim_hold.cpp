// Feed holds in the middle of a move. The axes stop where they are, so the
// operator may jog during the pause; the rest of the move is kept and, at
// resume, run from wherever the axes then stand to the move's own end, at
// the move's own feed. Re-planning to the end point (rather than replaying
// the old per-axis durations) keeps every later move of the program where
// it belongs even when the axes were moved during the pause.
#include <mutex>

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/sim/sim_backend.h"

namespace {

// The run thread holds and resumes; an abort may come from any thread.
std::mutex g_heldLock;

SimHeldMove* held_of(ControlContext* ctx) {
    auto* record = dynamic_cast<SimBackendRecord*>(ctx->backend.get());
    return record ? &record->held : nullptr;
}

bool is_move(const QueueNode* node) {
    return node && node->block && (node->block->type == CMD_FEED_MOVE || node->block->type == CMD_RAPID);
}

}  // namespace

int sim_hold_current_move(ControlContext* ctx) {
    SimHeldMove* held = held_of(ctx);
    QueueNode* node = ctx->current;
    if (!held || !is_move(node) || !node->backendStorage) return 0;
    const auto* plan = static_cast<const SimNodeStorage*>(node->backendStorage);
    sim_update_positions(ctx);
    if (!sim_any_axis_moving(ctx)) return 0;  // it has arrived: nothing is left to hold
    SimHeldMove rest;
    rest.active = true;
    rest.mask = plan->mask;
    for (int i = 0; i < 4; ++i) rest.target[i] = plan->target[i];
    rest.rapid = node->block->type == CMD_RAPID;
    if (!rest.rapid) block_feed(node->block, rest.feed);
    sim_stop_motion(ctx);
    std::lock_guard lock(g_heldLock);
    *held = rest;
    return 1;
}

int sim_resume_held_move(ControlContext* ctx) {
    SimHeldMove* held = held_of(ctx);
    if (!held) return 1;
    SimHeldMove rest;
    {
        std::lock_guard lock(g_heldLock);
        if (!held->active) return 1;
        rest = *held;
        *held = SimHeldMove{};
    }
    sim_update_positions(ctx);
    double start[4] = {};
    {
        std::lock_guard lock(ctl_position_lock());
        for (int i = 0; i < ctx->axisCount && i < 4; ++i) start[i] = ctx->axes[i].position;
    }
    SimNodeStorage plan;
    sim_plan_move(ctx, plan, start, rest.target, rest.mask, rest.rapid, rest.feed);
    return sim_start_plan(ctx, plan);
}

void sim_drop_held_move(ControlContext* ctx) {
    if (SimHeldMove* held = held_of(ctx)) {
        std::lock_guard lock(g_heldLock);
        *held = SimHeldMove{};
    }
}

bool sim_move_is_held(ControlContext* ctx) {
    const SimHeldMove* held = held_of(ctx);
    if (!held) return false;
    std::lock_guard lock(g_heldLock);
    return held->active;
}
