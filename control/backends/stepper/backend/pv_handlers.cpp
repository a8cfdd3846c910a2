// The stepper command handlers: each fills its node's card command and puts
// one entry on the device's queue, so outputs, spindle commands and line
// marks stay in step with the motion on the card.
#include "control/backends/shared/manual_tool_change.h"
#include "control/backends/shared/spindle_start.h"
#include "control/backends/shared/counter_zeroing.h"
#include "control/backends/shared/hw_queue_handlers.h"
#include "control/backends/stepper/backend/pv_backend.h"
#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/exec/program_flow.h"
#include "control/kernel/interp/coord_transforms.h"
#include "control/kernel/interp/interp_context.h"
#include "platform/time/clock.h"

namespace stepper {

namespace {

constexpr uint32_t kNodeSent = 0x1;
constexpr uint32_t kNodeDrainBoth = NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER;
constexpr uint32_t kRunRapidOverride = RUN_RAPID_OVERRIDE;
constexpr uint32_t kSpindleWaitMs = 3000;

ControlContext* context_of(void* first) { return static_cast<ControlContext*>(first); }
QueueNode* node_of(void* second) { return static_cast<QueueNode*>(second); }

int32_t chain(void* first, void* second, int32_t message) {
    return kernel_services().exec.handlerDefault(first, second, message);
}

int32_t enqueue(ControlContext* ctx, QueueNode* node) {
    CPV* d = pv_device(ctx);
    PVQueueItem* item = pv_item_of(node);
    if (!d || !item) return 0;
    node->flags |= kNodeSent;
    return d->EnqueueCommand(*item) ? 1 : 0;
}

// A pass of the lathe's thread cycle follows the spindle on the card: it
// goes as a threading move, not as a plain feed move.
uint8_t move_kind(const CommandBlock* block) {
    if (block_is_thread_move(block)) return PV_ITEM_THREAD;
    return block->type == CMD_FEED_MOVE ? PV_ITEM_FEED : PV_ITEM_RAPID;
}

// Only a plain feed move follows the feed override; a rapid follows it too
// while the run lets the override act on rapids, and a thread pass never,
// as its feed is bound to the spindle.
uint32_t move_flags(const ControlContext* ctx, uint8_t kind) {
    if (kind == PV_ITEM_FEED) return 0;
    if (kind == PV_ITEM_RAPID && ctx->HasRunFlags(kRunRapidOverride)) return 0;
    return kPvItemNoOverride;
}

}  // namespace

bool pv_input_pass_since(const CPV& device, uint32_t& mark) {
    const auto passes = static_cast<uint32_t>(device.InputPasses());
    if (mark == 0) mark = passes + 2;
    return static_cast<int32_t>(passes - mark) >= 0;
}

PVQueueItem* pv_item_of(QueueNode* node) { return node ? static_cast<PVQueueItem*>(node->backendStorage) : nullptr; }

int32_t pv_poll_done(ControlContext* ctx) {
    CPV* d = pv_device(ctx);
    if (!d) return 1;
    if (d->TakeCompletion()) return 1;
    if (d->State() == PV_PAUSED && !d->IsSwapped() && d->PendingCompletions() <= 0 && !pv_pausing())
        ctl_set_run_flags(ctx, RUN_FEEDHOLD_REQUEST, 1);
    return 0;
}

int32_t pv_stop_check(ControlContext* ctx, const CommandBlock* block) {
    CPV* d = pv_device(ctx);
    if (!d) return 1;
    if ((d->IsSwapped() || d->State() == PV_PAUSED) && !ctx->HasRunFlags(RUN_PAUSED) && d->PendingCompletions() <= 0) {
        const bool single = block && block->type == CMD_LINE && ctx->HasRunFlags(RUN_SINGLE_STEP);
        pv_pause_at_line(ctx, single ? 1 : 0);
    }
    return 1;
}

int32_t pv_move_handler(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return chain(first, second, message);
    ControlContext* ctx = context_of(first);
    QueueNode* node = node_of(second);
    if (!node || !node->block || message == HM_FREE) return 1;
    switch (message) {
    case HM_POLL: return pv_poll_done(ctx);
    case HM_STOP: return pv_stop_check(ctx, node->block);
    case HM_QUEUED: {
        PVQueueItem* item = pv_item_of(node);
        HwBackendRecord* record = pv_record(ctx);
        CPV* d = pv_device(ctx);
        if (!item || !record || !d) return 1;
        *item = PVQueueItem{};
        item->kind = move_kind(node->block);
        item->command = hw_next_command_number(*record, node);
        item->flags = move_flags(ctx, item->kind);
        const AxisPoint* end = block_end_point(node->block);
        for (int i = 0; i < d->AxisCount() && end; ++i) item->end[i] = end->v[static_cast<std::size_t>(i)];
        item->feed = item->kind == PV_ITEM_RAPID ? ctx->rapidFeed : node->block->line.feed;
        return 1;
    }
    case HM_SEND: return pv_send_guarded(ctx, "send", [&] { return enqueue(ctx, node); });
    default: return 1;
    }
}

namespace {

struct OutputRequest {
    int output;
    bool on;
};

OutputRequest output_of(const CommandBlock* b) {
    if (b->type == CMD_AUX_ON || b->type == CMD_AUX_OFF) return {105, b->type == CMD_AUX_ON};
    return {b->intValue, b->type == CMD_OUTPUT_ON};
}

bool is_door_block(const CommandBlock* block) {
    return (block->type == CMD_OUTPUT_ON || block->type == CMD_OUTPUT_OFF) && block->intValue == kPvDoorOutput;
}

bool drops_at_lookahead(ExecEngine* engine, const CommandBlock* block) {
    CPV* d = engine && engine->ctx ? pv_device(engine->ctx) : nullptr;
    if (!d || (block->type != CMD_OUTPUT_ON && block->type != CMD_OUTPUT_OFF)) return false;
    return (block->intValue == kPvDoorOutput && !(d->Options() & 0x10)) ||
           (block->intValue == 3 && !(d->Options() & 0x8));
}

// The card the shared queue handlers drive.
struct StepperCard {
    static CPV* device(ControlContext* ctx) { return pv_device(ctx); }
    static int32_t poll(ControlContext* ctx) { return pv_poll_done(ctx); }
    static int32_t stop(ControlContext* ctx, const CommandBlock* block) { return pv_stop_check(ctx, block); }
    // The direction output is set at once; a failure to set it does not hold the spindle command.
    static int32_t start_spindle(ControlContext* ctx, CPV& d, int value) {
        return pv_send_guarded(ctx, "send", [&] {
            if ((value == 1 || value == 2) && d.OutputOn(8) != (value == 2)) d.SetOutput(8, value == 2);
            if (value == 0 && d.OutputOn(0)) ctl_note_spindle_stop(ctx);
            return d.EnqueueOutput(0, value != 0);
        });
    }
};

}  // namespace

int32_t pv_output_handler(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD) {
        auto* engine = static_cast<ExecEngine*>(first);
        auto* block = static_cast<CommandBlock*>(second);
        if (!drops_at_lookahead(engine, block)) return chain(first, second, message);
        handler_drop_block(engine, block);
        return 1;
    }
    if (message == HM_DISCARD) return chain(first, second, message);
    ControlContext* ctx = context_of(first);
    QueueNode* node = node_of(second);
    CPV* d = pv_device(ctx);
    if (!node || !node->block || !d || message == HM_FREE) return 1;
    const OutputRequest r = output_of(node->block);
    const bool drives = node->block->type == CMD_AUX_ON || node->block->type == CMD_AUX_OFF;
    switch (message) {
    case HM_POLL: return pv_poll_done(ctx);
    case HM_STOP: ctx->outputs.Set(r.output, r.on); return pv_stop_check(ctx, node->block);
    case HM_QUEUED:
        // The door is not one output switch but a procedure with its own
        // interlocks and waits: its handler runs the node from here on.
        if (is_door_block(node->block)) {
            node->handler = pv_door_handler;
            return pv_door_handler(first, second, message);
        }
        node->flags |= kNodeDrainBoth;
        return 1;
    case HM_SEND:
        node->flags |= kNodeSent;
        if (drives) {
            node->handler = nullptr;
            return pv_send_guarded(ctx, "send", [&] { return d->EnableDrives(r.on) != 0; });
        }
        return d->EnqueueOutput(r.output, r.on) ? 1 : 0;
    default: return 1;
    }
}

