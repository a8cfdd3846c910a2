// The networked command handlers: they fill their node's queue item and put
// entries on the device's queue, so that outputs, spindle commands and line
// marks keep in step with the motion the controller runs from queue files.
#include "control/backends/networked/backend/sc_backend.h"
#include "control/backends/shared/hw_queue_handlers.h"
#include "control/backends/shared/manual_tool_change.h"
#include "control/backends/shared/hw_routines.h"
#include "control/kernel/core/block_list.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/motion_queue.h"
#include "platform/time/clock.h"

namespace networked {

namespace {

constexpr uint32_t kNodeSent = 0x1;
constexpr uint32_t kNodeDrainBoth = 0x24;
// Applies only to the wait for speed; the wait for standstill has no time limit.
constexpr uint32_t kSpindleAtSpeedWaitMs = 10000;

ControlContext* context_of(void* first) { return static_cast<ControlContext*>(first); }
QueueNode* node_of(void* second) { return static_cast<QueueNode*>(second); }

int32_t chain(void* first, void* second, int32_t message) {
    return kernel_services().exec.handlerDefault(first, second, message);
}

}  // namespace

// Returns 1 when the node is done. Without a device it also returns 1, so a node cannot wait for a
// completion that will never come. A pause with files not swapped and nothing pending is turned
// into a feedhold request, while the node itself stays unfinished.
int32_t sc_move_poll(ControlContext* ctx) {
    CSiegCtl* d = sc_device(ctx);
    if (!d) return 1;
    if (d->TakeCompletion()) return 1;
    if (d->State() == SC_PAUSED && !d->Swapped() && d->PendingCompletions() == 0)
        ctl_set_run_flags(ctx, RUN_FEEDHOLD_REQUEST, 1);
    return 0;
}

// Turns a pause on the controller into a pause of the run, unless the run is paused already or
// completions are still pending. It counts as a single step only when the block is a line mark and
// single stepping is on; a null block is allowed and counts as an ordinary pause.
int32_t sc_move_stop(ControlContext* ctx, const CommandBlock* block) {
    CSiegCtl* d = sc_device(ctx);
    if (!d) return 1;
    if ((d->Swapped() || d->State() == SC_PAUSED) && !ctx->HasRunFlags(RUN_PAUSED) && d->PendingCompletions() <= 0) {
        const bool single = block && block->type == CMD_LINE && ctx->HasRunFlags(RUN_SINGLE_STEP);
        sc_pause_at_line(ctx, single ? 1 : 0);
    }
    return 1;
}

namespace {

int32_t common_poll(ControlContext* ctx) { return sc_move_poll(ctx); }
int32_t common_stop(ControlContext* ctx, const CommandBlock* block) { return sc_move_stop(ctx, block); }

// The controller the shared queue handlers drive.
struct NetworkedCard {
    // The shared handler templates take this struct as their type argument, so the names and
    // signatures of its members are a compile-time interface.
    static CSiegCtl* device(ControlContext* ctx) { return sc_device(ctx); }
    static int32_t poll(ControlContext* ctx) { return common_poll(ctx); }
    static int32_t stop(ControlContext* ctx, const CommandBlock* block) { return common_stop(ctx, block); }
    // The direction output must be set before the spindle command is queued.
    static int32_t start_spindle(ControlContext* ctx, CSiegCtl& d, int value) {
        // Output 8 must be on for value 2 and off for value 1, and is written only when it
        // differs. With value 1 and output 8 on, it is switched off first; if that fails, 0 is
        // returned and no spindle command is queued.
        if ((value == 1 || value == 2) && d.OutputOn(8) != (value == 2) && !d.SetOutput(8, value == 2)) return 0;
        const bool queued = d.EnqueueOutput(0, value != 0, false);
        // A stop is noted only while the spindle output still reads on, so stopping an idle
        // spindle leaves no note.
        if (value == 0 && d.OutputOn(0)) ctl_note_spindle_stop(ctx);
        return queued ? 1 : 0;
    }
};

// The order of the pair matters: it decides which axis fills slot 0 and which slot 1 of the item's
// end and centre. For ZX, slot 0 is axis 2 and slot 1 is axis 0.
void plane_axes(uint32_t plane, int& a, int& b) {
    switch (plane) {
    case PLANE_ZX: a = 2, b = 0; break;
    case PLANE_YZ: a = 1, b = 2; break;
    default: a = 0, b = 1; break;
    }
}

// Overwrites the whole item, so nothing of an earlier command stays in reused storage. Arcs fill
// the plane fields and return early; all other blocks use the four-axis end point.
void fill_item(ControlContext* ctx, const CommandBlock* block, SCQueueItem& item, QueueNode* node) {
    HwBackendRecord* record = hw_record(ctx);
    item = SCQueueItem{};
    item.index = record ? static_cast<int32_t>(hw_next_command_number(*record, node)) : 0;
    if (block->type == CMD_ARC_CW || block->type == CMD_ARC_CCW) {
        const ArcData& arc = block->arc;
        int a = 0, b = 1;
        plane_axes(arc.plane, a, b);
        // An incremental centre is already an offset and is passed on as it is. An absolute one
        // has the start taken off: start 10 and centre 15 give 5.
        const bool relative = point_kind(arc.centre) == POINT_INCREMENTAL;
        item.kind = SC_ITEM_ARC;
        item.planeAxis[0] = static_cast<uint8_t>(a);
        item.planeAxis[1] = static_cast<uint8_t>(b);
        const int axes[2] = {a, b};
        for (int k = 0; k < 2; ++k) {
            const int axis = axes[k];
            // An axis the block did not name keeps its start value.
            item.planeEnd[k] = (arc.end.mask & (1u << axis)) ? arc.end.v[axis] : arc.start[axis];
            // The controller reads I, J and K as the centre's offset from the start.
            item.planeCentre[k] = arc.centre.v[axis] - (relative ? 0.0 : arc.start[axis]);
        }
        item.clockwise = block->type == CMD_ARC_CW ? 1 : 0;
        item.planeCode = static_cast<uint8_t>(17 + arc.plane);
        item.feed = arc.feed;
        return;
    }
    item.kind = block->type == CMD_RAPID ? SC_ITEM_RAPID : SC_ITEM_FEED;
    const Point4* start = block_start_point(block);
    const AxisPoint* end = block_end_point(block);
    for (int i = 0; i < 4; ++i) {
        const double s = start ? (*start)[i] : 0.0;
        // The item needs a full end point, so axes outside the mask repeat the start. Start (1, 2,
        // 3, 4) with only axis 0 given as 9 becomes (9, 2, 3, 4). Without a start point, 0 stands
        // in.
        item.end[i] = (end && (end->mask & (1u << i))) ? end->v[i] : s;
    }
    if (item.kind == SC_ITEM_RAPID)
        item.feed = ctx->rapidFeed;
    else
        block_feed(block, item.feed);
}

struct OutputRequest {
    int output;
    bool on;
};

// Auxiliary blocks carry no output number of their own and map to 105, so CMD_AUX_ON gives {105,
// true}; CMD_OUTPUT_OFF with value 3 gives {3, false}.
OutputRequest output_of(const CommandBlock* block) {
    const bool aux = block->type == CMD_AUX_ON || block->type == CMD_AUX_OFF;
    return {aux ? 105 : block->intValue, block->type == CMD_OUTPUT_ON || block->type == CMD_AUX_ON};
}

// Value 1 waits for input 119 to come on; every other value waits for input 222 to go off.
bool spindle_wait_done(CSiegCtl& d, int value) { return value == 1 ? d.InputOn(119) : !d.InputOn(222); }

}  // namespace

SCQueueItem* sc_item_of(QueueNode* node) {
    return node ? static_cast<SCQueueItem*>(node->backendStorage) : nullptr;
}

int32_t sc_send_item(ControlContext* ctx, QueueNode* node) {
    CSiegCtl* d = sc_device(ctx);
    SCQueueItem* item = sc_item_of(node);
    // The flag is set before the item is handed over, so it does not tell whether the queue took
    // it. The node must not be null here.
    node->flags |= kNodeSent;
    // A missing device or item is reported like a refusal by the queue.
    return d && item && d->EnqueueCommand(item) ? 1 : 0;
}

// The item is filled when the node is queued and handed over on HM_SEND; polling and stopping then
// follow the controller's completions.
int32_t sc_move_handler(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return chain(first, second, message);
    if (message == HM_FREE) return 1;
    ControlContext* ctx = context_of(first);
    QueueNode* node = node_of(second);
    SCQueueItem* item = sc_item_of(node);
    if (!node || !node->block) return 1;
    switch (message) {
    case HM_QUEUED:
        if (item) fill_item(ctx, node->block, *item, node);
        return 1;
    case HM_SEND: return sc_send_item(ctx, node);
    case HM_POLL: return common_poll(ctx);
    case HM_STOP: return common_stop(ctx, node->block);
    default: return 1;
    }
}

int32_t sc_output_handler(void* first, void* second, int32_t message) {
    if (message == HM_DISCARD) return 1;
    if (message == HM_LOOKAHEAD) {
        auto* engine = static_cast<ExecEngine*>(first);
        auto* block = static_cast<CommandBlock*>(second);
        CSiegCtl* d = engine && engine->ctx ? sc_device(engine->ctx) : nullptr;
        const OutputRequest r = output_of(block);
        // Output 101 needs option bit 0x10 and output 3 needs bit 0x8. Without the bit the block
        // is dropped during look-ahead, on and off alike, and never becomes a node here. With no
        // device nothing counts as missing.
        const bool missing =
            d && ((r.output == 101 && !(d->Options() & 0x10)) || (r.output == 3 && !(d->Options() & 0x8)));
        if (!missing) return chain(first, second, message);
        handler_drop_block(engine, block);
        return 1;
    }
    if (message == HM_FREE) return 1;
    ControlContext* ctx = context_of(first);
    QueueNode* node = node_of(second);
    if (!node || !node->block) return 1;
    const OutputRequest r = output_of(node->block);
    const bool program = node->block->type == CMD_OUTPUT_ON || node->block->type == CMD_OUTPUT_OFF;
    switch (message) {
    case HM_QUEUED:
        node->flags |= kNodeDrainBoth;
        if (program && r.output == 101) {
            // Later messages for this node go to the door handler. HM_QUEUED has already arrived
            // here, so it is passed on by hand; otherwise the door's step would not be reset.
            node->handler = sc_door_handler;
            return sc_door_handler(ctx, node, HM_QUEUED);
        }
        return 1;
    case HM_SEND: {
        CSiegCtl* d = sc_device(ctx);
        if (!d) return 0;
        node->flags |= kNodeSent;
        // Auxiliary blocks switch the drives directly and put nothing on the controller's queue.
        // That is why their poll below returns 1 at once instead of waiting for a completion.
        if (!program) return d->EnableDrives(node->block->type == CMD_AUX_ON) ? 1 : 0;
        return d->EnqueueOutput(r.output, r.on, true) ? 1 : 0;
    }
    case HM_POLL: return program ? common_poll(ctx) : 1;
    case HM_STOP: ctx->outputs.Set(r.output, r.on); return common_stop(ctx, node->block);
    default: return 1;
    }
}

int32_t sc_spindle_handler(void* first, void* second, int32_t message) {
    return hw_spindle_handler<NetworkedCard>(first, second, message);
}

int32_t sc_line_handler(void* first, void* second, int32_t message) {
    return hw_line_handler<NetworkedCard>(first, second, message);
}

int32_t sc_spindle_speed_handler(void* first, void* second, int32_t message) {
    return hw_spindle_speed_handler<NetworkedCard>(first, second, message);
}

// A nonzero value opens an exact-stop section, zero closes it, and sections may nest. On, on, off,
// off takes the depth through 1, 2, 1, 0; only the first and last change the buffer limits.
int32_t sc_exact_stop_handler(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return chain(first, second, message);
    if (message == HM_FREE) return 1;
    ControlContext* ctx = context_of(first);
    QueueNode* node = node_of(second);
    HwBackendRecord* record = hw_record(ctx);
    CSiegCtl* d = sc_device(ctx);
    if (!node || !node->block || !record || !d) return 1;
    if (message == HM_QUEUED) node->flags |= NODE_DRAIN_BEFORE;
    if (message != HM_START) return 1;
    // The nesting depth lives in the record's run word.
    if (node->block->intValue) {
        // With both limits at 1, moves are no longer buffered ahead of each other.
        if (record->runWord == 0) ctx->sendWindow = ctx->maxMovesBuffered = 1;
        ++record->runWord;
    } else if (record->runWord > 0 && --record->runWord == 0) {
        ctx->maxMovesBuffered = d->Capacity() - 1;
        ctx->sendWindow = node_pool_size();
    }
    return 1;
}

// Start sets up the wait, poll ends it by input or by deadline, and stop clears the status line
// and pauses the run if the deadline was what ended it.
int32_t sc_wait_spindle_handler(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return chain(first, second, message);
    if (message == HM_FREE) return 1;
    ControlContext* ctx = context_of(first);
    QueueNode* node = node_of(second);
    CSiegCtl* d = sc_device(ctx);
    if (!node || !node->block || !d) return 1;
    const int value = node->block->intValue;
    // handlerWork: 0/1 the deadline (ms), 2 whether it passed.
    auto deadline = [&] { return (uint64_t{node->handlerWork[1]} << 32) | node->handlerWork[0]; };
    switch (message) {
    case HM_START: {
        if (spindle_wait_done(*d, value)) {
            // Nothing to wait for: without a handler the node gets no status text and no later
            // poll or stop from here.
            node->handler = nullptr;
            return 1;
        }
        // A deadline is set only when waiting for speed with a commanded speed above 0; 0 means
        // wait without limit.
        const uint64_t due =
            value == 1 && ctx->spindleSpeed.load() > 0 ? platform::now_ms() + kSpindleAtSpeedWaitMs : 0;
        // The work words hold 32 bits each, so the 64-bit time is split, low word first:
        // 0x100000005 is stored as 5 and 1.
        node->handlerWork[0] = static_cast<uint32_t>(due);
        node->handlerWork[1] = static_cast<uint32_t>(due >> 32);
        node->handlerWork[2] = 0;
        handler_show_status(ctx, translated(value == 1 ? "Waiting for Spindle to be At Speed..."
                                                       : "Waiting for Spindle to Stop Rotating..."));
        return 1;
    }
    case HM_POLL:
        // The input is tested before the clock, so a spindle that is ready at the last moment does
        // not count as timed out.
        if (spindle_wait_done(*d, value)) return 1;
        if (deadline() != 0 && platform::now_ms() >= deadline()) {
            // Returning 1 ends the wait; this mark tells HM_STOP that it ended by timeout.
            node->handlerWork[2] = 1;
            return 1;
        }
        return 0;
    case HM_STOP:
        if (node->handlerWork[2]) {
            handler_show_status(ctx, "");
            ctl_pause(ctx, translated("Spindle is not turning, please check spindle circuit breaker"));
        } else {
            handler_show_status(ctx, "");
        }
        node->handler = nullptr;
        return 1;
    case HM_QUEUED: node->flags |= NODE_DRAIN_AFTER; return 1;
    default: return 1;
    }
}

void sc_install_handlers(ControlContext* ctx) {
    ExecServices& exec = kernel_services().exec;
    // The context owns its tables. They are replaced by fresh copies before any entry is set, so
    // the changes below stay with this context, and entries set before this call are lost.
    delete[] ctx->handlers;
    ctx->handlers = exec.handlerTableCopy();
    delete[] ctx->transforms;
    ctx->transforms = exec.transformTableCopy();
    for (int type : {CMD_FEED_MOVE, CMD_RAPID, CMD_ARC_CW, CMD_ARC_CCW}) ctl_set_handler(ctx, type, sc_move_handler);
    for (int type : {CMD_OUTPUT_ON, CMD_OUTPUT_OFF, CMD_AUX_ON, CMD_AUX_OFF})
        ctl_set_handler(ctx, type, sc_output_handler);
    ctl_set_handler(ctx, CMD_SPINDLE, sc_spindle_handler);
    ctl_set_handler(ctx, CMD_LINE, sc_line_handler);
    ctl_set_handler(ctx, CMD_SPINDLE_SPEED, sc_spindle_speed_handler);
    ctl_set_handler(ctx, CMD_EXACT_STOP, sc_exact_stop_handler);
    ctl_set_handler(ctx, CMD_WAIT_SPINDLE, sc_wait_spindle_handler);
    ctl_set_transform(ctx, CMD_REFERENCE_RETURN, sc_home_transform);
    KernelServices& services = kernel_services();
    // Read once at installation: a later change of dialect takes effect only when the handlers are
    // installed again.
    if (services.latheDialect) {
        // A lathe without its turret changes tools by hand as on the card
        // back-ends; its controller cuts threads with a cycle of its own.
        ctl_set_handler(ctx, CMD_TOOL_CHANGE, hw_manual_tool_change);
        ctl_set_transform(ctx, CMD_CANNED_CYCLE, sc_lathe_cycle_transform);
    }
    ctl_add_action(ctx, 1, 0, services.fourthAxisWordAction);
    // The changer is made after the handlers; the M6 action of the changers
    // falls back on the manual change when there is none.
    ctl_add_action(ctx, 1, 9,
                   services.atcToolChangeAction ? services.atcToolChangeAction : services.toolChangeManualAction);
}

}  // namespace networked
