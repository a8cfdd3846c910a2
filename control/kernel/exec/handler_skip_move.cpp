// The skip move: a feed move that ends early when an input reaches a level,
// optionally continuing the program at a label.
#include <cmath>

#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/interp/interp_context.h"

namespace {

LabelJump g_jump = nullptr;

// Within this the interpreter's position still stands at the skip's end point
// (it was copied from it).
constexpr double kSamePosition = 1e-9;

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

// The interpreter put its machine position at the skip's end point when it
// made the block, and the lines after it are interpreted from there; the
// look-ahead reaches the block before the next line is read. A dropped skip
// never moves the machine, so its axes go back to the block's start: the
// following lines then run as if the skip were not there. A position that
// something else has moved on since is left as it is.
void forget_skip_end_point(ExecEngine* engine, const CommandBlock* block) {
    InterpreterContext* interp = engine ? engine->interp : nullptr;
    if (!interp) return;
    const SkipMoveData& s = block->skip;
    Point4 position = interp_machine_position(interp);
    for (int k = 0; k < 4; ++k) {
        if (!(s.end.mask & (1u << k))) continue;
        if (std::fabs(position[k] - s.end.v[k]) > kSamePosition) return;
        position[k] = s.start[k];
    }
    interp_set_machine_position(interp, position);
}

// A skip whose input is not enabled must not drive the tool towards the work
// with nothing to stop it: it is freed unexecuted.
void drop_skip_move(ExecEngine* engine, CommandBlock* block) {
    forget_skip_end_point(engine, block);
    handler_drop_block(engine, block);
}

}  // namespace

void handler_set_label_jump(LabelJump jump) { g_jump = jump; }

int32_t handler_skip_move(void* first, void* second, int32_t message) {
    if (message == HM_DISCARD) return 1;
    if (message == HM_LOOKAHEAD) {
        CommandBlock* b = block_arg(second);
        ControlContext* ctx = engine_context(first);
        if (input_enabled(ctx, b->skip.input))
            handler_raise_barrier_for(engine_arg(first), b);
        else
            drop_skip_move(engine_arg(first), b);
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