int32_t pv_spindle_handler(void* first, void* second, int32_t message) {
    return hw_spindle_handler<StepperCard>(first, second, message);
}

int32_t pv_line_handler(void* first, void* second, int32_t message) {
    return hw_line_handler<StepperCard>(first, second, message);
}

int32_t pv_spindle_speed_handler(void* first, void* second, int32_t message) {
    return hw_spindle_speed_handler<StepperCard>(first, second, message);
}

int32_t pv_exact_stop_handler(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD || message == HM_FREE) return 1;
    ControlContext* ctx = context_of(first);
    QueueNode* node = node_of(second);
    HwBackendRecord* record = pv_record(ctx);
    if (!node || !node->block || !record) return 1;
    if (message == HM_QUEUED) node->flags |= NODE_DRAIN_BEFORE;
    if (message != HM_START) return 1;
    // The nesting count lives in the record's run word.
    if (node->block->intValue) {
        if (record->runWord++ == 0) ctx->sendWindow = ctx->maxMovesBuffered = 1;
    } else if (record->runWord > 0 && --record->runWord == 0) {
        ctx->maxMovesBuffered = 63;
        ctx->sendWindow = node_pool_size();
    }
    return 1;
}

int32_t pv_wait_spindle_handler(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD || message == HM_FREE) return 1;
    ControlContext* ctx = context_of(first);
    QueueNode* node = node_of(second);
    if (!node || !node->block) return 1;
    const bool atSpeed = node->block->intValue == 1;
    const auto reached = [&] { return ctl_input_on(ctx, 222) == atSpeed; };
    // The deadline rides in the node's storage item (unused by this command),
    // and the input pass that must end before the wait gives up in its work.
    PVQueueItem* item = pv_item_of(node);
    switch (message) {
    case HM_START:
        if (reached()) {
            node->handler = nullptr;
            return 1;
        }
        if (item) {
            item->end[0] = atSpeed && ctx->spindleSpeed.load() > 0
                               ? static_cast<double>(platform::now_ms() + kSpindleWaitMs)
                               : 0.0;
            node->handlerWork[0] = 0;
        }
        handler_show_status(ctx, translated(atSpeed ? "Waiting for Spindle to be At Speed..."
                                                    : "Waiting for Spindle to Stop Rotating..."));
        return 1;
    case HM_POLL:
        if (reached()) return 1;
        if (item && item->end[0] > 0 && static_cast<double>(platform::now_ms()) >= item->end[0]) {
            // The input read here may be older than the bound: the spindle
            // has failed only when a pass begun since still finds it short.
            CPV* device = pv_device(ctx);
            if (!device || (!pv_input_pass_since(*device, node->handlerWork[0]) || device->InputOn(222) == atSpeed))
                return 0;
            item->end[0] = -1;
            return 1;
        }
        return 0;
    case HM_STOP:
        node->handler = nullptr;
        if (item && item->end[0] < 0) {
            ctx->stopCode = STOP_SPINDLE_FAULT;
            ctl_abort(ctx);
        } else {
            handler_show_status(ctx, "");
        }
        return 1;
    case HM_QUEUED: node->flags |= NODE_DRAIN_AFTER; return 1;
    default: return 1;
    }
}

