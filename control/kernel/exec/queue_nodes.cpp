// The life of a queue node on the run thread: made from a ready command,
// queued, sent to the back-end, started, polled until done, and freed.
#include <mutex>

#include "control/kernel/core/block_list.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/ctl_slots.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/node_send.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/exec/motion_queue.h"
#include "control/kernel/core/node_list.h"
#include "control/kernel/machine/queue_target.h"

namespace {

// The fill step queues a command only while this many nodes stay free, so
// that holds and the back-end's own commands always find one.
constexpr int kNodesKeptFree = 7;

// A command that lets these pass unanswered (queued, sent, done as soon as
// it is polled) needs no node when it drains directly.
constexpr uint8_t kNodeOnly = handler_message_bit(HM_QUEUED) | handler_message_bit(HM_SEND) |
                              handler_message_bit(HM_POLL);

int32_t send_to_handler(ControlContext* ctx, QueueNode* node, int32_t message, int32_t without) {
    return node_send(ctx, node, message, without);
}

// The finished move's end point is where the machine now stands. A set
// position has an end point too, but it is a shift of the program
// coordinates, not a place the machine went to.
void record_target(ControlContext* ctx, const QueueNode* node) {
    if (!node->block || node->block->type == CMD_SET_POSITION) return;
    const AxisPoint* end = block_end_point(node->block);
    if (end) ctl_record_target(ctx, node->block->type, *end);
}

// An error block hands its record to the context: the list block its
// parser record, the plain error a new record for the line being executed.
void take_error_record(ControlContext* ctx, QueueNode* node) {
    CommandBlock* block = node->block;
    ErrorRecord* record = nullptr;
    if (block->type == CMD_ERROR_LIST) {
        record = block->errorList.record;
        block->errorList.record = nullptr;
    } else {
        record = error_record_new(block->error.code, 1);
        if (record) {
            record->line = ctx->line;
            record->text = block->error.text;
        }
    }
    delete ctx->errorRecord;
    ctx->errorRecord = record;
}

int stop_at_result(ControlContext* ctx, QueueNode* node) {
    const uint32_t type = node->block ? node->block->type : CMD_NONE;
    if (type == CMD_ERROR || type == CMD_ERROR_LIST) {
        take_error_record(ctx, node);
        ctx->stopCode = STOP_PARSE_ERROR;
    } else if (ctx->stopCode == STOP_NONE) {
        ctx->stopCode = node->result;
    }
    return 0;
}

}  // namespace

QueueNode* ctl_new_node(ControlContext* ctx, QueueNode* previous) {
    QueueNode* node = node_alloc();
    if (!node) return nullptr;
    node->block = nullptr;
    node->handler = nullptr;
    node->result = 0;
    call_slot_void(ctx, &ControllerOps::ops_prepare_node, previous, node);
    return node;
}

int ctl_node_queued(ControlContext* ctx, QueueNode* node) { return send_to_handler(ctx, node, HM_QUEUED, 1); }

void ctl_free_node(ControlContext* ctx, QueueNode* node) { node_release(ctx, node); }

int ctl_node_storage_alloc(ControlContext* ctx, QueueNode* node) {
    return call_slot(ctx, &ControllerOps::ops_node_storage_alloc, 1, node);
}

int ctl_node_storage_free(ControlContext* ctx, QueueNode* node) {
    return call_slot(ctx, &ControllerOps::ops_node_storage_free, 1, node);
}

int ctl_fill_queue(ControlContext* ctx) {
    if (ctx->HasRunFlags(RUN_STARTING)) return 1;
    ExecEngine* engine = ctx->engine;
    if (!engine) return 0;
    if (exec_has_ready(engine) && node_pool_free_count() > kNodesKeptFree) {
        QueueNode* node = ctl_new_node(ctx, ctx->lastQueued);
        if (!node) return 1;
        if (exec_take_ready(engine, node) != 0) {
            ctl_free_node(ctx, node);
            return 0;
        }
        const int result = ctl_node_queued(ctx, node);
        ctx->lastQueued = node;
        node_list_push_back(ctx->pending, node);
        return result;
    }
    return exec_step(engine) == 0 ? 1 : 0;
}

int ctl_begin_drain(ControlContext* ctx) {
    ctx->drainRequest = 0;
    return call_slot(ctx, &ControllerOps::ops_begin_drain, 1);
}

int ctl_can_send(ControlContext* ctx) {
    if (ctx->movesSent >= ctx->maxMovesBuffered || ctx->nodesSent >= ctx->sendWindow) return 0;
    QueueNode* head = ctx->pending.first;
    if (head && (head->flags & NODE_DRAIN_BEFORE)) {
        head->flags &= ~NODE_DRAIN_BEFORE;
        ctx->drainRequest = 1;
    }
    if (ctx->drainRequest) {
        if (ctx->HasRunFlags(RUN_WAIT_DRAIN))
            ctx->drainRequest = 0;
        else if (!ctl_begin_drain(ctx))
            return 0;
    }
    return !ctx->HasRunFlags(RUN_WAIT_DRAIN) && ctx->pending.first ? 1 : 0;
}

