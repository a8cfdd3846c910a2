// Handlers that change the control's state: end and error blocks, offsets,
// units, the current line, flags and the tool selection.
#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/machine/machine_view.h"

namespace {

constexpr uint8_t kErrorListResult = 27;  // turned into a parse-error stop with its record
constexpr int32_t kNegativeLength = 0x100;

// Overwrites the shift of the first axes only; those from `axes` upwards keep their earlier shift.
void take_offset(ControlContext* ctx, const Point4& offset, int axes) {
    for (int k = 0; k < axes && k < 4; ++k) ctx->positionShift[k] = offset[k];
}

// Capped at 4, the number of axes a Point4 holds: a count of 6 gives 4, a count of 3 stays 3.
int axis_count(const ControlContext* ctx) {
    const int count = ctx->axisCount;
    return count < 4 ? count : 4;
}

}  // namespace

// Works in three stages: the look-ahead marks the end of input, queueing closes the queue and
// records why the run stops, and freeing releases an error list's record. The first argument is
// the engine in the look-ahead but the control context once the block sits in a node.
int32_t handler_end(void* first, void* second, int32_t message) {
    switch (message) {
    case HM_LOOKAHEAD:
        if (ExecEngine* e = engine_arg(first)) e->flags |= ENGINE_END_OF_INPUT;
        return 1;
    case HM_QUEUED: {
        ControlContext* ctx = context_arg(first);
        QueueNode* node = node_arg(second);
        ctl_set_run_flags(ctx, RUN_STARTING | RUN_QUEUE_BARRIER, 1);
        node->flags |= NODE_DRAIN_BEFORE;
        if (ctx->engine) ctx->engine->flags |= ENGINE_QUEUE_CLOSED | ENGINE_END_OF_INPUT;
        // A node without a block counts as a plain end and so gives a normal stop.
        const uint32_t type = node->block ? node->block->type : CMD_END;
        if (type == CMD_END)
            node->result = STOP_NORMAL;
        else if (type == CMD_ERROR)
            node->result = STOP_PARSE_ERROR;
        else
            node->result = kErrorListResult;
        return 1;
    }
    case HM_FREE: {
        QueueNode* node = node_arg(second);
        if (node && node->block && node->block->type == CMD_ERROR_LIST) {
            // The block owns its record until this message; clearing the pointer keeps a repeated
            // free from deleting it twice.
            delete node->block->errorList.record;
            node->block->errorList.record = nullptr;
        }
        return 1;
    }
    default: return 1;
    }
}

// Only axes named in the mask change: mask 0x5 updates axes 0 and 2 and leaves the shift and G92
// offset of 1 and 3 alone. The call after the loop needs every axis written first.
int32_t handler_set_position(void* first, void* second, int32_t message) {
    if (message != HM_START) return 1;
    ControlContext* ctx = context_arg(first);
    const SetPositionData& d = node_arg(second)->block->setPosition;
    for (int k = 0; k < 4; ++k) {
        if (!(d.shift.mask & (1u << k))) continue;
        ctx->positionShift[k] = d.totalOffset[k];
        ctx->g92Offset[k] = d.shift.v[k];
    }
    ctl_set_position_shift(ctx, nullptr);
    return 1;
}

// Unlike a set-position block there is no mask here, so the total offset replaces the shift of
// every axis in use. Shift and index are stored before the offsets are published.
int32_t handler_work_system(void* first, void* second, int32_t message) {
    if (message != HM_START) return 1;
    ControlContext* ctx = context_arg(first);
    const WorkSystemData& d = node_arg(second)->block->workSystem;
    take_offset(ctx, d.totalOffset, axis_count(ctx));
    ctx->activeSystem = d.index;
    ctl_publish_work_offsets(ctx);
    ctx->positionsChanged = 1;
    return 1;
}

// Any non-zero value is passed as 1, and the result of the units change is handed back instead of
// a fixed 1.
int32_t handler_units(void* first, void* second, int32_t message) {
    if (message != HM_START) return 1;
    return ctl_set_units(context_arg(first), node_arg(second)->block->intValue != 0 ? 1 : 0);
}

int32_t handler_length_comp(void* first, void* second, int32_t message) {
    if (message != HM_START) return 1;
    ControlContext* ctx = context_arg(first);
    const CommandBlock* b = node_arg(second)->block;
    const LengthCompData& d = b->lengthComp;
    // Cancel is tested before the mode, so a cancel block gives register 0 even with mode 3. All
    // three branches then take the block's total offset, which is how a cancel changes the shift
    // too.
    if (b->type == CMD_LENGTH_COMP_CANCEL) {
        ctx->lengthRegister = 0;
    } else if (d.mode == 3) {
        // From the tool table; the minus direction cannot be coded on -1.
        ctx->lengthRegister = -1;
    } else {
        // The minus direction is coded into the register number: register 5 stays 5 for plus and
        // becomes 0x105 for minus.
        ctx->lengthRegister = d.reg + (b->type == CMD_LENGTH_COMP_MINUS ? kNegativeLength : 0);
    }
    take_offset(ctx, d.totalOffset, axis_count(ctx));
    ctl_set_position_shift(ctx, nullptr);
    return 1;
}

