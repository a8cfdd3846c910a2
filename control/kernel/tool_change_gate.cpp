#include "control/kernel/tool_change_gate.h"

#include <atomic>

#include "control/kernel/exec/handler_support.h"

namespace {

// One controller context exists; its gate is kept here, read on the run
// thread and cleared at the end of every run.
std::atomic<int32_t> g_gate{0};

}  // namespace

int32_t ctl_tool_change_gate(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD) {
        if (ControlContext* ctx = engine_context(first)) handler_set_barrier(ctx, true);
        return 1;
    }
    if (message != HM_START) return 1;
    ControlContext* ctx = context_arg(first);
    QueueNode* node = node_arg(second);
    const auto value = reinterpret_cast<uintptr_t>(node->block->callback.argument);
    g_gate = value == 0 ? 1 : 0;
    handler_set_barrier(ctx, false);
    node->handler = nullptr;
    return 1;
}

bool ctl_tool_change_gate_is_set(const ControlContext*) { return g_gate != 0; }

void ctl_clear_tool_change_gate(ControlContext*) { g_gate = 0; }
