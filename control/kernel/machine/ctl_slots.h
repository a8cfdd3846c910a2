#pragma once
// Calling one operation slot of the back-end in force. A slot that must be
// filled but is not (a back-end still being written, a table swapped for a
// verify run) gives the fallback instead of a crash.

#include "control/kernel/core/control_context.h"

template <typename Member, typename R, typename... Args>
R call_slot(ControlContext* ctx, Member ControllerOps::*slot, R fallback, Args... args) {
    const ControllerOps* ops = ctx->ops;
    if (!ops || !(ops->*slot)) return fallback;
    return static_cast<R>((ops->*slot)(ctx, args...));
}

template <typename Member, typename... Args>
void call_slot_void(ControlContext* ctx, Member ControllerOps::*slot, Args... args) {
    const ControllerOps* ops = ctx->ops;
    if (ops && ops->*slot) (ops->*slot)(ctx, args...);
}

template <typename Member>
bool has_slot(const ControlContext* ctx, Member ControllerOps::*slot) {
    const ControllerOps* ops = ctx->ops;
    return ops && ops->*slot;
}
