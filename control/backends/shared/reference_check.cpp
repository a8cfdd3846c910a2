// The last command of every back-end's reference return: it marks the
// machine homed, or stops the run naming the axes whose check failed.
#include <string>

#include "control/backends/shared/hw_routines.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/core/kernel_services.h"

namespace {

constexpr int32_t kReferenceCheckFailed = 13;

bool setting(const QueueNode* node) {
    return node && node->block && node->block->type == CMD_CALLBACK &&
           reinterpret_cast<intptr_t>(node->block->callback.argument) != 0;
}

std::string failure_text(const ControlContext* ctx) {
    std::string text = kernel_services().translate("Reference Point Check Failed: ");
    for (int i = 0; i < ctx->axisCount && i < 8; ++i) {
        if (!(ctx->refCheckFailed & (1u << i))) continue;
        text += ctx->axes ? ctx->axes[i].letter : "XYZA"[i & 3];
        text += ' ';
    }
    return text;
}

// The callback block becomes an error block: the run stops at it with the
// error's text, as at an error the interpreter found.
void fail(ControlContext* ctx, QueueNode* node) {
    hw_stop_at_error(ctx, node, kReferenceCheckFailed, failure_text(ctx).c_str());
}

}  // namespace

int32_t sc_reference_check_handler(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    if (!ctx || !node || !node->block || node->block->type != CMD_CALLBACK) return 1;
    const bool set = setting(node);
    switch (message) {
    case HM_QUEUED:
        if (!set) ctl_set_run_flags(ctx, RUN_STARTING, 1);
        return 1;
    case HM_POLL:
        if (!set && ctx->refCheckFailed) fail(ctx, node);
        return 1;
    case HM_STOP:
        if (set)
            ctl_set_homed(ctx, 1);
        else
            ctl_set_run_flags(ctx, RUN_STARTING, 0);
        return 1;
    default: return 1;
    }
}
