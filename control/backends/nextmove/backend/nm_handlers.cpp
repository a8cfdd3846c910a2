// The NextMove command handlers: they prepare motion messages in their
// nodes and put entries on the device's queue, so outputs, spindle
// commands and line marks stay in step with the motion on the card.
#include "control/backends/nextmove/backend/nm_handlers.h"
#include "control/backends/nextmove/backend/nm_door_commands.h"

#include <cmath>

#include "control/kernel/core/block_list.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/lookahead.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

constexpr uint32_t kNodeSent = 0x1;
constexpr uint32_t kNodeDrainBoth = 0x24;

ControlContext* context_of(void* first) { return static_cast<ControlContext*>(first); }
QueueNode* node_of(void* second) { return static_cast<QueueNode*>(second); }

// A move whose end lies beyond the encoder's range on one of its axes
// becomes an error block in its place; arcs are not tested.
bool refuse_beyond_encoder(ExecEngine* e, CommandBlock* b) {
    ControlContext* ctx = e ? e->ctx : nullptr;
    CNM* device = ctx ? nm_device(ctx) : nullptr;
    // Once a stop code is set the block is left alone, so the first reason for stopping is not
    // followed by a limit error.
    if (!device || ctx->stopCode != STOP_NONE) return false;
    if (b->type != CMD_FEED_MOVE && b->type != CMD_RAPID) return false;
    const AxisPoint* end = block_end_point(b);
    if (!end) return false;
    bool beyond = false;
    for (int i = 0; i < 4 && i < ctx->axisCount; ++i) {
        const double range = device->EncoderRange(device->CardAxis(i));
        // Only axes named in the end point's mask count, and a range of 0 or less means no limit.
        // The limit is symmetric: with a range of 100, an end at -100.5 is refused and one at 100
        // passes.
        if ((end->mask & (1u << i)) && range > 0 && std::fabs(end->v[i]) > range) beyond = true;
    }
    if (!beyond) return false;
    // The list and the successor are noted before the block is unlinked, because they mark the
    // place where the error block has to go.
    BlockList* list = exec_list_holding(e, b);
    CommandBlock* next = b->next;
    if (list) blist_remove(list, b);
    CommandBlock* error = exec_new_error(IERR_ENCODER_LIMITS, b);
    // With no error block to put in its place the move is still dropped, and true tells the caller
    // not to touch it again.
    if (!error) {
        block_free(b);
        return true;
    }
    // Inserting before the old successor gives the error the move's former position; a move found
    // in no list has its error put into the parse list.
    blist_insert_before(list ? list : &e->parseList, next, error);
    return true;
}

}  // namespace

int32_t nm_chain(void* first, void* second, int32_t message) {
    return kernel_services().exec.handlerDefault(first, second, message);
}

// Common message switch for commands that travel through the device's queue; a shape supplies just
// the steps that differ. Look-ahead and discard are handled before the casts, because their
// arguments are the engine and a block, not the context and a node as in the later messages.
int32_t nm_queued_handler(void* first, void* second, int32_t message, const NmQueuedShape& shape) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD)
        return shape.early ? shape.early(first, second, message) : nm_chain(first, second, message);
    if (message == HM_FREE) return 1;
    ControlContext* ctx = context_of(first);
    QueueNode* node = node_of(second);
    if (!node || !node->block) return 1;
    switch (message) {
    case HM_POLL: return nm_poll_step(ctx);
    case HM_QUEUED:
        // Without a queued hook the message falls through to the shape's other hook, or is
        // answered with 1.
        if (!shape.queued) break;
        shape.queued(ctx, *node);
        return 1;
    case HM_STOP:
        if (shape.stop) shape.stop(ctx, *node);
        // The shape's stop hook runs first, so the context's state is up to date before this step
        // may pause the run at the line.
        return nm_stop_step(ctx, node->block);
    case HM_SEND: {
        CNM* device = nm_device(ctx);
        // A result of 0 reports that nothing was put on the queue.
        if (!device || !shape.send) return 0;
        node->flags |= kNodeSent;
        return shape.send(ctx, *device, *node) ? 1 : 0;
    }
    default: break;
    }
    return shape.other ? shape.other(first, second, message) : 1;
}

