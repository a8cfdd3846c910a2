// The words of the record the tool changer's set-up and operating windows
// change, each behind a call of its own, so that the windows never write the
// record themselves.

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"

CATC* ctl_tool_changer(ControlContext* ctx) { return ctx ? ctx->toolChanger : nullptr; }

void ctl_keep_spindle_mode(ControlContext* ctx, bool keep) {
    if (keep)
        ctx->spindleFlags.fetch_or(SPINDLE_KEEP_MODE);
    else
        ctx->spindleFlags.fetch_and(~SPINDLE_KEEP_MODE);
}

void ctl_forget_spindle_home(ControlContext* ctx) { ctx->spindleFlags.fetch_and(~SPINDLE_HOMED); }

bool ctl_spindle_homed(const ControlContext* ctx) { return (ctx->spindleFlags.load() & SPINDLE_HOMED) != 0; }

void ctl_set_input_on(ControlContext* ctx, int n) { ctx->inputs.Set(n, true); }
