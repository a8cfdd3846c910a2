// The stages of the look-ahead: PARSE buffer to Cutter Comp buffer (with the
// look-ahead message), Cutter Comp buffer to INTERPRET buffer (with the
// transform), INTERPRET buffer to PENDING buffer (with the sequence
// generators), and the PENDING buffer into queue nodes.
#include "control/kernel/exec/comp_stage.h"
#include "control/kernel/exec/command_transforms.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/exec/lookahead.h"

namespace {

// A generator that neither emits nor ends gets this many calls per step,
// so that a faulty one cannot hold the run thread in one step for ever.
constexpr int kGeneratorCallsPerStep = 64;

bool is_error(const CommandBlock* b) { return b->type == CMD_ERROR || b->type == CMD_ERROR_LIST; }

bool barrier_raised(const ExecEngine* e) { return e->ctx && e->ctx->HasRunFlags(RUN_QUEUE_BARRIER); }

void send_lookahead(ExecEngine* e, CommandBlock* block) {
    const CommandHandler handler = exec_get_handler(e, block->type);
    if (!handler) return;
    const MessageHook* hook = e->ctx ? &e->ctx->messageHooks[block->type] : nullptr;
    if (hook && (hook->messages & handler_message_bit(HM_LOOKAHEAD)))
        hook->hook(e, block, HM_LOOKAHEAD);
    else
        handler(e, block, HM_LOOKAHEAD);
}

int32_t append_new_error(BlockList* list, int32_t code) {
    CommandBlock* error = exec_new_error(code);
    if (!error) return IERR_NO_MEMORY;
    blist_push_back(list, error);
    return 0;
}

// The blocks the compensation step hands over: moves, corners, the end of
// compensation, offset changes, cancels, and the blocks that end a program.
bool for_compensation_step(uint32_t type) {
    switch (type) {
    case CMD_END:
    case CMD_FEED_MOVE:
    case CMD_RAPID:
    case CMD_ARC_CW:
    case CMD_ARC_CCW:
    case CMD_CORNER:
    case CMD_COMP_END:
    case CMD_ERROR:
    case CMD_COMP_OFFSET:
    case CMD_ERROR_LIST:
    case CMD_COMP_CANCEL: return true;
    default: return false;
    }
}

void compensate(ExecEngine* e, CommandBlock* block) {
    const int32_t result = comp_step(e, block, &e->compList, &e->compHoldList);
    if (result == 0) return;
    // The error owns the block unless the step kept it.
    const bool kept = blist_contains(&e->compList, block) || blist_contains(&e->compHoldList, block);
    CommandBlock* error = exec_new_error(result, kept ? nullptr : block);
    if (!error) {
        if (!kept) block_free(block);
        return;
    }
    // The error goes out behind what the compensation has released and ends
    // the run there. Held back, it would ride out with the next element,
    // after that element's corner and connecting lines had run.
    blist_push_back(&e->compList, error);
}

void route_to_compensation(ExecEngine* e, CommandBlock* block) {
    switch (block->type) {
    case CMD_COMP_START_LEFT:
    case CMD_COMP_START_RIGHT:
        comp_begin(block);
        blist_push_back(&e->compList, block);
        return;
    case CMD_COMP_MODE:
        comp_set_mode(block->intValue);
        blist_push_back(&e->compList, block);
        return;
    default: break;
    }
    const int32_t phase = comp_state().phase;
    if (phase == COMP_PHASE_OFF || phase == COMP_PHASE_CANCELLED) {
        // Nothing may stay behind a compensation that is no longer active.
        blist_append_list(&e->compList, &e->compHoldList);
        blist_push_back(&e->compList, block);
    } else if (for_compensation_step(block->type)) {
        compensate(e, block);
    } else {
        blist_push_back(&e->compHoldList, block);
    }
}

CommandBlock* new_line_move_block(uint32_t type, const AxisPoint& end, const Point4& start, double feed,
                                  uint32_t flags) {
    CommandBlock* move = type == CMD_FEED_MOVE ? block_new_feed_move(end, feed, start) : block_new_rapid(end, start);
    if (move) move->line.flags |= flags;
    return move;
}

void add_held_move(ExecEngine* e) {
    if (!e->heldMoveType) return;
    const uint32_t type = e->heldMoveType;
    e->heldMoveType = 0;
    const LineMoveData& m = e->heldMove;
    exec_add_command(e, new_line_move_block(type, m.end, m.start, m.feed, m.flags));
}

// A generated move may wait for the end of its call to be taken whole when
// it would be the next block to run: nothing generated before it waits in
// the INTERPRET or PENDING buffer, and no skipping, hook or transform would
// see its block.
bool may_hold_move(const ExecEngine* e, uint32_t type) {
    const ControlContext* ctx = e->ctx;
    if (!ctx || !ctx->takeGeneratedMove || (type != CMD_FEED_MOVE && type != CMD_RAPID)) return false;
    const CommandBlock* head = e->interpretList.first;
    return !e->pendingList.first && head && head->type == CMD_SEQUENCE && !(e->flags & ENGINE_SKIPPING) &&
           !ctx->messageHooks[type].hook && !transform_get(e->transforms, type);
}

// At the end of a generator's call: the held move is taken, or added with
// its block when the context does not take it.
void end_generator_call(ExecEngine* e) {
    if (!e->heldMoveType) return;
    ControlContext* ctx = e->ctx;
    if (ctx && ctx->takeGeneratedMove && ctx->takeGeneratedMove(ctx, e->heldMoveType, e->heldMove)) {
        e->heldMoveType = 0;
        return;
    }
    add_held_move(e);
}

int32_t run_generator(ExecEngine* e, CommandBlock* sequence) {
    if (barrier_raised(e)) return 0;
    SequenceData& seq = sequence->sequence;
    const uint32_t before = e->interpretList.count;
    for (int calls = 0; seq.generator && seq.step != -1 && calls < kGeneratorCallsPerStep; ++calls) {
        seq.generator(e, sequence);
        end_generator_call(e);
        if (e->interpretList.count != before) break;
    }
    if ((seq.step == -1 || !seq.generator) && blist_remove(&e->interpretList, sequence)) block_free(sequence);
    return 0;
}

}  // namespace