int32_t handler_line(void* first, void* second, int32_t message) {
    if (message != HM_START) return 1;
    ControlContext* ctx = context_arg(first);
    // In single step each line mark requests a feedhold as it starts, before the new line number
    // is shown.
    if (ctx->HasRunFlags(RUN_SINGLE_STEP)) ctl_set_run_flags(ctx, RUN_FEEDHOLD_REQUEST, 1);
    handler_show_line(ctx, node_arg(second)->block->lineText);
    return 1;
}

void handler_show_line(ControlContext* ctx, const LineData& mark) {
    // Every line mark writes these; other threads only show them, so release
    // stores do (a full barrier per store costs more than the rest of a mark).
    ctx->line.store(mark.data[0], std::memory_order_release);
    ctx->pass.store(mark.data[1], std::memory_order_release);
    ctx->inSubprogram.store(mark.data[2], std::memory_order_release);
}

// Acts when the node is sent, not when it starts; this handler sets the flag but does not clear
// it.
int32_t handler_wait_done(void* first, void*, int32_t message) {
    if (message == HM_SEND) ctl_set_run_flags(context_arg(first), RUN_WAIT_DRAIN, 1);
    return 1;
}

// Raised as the look-ahead meets the block and cleared when its node starts, so the lines behind
// it wait until then. The context comes through the engine in the first case and directly in the
// second.
int32_t handler_barrier(void* first, void*, int32_t message) {
    if (message == HM_LOOKAHEAD)
        handler_set_barrier(engine_context(first), true);
    else if (message == HM_START)
        handler_set_barrier(context_arg(first), false);
    return 1;
}

// The drain is requested at queueing, ahead of the start message that changes the override.
int32_t handler_limit_override(void* first, void* second, int32_t message) {
    if (message == HM_QUEUED)
        node_arg(second)->flags |= NODE_DRAIN_BEFORE;
    else if (message == HM_START)
        context_arg(first)->limitOverride = node_arg(second)->block->intValue ? 1 : 0;
    return 1;
}

// Takes effect in the look-ahead, so the flag can change while earlier blocks are still waiting in
// the queue. The atomic or/and touches this one bit and leaves the other capabilities as they are.
int32_t handler_mode_flag(void* first, void* second, int32_t message) {
    if (message != HM_LOOKAHEAD) return 1;
    if (ControlContext* ctx = engine_context(first)) {
        if (block_arg(second)->intValue)
            ctx->capabilities.fetch_or(CAP_MODE_FLAG);
        else
            ctx->capabilities.fetch_and(~static_cast<uint32_t>(CAP_MODE_FLAG));
    }
    return 1;
}

int32_t handler_select_tool(void* first, void* second, int32_t message) {
    if (message != HM_START) return 1;
    ControlContext* ctx = context_arg(first);
    ctx->currentTool = node_arg(second)->block->intValue;
    // The 3D machine shows the new tool unless a changer (which shows its
    // own change) or a verify run is at work; rendering is off meanwhile.
    MachineView* view = machine_view();
    // The tool number is already stored, so these conditions decide only about the display. The
    // null test must come first, as there may be no view.
    if (view && view->IsWindowAlive() && !atc_is_active() && !ctx->HasRunFlags(RUN_VERIFY)) {
        view->SendCommand("SETRENDER 1 0");
        view->ResetToolTable();
        view->SendCommand("SETRENDER 1 1");
    }
    return 1;
}

// In the look-ahead the second argument is a block, not a node, so `node` may be dereferenced only
// after the message test. Clearing the handler at the start ends this node's calls to it.
int32_t handler_overrides(void* first, void* second, int32_t message) {
    QueueNode* node = node_arg(second);
    if (message == HM_QUEUED) {
        node->flags |= NODE_DRAIN_AFTER;
    } else if (message == HM_START) {
        ctl_set_overrides_enabled(context_arg(first), node->block->intValue);
        node->handler = nullptr;
    }
    return 1;
}

// The speed is stored in the context before it is sent, so it stays recorded whatever the call
// returns; that result becomes the handler's own.
int32_t handler_spindle_speed(void* first, void* second, int32_t message) {
    if (message != HM_START) return 1;
    ControlContext* ctx = context_arg(first);
    const double speed = node_arg(second)->block->realValue;
    ctx->spindleSpeed = speed;
    return ctl_set_spindle_speed(ctx, speed);
}
