// What the lathe edition does differently on the networked controller: the
// turret indexes itself on an "M6T" line, and a thread cycle is the
// controller's own G76 (two lines) rather than passes of moves.
#include <new>

#include "control/backends/networked/backend/sc_backend.h"
#include "control/backends/shared/hw_routines.h"
#include "control/kernel/core/block_list.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/interp/canned_cycles.h"
#include "control/kernel/interp/interp_context.h"
#include "control/lathe/lathe_cycles.h"

namespace networked {

namespace {

constexpr int32_t kThreadSequenceKind = 4;
constexpr int32_t kSequenceEnd = 10;

// A callback node that is one controller queue item of its own: `fill`
// writes the item once the node is queued; it is sent, polled and stopped
// as every queued move.
template <typename Fill>
int32_t own_item(void* first, void* second, int32_t message, const Fill& fill) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD || message == HM_FREE) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    if (!ctx || !node || !node->block) return 1;
    switch (message) {
    case HM_QUEUED: {
        SCQueueItem* item = sc_item_of(node);
        HwBackendRecord* record = hw_record(ctx);
        if (!item || !record) return 1;
        *item = SCQueueItem{};
        item->index = static_cast<int32_t>(hw_next_command_number(*record, node));
        fill(*ctx, *node, *item);
        return 1;
    }
    case HM_SEND: return sc_send_item(ctx, node);
    case HM_POLL: return sc_move_poll(ctx);
    case HM_STOP: return sc_move_stop(ctx, node->block);
    default: return 1;
    }
}

// A thread cycle on its way to the controller: the cycle command and the
// block's Q and R as the interpreter had them when the cycle was set up.
struct ThreadCycle {
    CommandBlock* cycle = nullptr;  // owned
    double q = 0, taper = 0;
    ~ThreadCycle() { block_free(cycle); }
};

ThreadCycle* thread_of(const CommandBlock* callback) {
    return static_cast<ThreadCycle*>(callback ? callback->callback.argument : nullptr);
}

void fill_thread(const ThreadCycle& thread, SCQueueItem& item) {
    const CannedCycleData& c = thread.cycle->cycle;
    item.kind = SC_ITEM_THREAD;
    // The cycle keeps its end on Z and X whatever the block's words (the
    // first axis is out of the mask as the bottom); the others stay.
    for (int axis = 0; axis < 4; ++axis) item.end[axis] = axis < 2 ? c.end.v[axis] : c.start[axis];
    item.feed = c.feed;
    item.threadQ = thread.q;
    item.threadTaper = thread.taper;
    item.threadShift = item.end[1] - c.start[1];
}

// The callback owns the cycle from the generator on; its block's release
// (HM_DISCARD) frees it.
int32_t thread_handler(void* first, void* second, int32_t message) {
    if (message == HM_DISCARD) {
        auto* block = static_cast<CommandBlock*>(second);
        delete thread_of(block);
        if (block) block->callback.argument = nullptr;
        return 1;
    }
    return own_item(first, second, message, [](ControlContext&, QueueNode& node, SCQueueItem& item) {
        if (const ThreadCycle* thread = thread_of(node.block); thread && thread->cycle) fill_thread(*thread, item);
    });
}

int32_t thread_generator(ExecEngine* engine, CommandBlock* sequence) {
    auto* thread = static_cast<ThreadCycle*>(sequence->sequence.state);
    if (!engine) {
        delete thread;
        sequence->sequence.state = nullptr;
        return 1;
    }
    if (sequence->sequence.step != 0 || !thread) {
        sequence->sequence.step = -1;
        return 1;
    }
    CommandBlock* callback = block_new_callback(thread_handler, thread);
    if (!callback) return 0;
    sequence->sequence.state = nullptr;
    exec_add_command(engine, callback);
    sequence->sequence.step = kSequenceEnd;
    return 1;
}

}  // namespace

int32_t sc_turret_index_handler(void* first, void* second, int32_t message, int station) {
    return own_item(first, second, message, [station](ControlContext&, QueueNode&, SCQueueItem& item) {
        item.kind = SC_ITEM_TOOL_CHANGE;
        item.tool = station;
    });
}

CommandBlock* sc_lathe_cycle_transform(ExecEngine* engine, CommandBlock* block) {
    if (!block || block->cycle.kind != lathe::LATHE_THREAD) return lathe::lathe_cycle_transform(engine, block);
    const InterpreterContext* interp = engine->interp;
    if (const int32_t e = lathe::lathe_cycle_check_words(block->cycle.kind, interp)) {
        CommandBlock* error = exec_new_error(e, block);
        if (!error) block_free(block);
        return error;
    }
    auto* thread = new (std::nothrow) ThreadCycle;
    if (!thread) {
        block_free(block);
        return exec_new_error(IERR_NO_MEMORY);
    }
    thread->cycle = block;
    thread->q = (interp->cycle.words & CYCLE_Q_SET) ? interp->cycle.peck : 0.0;
    thread->taper = (interp->cycle.words & CYCLE_R_SET) ? interp->cycle.rAmount : 0.0;
    CommandBlock* sequence = block_new_sequence(kThreadSequenceKind, thread, thread_generator);
    if (!sequence) {
        delete thread;
        return exec_new_error(IERR_NO_MEMORY);
    }
    return sequence;
}

}  // namespace networked
