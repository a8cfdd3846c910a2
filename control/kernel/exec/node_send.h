#pragma once
// How a queue node's messages reach its handler, or the hook in front of
// the handler for the messages the hook takes (ctl_set_message_hook).

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"

// `without` when the node has no handler: a handler that clears the node's
// handler gives up the rest of its messages, its hook's included. A hook
// taken away while the node waited leaves the messages to the handler.
inline int32_t node_send(ControlContext* ctx, QueueNode* node, int32_t message, int32_t without) {
    if (!node->handler) return without;
    if (node->ignoredMessages & handler_message_bit(message)) return 1;
    if (node->hookMessages & handler_message_bit(message)) {
        const CommandHandler hook = ctx->messageHooks[node->block->type].hook;
        if (hook) return hook(ctx, node, message);
    }
    return node->handler(ctx, node, message);
}