CommandBlock* exec_new_error(int32_t code, CommandBlock* chained, const char* text) {
    return block_new_error(chained, code, text ? text : interp_error_text(code));
}

BlockList* exec_list_holding(ExecEngine* e, const CommandBlock* block) {
    if (blist_contains(&e->parseList, block)) return &e->parseList;
    if (blist_contains(&e->interpretList, block)) return &e->interpretList;
    return nullptr;
}

int32_t exec_stage_comp(ExecEngine* e) {
    CommandBlock* head = e->parseList.first;
    if (!head) return append_new_error(&e->compHoldList, IERR_PARSE_BUFFER_EMPTY);
    const bool barrierBefore = barrier_raised(e);
    // A handler may put blocks ahead of its own, or take its own away: the
    // message goes to each new head until the head stays.
    for (;;) {
        send_lookahead(e, head);
        CommandBlock* now = e->parseList.first;
        if (!now) return 0;
        if (now == head) break;
        head = now;
    }
    blist_remove(&e->parseList, head);
    route_to_compensation(e, head);
    // While compensating, a block that raised the barrier waits for the next
    // move, which the barrier keeps from being read.
    if (!barrierBefore && barrier_raised(e) && comp_active()) e->flags |= ENGINE_COMP_HOLDS_BARRIER;
    return 0;
}

int32_t exec_stage_comp_out(ExecEngine* e) {
    CommandBlock* head = e->compList.first;
    if (head) {
        blist_remove(&e->compList, head);
        if (is_error(head)) e->flags |= ENGINE_COMP_DONE;
    } else {
        e->flags |= ENGINE_COMP_DONE;
        head = exec_new_error(IERR_COMP_BUFFER_EMPTY);
        if (!head) return IERR_NO_MEMORY;
    }
    const CommandBlock* frontBefore = e->interpretList.first;
    CommandBlock* result = exec_apply_transform(e, head);
    if (!result) return 0;
    // A transform may leave blocks at the front of the INTERPRET buffer (a
    // machine move waiting behind its safe-rapid lift): what it returns goes
    // ahead of them. Otherwise the block joins the end of the buffer.
    if (e->interpretList.first != frontBefore)
        blist_push_front(&e->interpretList, result);
    else
        blist_push_back(&e->interpretList, result);
    return 0;
}

