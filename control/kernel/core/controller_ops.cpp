/*
 * Supplies the shared filler operations and gives a context its own editable copy of the table in
 * force, so edits do not reach the table it was copied from.
 */
#include "control/kernel/core/controller_ops.h"

#include <memory>

#include "control/kernel/core/control_context.h"

int ops_nop_ok(ControlContext*) { return 1; }
int ops_nop_zero(ControlContext*) { return 0; }
void ops_nop(ControlContext*) {}

ControllerOps* ctl_writable_ops(ControlContext* ctx) {
    if (ctx->ownOps && ctx->ops == ctx->ownOps.get()) return ctx->ownOps.get();
    ctx->ownOps = ctx->ops ? std::make_unique<ControllerOps>(*ctx->ops) : std::make_unique<ControllerOps>();
    ctx->ops = ctx->ownOps.get();
    return ctx->ownOps.get();
}