namespace {

// The block's axes are logical; the card counts by its own axes.
uint32_t card_axes_of(const CPV& d, uint32_t logicalAxes) {
    uint32_t card = 0;
    for (int i = 0; i < 4; ++i) {
        if (logicalAxes & (1u << i)) card |= 1u << d.CardAxis(i);
    }
    return card;
}

}  // namespace

// G92.1 (the set-position form that zeroes the card's counters, see
// counter_zeroing.h): the only form this back-end executes on the card.
int32_t pv_set_position_handler(void* first, void* second, int32_t message) {
    return hw_counter_zeroing_step(first, second, message, chain(first, second, message),
                                   [](ControlContext* ctx, uint32_t axes) {
                                       pv_guard(ctx, "zero counters", [&](CPV& d) {
                                           d.ResetAxisPositions(card_axes_of(d, axes));
                                           return 1;
                                       });
                                   });
}

// The skip move: the feed move's handler polls, and the input stops it.
int32_t pv_skip_move_handler(void* first, void* second, int32_t message) {
    if (message != HM_POLL) return handler_skip_move(first, second, message);
    ControlContext* ctx = context_of(first);
    QueueNode* node = node_of(second);
    if (!ctx || !node || !node->block) return 1;
    const SkipMoveData& s = node->block->skip;
    if (ctl_input_on(ctx, s.input) == (s.level != 0)) {
        ctl_stop_motion(ctx);
        ctl_update_positions(ctx);
        ctl_sync_interp_position(ctx);
        if (s.jumpWanted && ctx->engine) exec_jump(ctx->engine, s.jumpLine, true);
    }
    return pv_poll_done(ctx);
}