// Returns 1 when the node is finished. Each finished node uses up one completion from the device,
// which keeps nodes and card entries in step; without a device it returns 1 at once so that the
// run cannot wait forever.
int32_t nm_poll_step(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    if (!device) return 1;
    if (device->ConsumeCompletion()) return 1;
    // The card has paused although the run-flag hook did not ask for it and no completion is left
    // to collect, so the kernel is told through a feed hold request.
    if (device->PauseStatus() == 3 && g_nm_pausing.load() == 0 && device->CompletedCount() <= 0)
        ctl_set_run_flags(ctx, RUN_FEEDHOLD_REQUEST, 1);
    return 0;
}

// The positions are read even when the wait fails; the message then warns that they were taken in
// motion.
void nm_update_positions_at_rest(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    if (device && !device->WaitInPosition())
        handler_show_status(ctx, "Error: The axes did not come to rest; the position was read while moving.");
    ctl_update_positions(ctx);
}

// Runs as a node ends. If the card is held, the run is not yet marked paused and no completions
// remain, the pause is taken at this node; it counts as a single step only for a line block with
// single stepping on. The result is 1 in every case.
int32_t nm_stop_step(ControlContext* ctx, const CommandBlock* block) {
    CNM* device = nm_device(ctx);
    if (!device) return 1;
    const bool held = device->QueuesSwapped() || device->PauseStatus() == 3;
    if (held && !ctx->HasRunFlags(RUN_PAUSED) && device->CompletedCount() <= 0) {
        const bool single = block && block->type == CMD_LINE && ctx->HasRunFlags(RUN_SINGLE_STEP);
        nm_pause_at_line(ctx, single ? 1 : 0);
    }
    return 1;
}

// Feed moves, rapids and arcs: look-ahead checks the encoder range, queueing builds the message
// inside the node, and sending hands that prepared message to the device.
int32_t nm_handle_motion(void* first, void* second, int32_t message) {
    static const NmQueuedShape shape = {
        .early = [](void* first, void* second, int32_t message) -> int32_t {
            if (message == HM_DISCARD) return 1;
            // The block has been replaced or freed by now, so the kernel's look-ahead must not see
            // it.
            if (refuse_beyond_encoder(static_cast<ExecEngine*>(first), static_cast<CommandBlock*>(second))) return 1;
            return nm_chain(first, second, message);
        },
        .queued =
            [](ControlContext* ctx, QueueNode& node) {
                NMBackendRecord* record = nm_record(ctx);
                NMMotionMessage* m = nm_message_of(&node);
                if (!record || !m) return;
                // The message has to be built before the contour test, which works on it.
                nm_build_motion(ctx, *record, node.block, *m, &node);
                // Moves outside a run, or in a pause not made by the hold button, are sent without
                // blending. Forgetting the previous direction keeps the next contour test from
                // comparing with a move that came before this one. A pause by the hold button
                // during a run still takes the contour test.
                const bool plain = !ctx->HasRunFlags(RUN_RUNNING) ||
                                   (ctx->HasRunFlags(RUN_PAUSED) && !ctx->HasRunFlags(RUN_HOLD_BUTTON));
                if (plain) {
                    m->flags &= ~NMM_FLAG_BLEND;
                    record->previousKnown = 0;
                } else {
                    nm_contour_test(ctx, *record, node.block, *m);
                }
            },
        .send =
            [](ControlContext*, CNM& device, QueueNode& node) {
                const NMMotionMessage* m = nm_message_of(&node);
                return m && device.QueueMotion(*m);
            },
    };
    return nm_queued_handler(first, second, message, shape);
}

namespace {

struct OutputRequest {
    int output;
    bool on;
};

OutputRequest output_of(const CommandBlock* block) {
    // Auxiliary commands have a fixed output, 110, whatever value the block carries. An output-off
    // command with value 3 gives output 3, off.
    const bool aux = block->type == CMD_AUX_ON || block->type == CMD_AUX_OFF;
    return {aux ? 110 : block->intValue, block->type == CMD_OUTPUT_ON || block->type == CMD_AUX_ON};
}

}  // namespace