int ctl_send_next_node(ControlContext* ctx) {
    QueueNode* node = ctx->pending.first;
    if (!node) return 0;
    if (!node->result) {
        const int sent =
            node->handler ? node_send(ctx, node, HM_SEND, 1) : call_slot(ctx, &ControllerOps::ops_send_node, 1, node);
        if (!sent) return 0;
    }
    if (node->flags & NODE_COUNTS_MOTION) ++ctx->movesSent;
    if (node->flags & NODE_DRAIN_AFTER) ctl_set_run_flags(ctx, RUN_WAIT_DRAIN, 1);
    ++ctx->nodesSent;
    node_list_pop_front(ctx->pending);
    node_list_push_back(ctx->sent, node);
    return 1;
}

int ctl_poll_current_node(ControlContext* ctx) {
    if (QueueNode* node = ctx->current) {
        if (ctx->nodeResetPending) {
            ctx->nodeResetPending = 0;
            call_slot(ctx, &ControllerOps::ops_node_reset, 1, node);
        } else {
            const int done =
                node->handler ? node_send(ctx, node, HM_POLL, 1) : call_slot(ctx, &ControllerOps::ops_motion_done, 1);
            if (!done) return 0;
            // A node that fails while it runs (a chain that found no file)
            // stops the run as a failure at its start would.
            if (node->result) stop_at_result(ctx, node);
        }
        record_target(ctx, node);
        send_to_handler(ctx, node, HM_STOP, 1);
        if (node->flags & NODE_COUNTS_MOTION) --ctx->movesSent;
        --ctx->nodesSent;
        queue_target_clear();
        ctx->current = nullptr;
        if (ctx->lastQueued == node) ctx->lastQueued = nullptr;
        ctl_free_node(ctx, node);
    }
    if (ctx->HasRunFlags(RUN_WAIT_DRAIN) && ctx->nodesSent == 0) ctl_set_run_flags(ctx, RUN_WAIT_DRAIN, 0);
    return 1;
}

int ctl_advance(ControlContext* ctx) {
    return ctl_poll_current_node(ctx) && ctx->stopCode == STOP_NONE && ctx->sent.first && !ctx->HasRunFlags(RUN_PAUSED)
               ? 1
               : 0;
}

void ctl_record_target(ControlContext* ctx, uint32_t type, const AxisPoint& end) {
    for (int i = 0; i < 4; ++i)
        if (end.mask & (1u << i)) ctx->lastTarget[i] = end.v[i];
    ctx->lastCommandType = static_cast<int32_t>(type);
}

int ctl_start_without_node(ControlContext* ctx) {
    ExecEngine* engine = ctx->engine;
    if (!engine || (ctx->ops && ctx->ops->ops_prepare_node)) return 0;
    CommandBlock* head = engine->pendingList.first;
    if (!head) return 0;
    QueueNode node;
    node.handler = exec_get_handler(engine, head->type);
    if (!node.handler) return 0;
    // As exec_take_ready makes them: a hook takes its messages from the
    // handler's ignored ones.
    node.hookMessages = ctx->messageHooks[head->type].messages;
    node.ignoredMessages = static_cast<uint8_t>(handler_ignored_messages(node.handler) & ~node.hookMessages);
    if ((node.ignoredMessages & kNodeOnly) != kNodeOnly) return 0;
    blist_remove(&engine->pendingList, head);
    node.block = head;
    // The life of a node drained directly, without its list moves: started,
    // polled (done), stopped unless the run stopped meanwhile, and freed.
    const bool started = send_to_handler(ctx, &node, HM_START, 1) && !node.result;
    if (node.result) stop_at_result(ctx, &node);
    if (started) {
        record_target(ctx, &node);
        if (ctx->stopCode == STOP_NONE) send_to_handler(ctx, &node, HM_STOP, 1);
    }
    send_to_handler(ctx, &node, HM_FREE, 1);
    block_free(node.block);
    return started ? 1 : -1;
}

int ctl_start_next_node(ControlContext* ctx, NodeStart how) {
    QueueNode* node = node_list_pop_front(ctx->sent);
    if (!node) return 1;
    ctx->current = node;
    const bool queued = how == NodeStart::Queued;
    if (queued) queue_target_set(node);
    if (node->result) return stop_at_result(ctx, node);
    const int started = send_to_handler(ctx, node, HM_START, 1);
    if (node->result) return stop_at_result(ctx, node);
    if (queued) ctl_set_state_flags(ctx, STATE_NODE_STARTED, 1);
    return started;
}
