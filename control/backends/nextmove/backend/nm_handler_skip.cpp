// The skip move on the card: a feed move that ends when an input reaches a
// level. Look-ahead, queueing and sending are the kernel's and the feed
// move's; the poll differs: after stopping the card it still polls the feed
// move, so the completion the stop produced is consumed by this node and
// never finishes a later one.
#include "control/backends/nextmove/backend/nm_handlers.h"
#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/program_flow.h"

namespace nextmove {

namespace {

int32_t poll_feed_move(ControlContext* ctx, QueueNode* node) {
    CommandBlock* skip = node->block;
    node->block = skip->skip.feedMove;
    const int32_t result = node->block ? nm_handle_motion(ctx, node, HM_POLL) : 1;
    node->block = skip;
    return result;
}

}  // namespace

int32_t nm_handle_skip_move(void* first, void* second, int32_t message) {
    if (message != HM_POLL) return handler_skip_move(first, second, message);
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    if (!ctx || !node || !node->block) return 1;
    const SkipMoveData& s = node->block->skip;
    if (ctl_input_on(ctx, s.input) == (s.level != 0)) {
        ctl_stop_motion(ctx);
        if (!ctl_update_positions(ctx)) {
            ctx->stopCode = STOP_COMM_ERROR;
            return 1;
        }
        ctl_sync_interp_position(ctx);
        if (s.jumpWanted && ctx->engine) exec_jump(ctx->engine, s.jumpLine, true);
    }
    return poll_feed_move(ctx, node);
}

}  // namespace nextmove