int32_t nm_handle_output(void* first, void* second, int32_t message) {
    static const NmQueuedShape shape = {
        .early = [](void* first, void* second, int32_t message) -> int32_t {
            if (message == HM_DISCARD) return 1;
            auto* engine = static_cast<ExecEngine*>(first);
            auto* block = static_cast<CommandBlock*>(second);
            // With no engine, context or device the options cannot be asked, so the block goes on
            // to the kernel's look-ahead.
            CNM* device = engine && engine->ctx ? nm_device(engine->ctx) : nullptr;
            const OutputRequest r = output_of(block);
            // Outputs whose option the machine lacks never reach the card.
            const bool missing = device && ((r.output == 101 && !(device->Options() & 0x10)) ||
                                            (r.output == 3 && !(device->Options() & 0x8)));
            if (!missing) return nm_chain(first, second, message);
            handler_drop_block(engine, block);
            return 1;
        },
        .queued =
            [](ControlContext* ctx, QueueNode& node) {
                // The door actuator and the air output wait on the machine in
                // nodes of their own.
                const bool program = node.block->type == CMD_OUTPUT_ON || node.block->type == CMD_OUTPUT_OFF;
                const int output = output_of(node.block).output;
                // Only the program's output commands are redirected; auxiliary ones stay on the
                // queue.
                if (!program || (output != 101 && output != 3)) return;
                node.handler = output == 101 ? nm_door_output_command : nm_aux3_output_command;
                // The new handler has missed the message now being delivered, so it is passed on
                // by hand; otherwise its drain flags and step counter would not be set up.
                node.handler(ctx, &node, HM_QUEUED);
            },
        .stop =
            [](ControlContext* ctx, QueueNode& node) {
                const OutputRequest r = output_of(node.block);
                // The context's own output image changes when the node ends, not when the entry is
                // queued, so it follows the motion.
                ctx->outputs.Set(r.output, r.on);
            },
        .send =
            [](ControlContext*, CNM& device, QueueNode& node) {
                const OutputRequest r = output_of(node.block);
                const bool withCompletion = node.block->type == CMD_OUTPUT_ON || node.block->type == CMD_OUTPUT_OFF;
                return device.QueueOutput(r.output, r.on, withCompletion);
            },
    };
    return nm_queued_handler(first, second, message, shape);
}

// Has its own switch because its queue entry is made at HM_START, while HM_SEND only checks the
// door and marks the node.
int32_t nm_handle_spindle(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD) return nm_chain(first, second, message);
    if (message == HM_DISCARD || message == HM_FREE) return 1;
    ControlContext* ctx = context_of(first);
    QueueNode* node = node_of(second);
    CNM* device = nm_device(ctx);
    if (!node || !node->block || !device) return 1;
    const int value = node->block->intValue;
    switch (message) {
    case HM_START: {
        // Output 8 is on for value 2 and off for value 1, and is switched only when it differs. It
        // has to be right before output 0 is queued, so a failed switch returns 0 and the spindle
        // is not turned on.
        if ((value == 1 || value == 2) && device->IsOutputOn(8) != (value == 2)) {
            if (!device->SetOutput(8, value == 2)) return 0;
        }
        const bool queued = device->QueueOutput(0, value != 0, false);
        if (value == 0) ctl_note_spindle_stop(ctx);
        return queued ? 1 : 0;
    }
    case HM_POLL: return nm_poll_step(ctx);
    case HM_STOP:
        ctx->outputs.Set(0, value != 0);
        // A stop leaves output 8 as it was in the image, just as HM_START does on the card.
        if (value != 0) ctx->outputs.Set(8, value == 2);
        return nm_stop_step(ctx, node->block);
    // HM_START switches output 8 directly and not through the queue, so this node must not overlap
    // the motion around it.
    case HM_QUEUED: node->flags |= kNodeDrainBoth; return 1;
    case HM_SEND:
        // Starting is refused while status bit 1 is set or the door actuator output is on; value 0
        // skips the test, so a stop command is not held back by the door.
        if (value != 0 && (device->IsStatusBitSet(1) || device->IsOutputOn(101))) {
            ctx->stopCode = STOP_DOOR_OPEN;
            return 1;
        }
        node->flags |= kNodeSent;
        return 1;
    default: return 1;
    }
}

