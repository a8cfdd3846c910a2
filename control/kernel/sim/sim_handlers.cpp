// The simulation's command handlers: moves, outputs, the spindle and the
// 3D view's values.
#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/machine/machine_view.h"
#include "control/kernel/sim/sim_backend.h"

namespace {

int32_t default_handler(void* first, void* second, int32_t message) {
    return kernel_services().exec.handlerDefault(first, second, message);
}

SimNodeStorage* storage_of(QueueNode* node) { return static_cast<SimNodeStorage*>(node->backendStorage); }

// Plans the node's move; the block's end mask becomes the moving axes.
int32_t plan_node(ControlContext* ctx, QueueNode* node) {
    // A node without a block or storage is accepted unplanned; returning 1 lets the queue go on.
    SimNodeStorage* plan = storage_of(node);
    if (!node->block || !plan) return 1;
    const Point4* start = block_start_point(node->block);
    AxisPoint* end = block_end_point(node->block);
    // Without both points the plan is cleared, so its mask is 0 and starting the node moves no
    // axis, whatever the storage held before.
    if (!start || !end) {
        *plan = SimNodeStorage{};
        return 1;
    }
    const bool rapid = node->block->type == CMD_RAPID;
    // The feed stays 0 for a rapid, which the planner runs at the rapid feed instead.
    double feed = 0;
    if (!rapid) block_feed(node->block, feed);
    // The planner's result replaces the programmed mask: with mask 7 and a third axis closer than
    // the minimum distance, the block keeps mask 3.
    end->mask = sim_plan_move(ctx, *plan, start->data(), end->v.data(), end->mask, rapid, feed);
    return 1;
}

// Switches the output on send and leaves the node to finish through the
// back-end's motion-done test.
int32_t switch_on_send(ControlContext* ctx, QueueNode* node, int output, bool on) {
    sim_set_output(ctx, output, on ? 1 : 0);
    node->handler = nullptr;
    return 1;
}

}  // namespace

int sim_start_node(ControlContext* ctx, QueueNode* node) {
    if (!node) return 0;
    const SimNodeStorage* plan = storage_of(node);
    // A node without storage counts as started, since there is nothing to move.
    return plan ? sim_start_plan(ctx, *plan) : 1;
}

int32_t sim_move_handler(void* first, void* second, int32_t message) {
    // Answered before the limit test, so that discarding a node neither sets a stop code nor
    // aborts.
    if (message == HM_DISCARD) return 1;
    ControlContext* ctx = ctl_get_context();
    // A limit tripped during a run ends it at the next move.
    if (ctx && ctx->HasRunFlags(RUN_RUNNING) && ctx->limitMask != 0) {
        // The stop code is set before the abort, and the 0 returned keeps this move from being
        // planned or started.
        ctx->stopCode = STOP_OPERATOR;
        ctl_abort(ctx);
        return 0;
    }
    if (message == HM_LOOKAHEAD) return default_handler(first, second, message);
    auto* node = static_cast<QueueNode*>(second);
    switch (message) {
    case HM_QUEUED: return plan_node(static_cast<ControlContext*>(first), node);
    case HM_START: return sim_start_node(static_cast<ControlContext*>(first), node);
    case HM_POLL: {
        // A held move is not done, though its axes stand.
        auto* ctx = static_cast<ControlContext*>(first);
        // Holding a move clears the axes' moving flags, so without the first test the node would
        // finish during the pause. The flags drop on arrival only when sim_update_positions runs,
        // so this poll depends on it being called regularly.
        return sim_move_is_held(ctx) || sim_any_axis_moving(ctx) ? 0 : 1;
    }
    default: return 1;
    }
}

int32_t sim_output_handler(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD) return default_handler(first, second, message);
    if (message != HM_SEND) return 1;
    auto* node = static_cast<QueueNode*>(second);
    if (!node->block) return 1;
    // The handler knows two cases: CMD_OUTPUT_ON switches on, and a block of another type switches
    // off. The block's integer is the output number.
    const bool on = node->block->type == CMD_OUTPUT_ON;
    return switch_on_send(static_cast<ControlContext*>(first), node, node->block->intValue, on);
}

int32_t sim_spindle_handler(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD) return default_handler(first, second, message);
    if (message != HM_SEND) return 1;
    auto* node = static_cast<QueueNode*>(second);
    if (!node->block) return 1;
    // Output 0 stands for the spindle, the same one sim_spindle_state reads. Any nonzero value,
    // negative ones included, switches it on.
    return switch_on_send(static_cast<ControlContext*>(first), node, 0, node->block->intValue != 0);
}

int32_t sim_view_handler(void*, void* second, int32_t message) {
    if (message != HM_START) return 1;
    MachineView* view = machine_view();
    auto* node = static_cast<QueueNode*>(second);
    // The view is optional: with no view or a closed window the command still succeeds, so a run
    // does not depend on it.
    if (!view || !view->IsWindowAlive() || !node || !node->block) return 1;
    const CommandBlock* block = node->block;
    // The value sits in a different field for CMD_AUX_MOVE than for the other types, so the type
    // must be tested before reading.
    view->ShowValue(block->type == CMD_AUX_MOVE ? block->line.value : block->realValue);
    return 1;
}
