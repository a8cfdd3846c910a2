// The skip move: a feed move that ends early when an input reaches a level,
// optionally continuing the program at a label.
#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/handler_support.h"

namespace {

LabelJump g_jump = nullptr;

bool input_enabled(const ControlContext* ctx, int n) { return ctx && ctx->validInputs.Test(n); }

// The message goes to the handler in force for feed moves (or the hook in
// front of it), with the node showing the skip's feed move for the call.
int32_t pass_to_feed_move(ControlContext* ctx, QueueNode* node, int32_t message) {
    CommandBlock* skip = node->block;
    CommandBlock* move = skip ? skip->skip.feedMove : nullptr;
    const CommandHandler handler = move ? exec_get_handler(ctx->engine, CMD_FEED_MOVE) : nullptr;
    if (!handler) return 1;
    const MessageHook& hook = ctx->messageHooks[CMD_FEED_MOVE];
    node->block = move;
    const int32_t result =
        (hook.messages & handler_message_bit(message)) ? hook.hook(ctx, node, message) : handler(ctx, node, message);
    node->block = skip;
    return result;
}

int32_t poll_skip_move(ControlContext* ctx, QueueNode* node) {
    const SkipMoveData& s = node->block->skip;
    if (ctl_input_on(ctx, s.input) != (s.level != 0)) return pass_to_feed_move(ctx, node, HM_POLL);
    ctl_stop_motion(ctx);
    if (!ctl_update_positions(ctx)) {
        if (ctx->stopCode == STOP_NONE) ctx->stopCode = STOP_COMM_ERROR;
    } else {
        ctl_sync_interp_position(ctx);
    }
    if (s.jumpWanted && g_jump && ctx->engine) g_jump(ctx->engine, s.jumpLine, 1);
    return 1;
}

}  // namespace

void handler_set_label_jump(LabelJump jump) { g_jump = jump; }

int32_t handler_skip_move(void* first, void* second, int32_t message) {
    if (message == HM_DISCARD) return 1;
    if (message == HM_LOOKAHEAD) {
        CommandBlock* b = block_arg(second);
        ControlContext* ctx = engine_context(first);
        if (input_enabled(ctx, b->skip.input))
            handler_set_barrier(ctx, true);
        else
            handler_drop_block(engine_arg(first), b);
        return 1;
    }
    ControlContext* ctx = context_arg(first);
    QueueNode* node = node_arg(second);
    if (!node->block) return 1;
    switch (message) {
    case HM_POLL: return poll_skip_move(ctx, node);
    case HM_STOP: handler_set_barrier(ctx, false); return pass_to_feed_move(ctx, node, message);
    case HM_QUEUED: node->flags |= NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER; return pass_to_feed_move(ctx, node, message);
    default: return pass_to_feed_move(ctx, node, message);
    }
}