// The mark travels on the device's queue, so the line changes in step with the motion. The
// kernel's default handler still does the work when the node ends, and before the common stop step
// may pause there.
int32_t nm_handle_line(void* first, void* second, int32_t message) {
    static const NmQueuedShape shape = {
        .stop = [](ControlContext* ctx, QueueNode& node) { nm_chain(ctx, &node, HM_STOP); },
        .send = [](ControlContext*, CNM& device,
                   QueueNode& node) { return device.QueueLineMark(node.block->lineText.data[0]); },
        .other = nm_chain,
    };
    return nm_queued_handler(first, second, message, shape);
}

// The card gets whole numbers, cut off and not rounded: 1200.7 is queued as 1200, while the
// context keeps 1200.7 once the node ends.
int32_t nm_handle_spindle_speed(void* first, void* second, int32_t message) {
    static const NmQueuedShape shape = {
        .stop = [](ControlContext* ctx, QueueNode& node) { ctx->spindleSpeed = node.block->realValue; },
        .send = [](ControlContext*, CNM& device,
                   QueueNode& node) { return device.QueueSpindleSpeed(static_cast<int>(node.block->realValue)); },
    };
    return nm_queued_handler(first, second, message, shape);
}

// Exact stop works by narrowing the send-ahead window to one move, so the next move is not sent
// early. Starts may nest: on, on, off, off saves the windows at the first and restores them at the
// last.
int32_t nm_handle_exact_stop(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return nm_chain(first, second, message);
    if (message == HM_FREE) return 1;
    ControlContext* ctx = context_of(first);
    QueueNode* node = node_of(second);
    NMBackendRecord* record = nm_record(ctx);
    if (!node || !node->block || !record) return 1;
    // Earlier moves finish under the window they were sent with before it changes.
    if (message == HM_QUEUED) node->flags |= NODE_DRAIN_BEFORE;
    if (message != HM_START) return 1;
    if (node->block->intValue) {
        // Only the outermost start saves; an inner one would store the narrowed value 1 and the
        // old window would be lost.
        if (record->exactStopNesting == 0) {
            record->savedSendWindow = ctx->sendWindow;
            record->savedMovesBuffered = ctx->maxMovesBuffered;
            ctx->sendWindow = ctx->maxMovesBuffered = 1;
        }
        ++record->exactStopNesting;
    } else if (record->exactStopNesting > 0 && --record->exactStopNesting == 0) {
        // An end without a start does not get here, since the count must be above 0 first. A saved
        // value of 0 or less is replaced by a default, 511 moves or the size of the node pool.
        ctx->maxMovesBuffered = record->savedMovesBuffered > 0 ? record->savedMovesBuffered : 511;
        ctx->sendWindow = record->savedSendWindow > 0 ? record->savedSendWindow : node_pool_size();
    }
    return 1;
}

namespace {

// Value 1 waits for input 121 to come on; any other value waits for input 222 to go off.
bool spindle_wait_done(const ControlContext* ctx, int value) {
    return value == 1 ? ctl_input_on(ctx, 121) : !ctl_input_on(ctx, 222);
}

}  // namespace

// Waits by polling, so the run thread is not blocked; the wait has no time limit of its own.
int32_t nm_handle_wait_spindle(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return nm_chain(first, second, message);
    if (message == HM_FREE) return 1;
    ControlContext* ctx = context_of(first);
    QueueNode* node = node_of(second);
    if (!node || !node->block) return 1;
    const int value = node->block->intValue;
    switch (message) {
    case HM_START:
        // If the condition already holds, the handler is taken off the node, so no wait text is
        // shown and none has to be cleared.
        if (spindle_wait_done(ctx, value))
            node->handler = nullptr;
        else
            handler_show_status(ctx, translated(value == 1 ? "Waiting for Spindle to be At Speed..."
                                                           : "Waiting for Spindle to Stop Rotating..."));
        return 1;
    case HM_POLL: return spindle_wait_done(ctx, value) ? 1 : 0;
    case HM_STOP:
        // Removes the text that HM_START put up.
        handler_show_status(ctx, "");
        node->handler = nullptr;
        return 1;
    case HM_QUEUED: node->flags |= NODE_DRAIN_AFTER; return 1;
    default: return 1;
    }
}

}  // namespace nextmove
