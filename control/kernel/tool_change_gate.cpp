// The gate a tool change sets around its sequence: while it is set the
// context knows a change is under way (the changer's own steps run); the
// look-ahead waits at the gate's block so nothing after the change is
// planned with the wrong tool.
#include <cstdint>

#include "control/kernel/command_handlers.h"
#include "control/kernel/handler_support.h"

int32_t ctl_tool_change_gate(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD) {
        if (ControlContext* ctx = engine_context(first)) handler_set_barrier(ctx, true);
        return 1;
    }
    if (message != HM_START) return 1;
    ControlContext* ctx = context_arg(first);
    QueueNode* node = node_arg(second);
    const auto value = reinterpret_cast<uintptr_t>(node->block->callback.argument);
    ctx->toolChangeGate = value == 0 ? 1 : 0;
    handler_set_barrier(ctx, false);
    node->handler = nullptr;
    return 1;
}