int32_t exec_stage_interpret(ExecEngine* e) {
    CommandBlock* head = e->interpretList.first;
    if (!head) {
        e->flags |= ENGINE_INTERPRET_DONE;
        return append_new_error(&e->pendingList, IERR_INTERPRET_BUFFER_EMPTY);
    }
    if (head->type == CMD_SEQUENCE) return run_generator(e, head);
    blist_remove(&e->interpretList, head);
    if (!exec_is_executable(e, head)) {
        block_free(head);
        return 0;
    }
    blist_push_back(&e->pendingList, head);
    if (is_error(head)) e->flags |= ENGINE_INTERPRET_DONE;
    return 0;
}

bool exec_is_executable(const ExecEngine* e, const CommandBlock* block) {
    if (!exec_get_handler(e, block->type)) return false;
    return !((e->flags & ENGINE_SKIPPING) && exec_backend_type(e, block));
}

int exec_has_ready(ExecEngine* e) {
    while (!(e->flags & ENGINE_QUEUE_CLOSED) && e->pendingList.first) {
        CommandBlock* head = e->pendingList.first;
        if (exec_is_executable(e, head)) return 1;
        blist_remove(&e->pendingList, head);
        block_free(head);
    }
    return 0;
}

int32_t exec_take_ready(ExecEngine* e, QueueNode* node) {
    CommandBlock* head = e->pendingList.first;
    if (head) {
        blist_remove(&e->pendingList, head);
    } else {
        head = exec_new_error(IERR_PENDING_BUFFER_EMPTY);
        if (!head) return IERR_NO_MEMORY;
    }
    node->handler = exec_get_handler(e, head->type);
    if (node->handler && e->ctx) node->hookMessages = e->ctx->messageHooks[head->type].messages;
    if (node->handler)
        node->ignoredMessages = static_cast<uint8_t>(handler_ignored_messages(node->handler) & ~node->hookMessages);
    node->block = head;
    return 0;
}

int32_t exec_add_command(ExecEngine* e, CommandBlock* block) {
    // A move held from earlier in the call runs after this block: it goes
    // its usual way first.
    add_held_move(e);
    if (!block) return IERR_NO_MEMORY;
    CommandBlock* const remembered = e->parseList.first;
    blist_push_front(&e->parseList, block);
    // What one emitted block becomes (a safe rapid may become two moves)
    // keeps its order; the whole goes to the front of the INTERPRET buffer.
    BlockList produced;
    while (e->parseList.first && e->parseList.first != remembered) {
        CommandBlock* front = e->parseList.first;
        send_lookahead(e, front);
        if (e->parseList.first != front) continue;
        blist_remove(&e->parseList, front);
        CommandBlock* result = exec_apply_transform(e, front);
        if (result == front)
            blist_push_back(&produced, front);
        else if (result)
            blist_push_front(&e->parseList, result);
    }
    blist_append_list(&produced, &e->interpretList);
    e->interpretList = produced;
    return 0;
}

int32_t exec_add_line_move(ExecEngine* e, uint32_t type, const AxisPoint& end, const Point4& start, double feed,
                           uint32_t flags) {
    add_held_move(e);
    if (may_hold_move(e, type)) {
        e->heldMoveType = type;
        e->heldMove.end = end;
        e->heldMove.start = start;
        e->heldMove.feed = feed;
        e->heldMove.flags = flags;
        return 0;
    }
    return exec_add_command(e, new_line_move_block(type, end, start, feed, flags));
}

int exec_insert_command(ExecEngine* e, CommandBlock* block, bool atFront) {
    if (!block) return 1;
    CommandBlock* head = e->parseList.first;
    if (atFront || !head)
        blist_push_front(&e->parseList, block);
    else
        blist_insert_before(&e->parseList, head->next, block);
    return 1;
}