void pv_install_handlers(ControlContext* ctx) {
    ExecServices& exec = kernel_services().exec;
    delete[] ctx->handlers;
    ctx->handlers = exec.handlerTableCopy();
    delete[] ctx->transforms;
    ctx->transforms = exec.transformTableCopy();
    for (int type : {CMD_FEED_MOVE, CMD_RAPID}) ctl_set_handler(ctx, type, pv_move_handler);
    for (int type : {CMD_OUTPUT_ON, CMD_OUTPUT_OFF, CMD_AUX_ON, CMD_AUX_OFF})
        ctl_set_handler(ctx, type, pv_output_handler);
    ctl_set_handler(ctx, CMD_SPINDLE, pv_spindle_handler);
    ctl_set_handler(ctx, CMD_LINE, pv_line_handler);
    ctl_set_handler(ctx, CMD_SPINDLE_SPEED, pv_spindle_speed_handler);
    ctl_set_handler(ctx, CMD_EXACT_STOP, pv_exact_stop_handler);
    ctl_set_handler(ctx, CMD_TOOL_CHANGE, hw_manual_tool_change);
    ctl_set_handler(ctx, CMD_WAIT_SPINDLE, pv_wait_spindle_handler);
    ctl_set_handler(ctx, CMD_SET_POSITION, pv_set_position_handler);
    ctl_set_handler(ctx, CMD_SKIP_MOVE, pv_skip_move_handler);
    ctl_set_transform(ctx, CMD_REFERENCE_RETURN, pv_home_transform);
    KernelServices& services = kernel_services();
    ctl_add_action(ctx, 1, 9, services.atcToolChangeAction);
    ctl_add_action(ctx, 1, 0, services.fourthAxisWordAction);
}

CommandBlock* pv_spindle_transform(ExecEngine*, CommandBlock* block) {
    // A stepper spindle without a rotation sensor reports standing at once:
    // only the run-down time keeps a reversal from starting it while it coasts.
    return hw_spindle_start_sequence(block, true, SpindleStopWait::RotationAndStopTime);
}

}  // namespace stepper
