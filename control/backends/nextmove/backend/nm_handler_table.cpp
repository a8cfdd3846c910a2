// The handler and transform tables of a NextMove run: copies of the
// kernel's defaults with the types that reach the card patched in.
#include "control/backends/nextmove/backend/nm_handlers.h"
#include "control/backends/shared/manual_tool_change.h"
#include "control/backends/nextmove/backend/nm_measure_tool.h"
#include "control/backends/nextmove/backend/nm_probe.h"
#include "control/backends/nextmove/backend/nm_reference.h"
#include "control/backends/nextmove/backend/nm_rigid_tap.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/interp/canned_cycles.h"
#include "control/kernel/core/kernel_services.h"

namespace nextmove {

// Builds the tables in two layers: fresh copies of the kernel's defaults first, then this
// back-end's entries over them. Types not named here keep the kernel's behaviour.
void nm_install_handlers(ControlContext* ctx) {
    ExecServices& exec = kernel_services().exec;
    // The context owns its tables, so the old ones are released before the pointers are replaced;
    // a second call starts from clean defaults instead of patching an already patched table.
    delete[] ctx->handlers;
    ctx->handlers = exec.handlerTableCopy();
    delete[] ctx->transforms;
    ctx->transforms = exec.transformTableCopy();
    for (int type : {CMD_FEED_MOVE, CMD_RAPID, CMD_ARC_CW, CMD_ARC_CCW}) ctl_set_handler(ctx, type, nm_handle_motion);
    for (int type : {CMD_OUTPUT_ON, CMD_OUTPUT_OFF, CMD_AUX_ON, CMD_AUX_OFF})
        ctl_set_handler(ctx, type, nm_handle_output);
    ctl_set_handler(ctx, CMD_SPINDLE, nm_handle_spindle);
    ctl_set_handler(ctx, CMD_LINE, nm_handle_line);
    ctl_set_handler(ctx, CMD_SPINDLE_SPEED, nm_handle_spindle_speed);
    ctl_set_handler(ctx, CMD_EXACT_STOP, nm_handle_exact_stop);
    ctl_set_handler(ctx, CMD_WAIT_SPINDLE, nm_handle_wait_spindle);
    ctl_set_handler(ctx, CMD_SPINDLE_AXIS_MOVE, nm_handle_sync_move);
    ctl_set_handler(ctx, CMD_SET_POSITION, nm_handle_set_position);
    ctl_set_handler(ctx, CMD_SKIP_MOVE, nm_handle_skip_move);
    ctl_set_transform(ctx, CMD_REFERENCE_RETURN, nm_reference_transform);
    ctl_set_handler(ctx, CMD_TOOL_CHANGE, hw_manual_tool_change);
    ctl_set_handler(ctx, CMD_AUX_MOVE, nm_handle_probe_move);
    // Clears the transform that the copied table may hold for this type, leaving its handler set
    // above in charge.
    ctl_set_transform(ctx, CMD_AUX_MOVE, nullptr);
    KernelServices& services = kernel_services();
    ctl_add_action(ctx, 1, 0, services.fourthAxisWordAction);
    // The manual action is added only when the context lacks the changer capability.
    if (!ctx->HasCapability(CAP_ATC)) ctl_add_action(ctx, 1, 9, services.toolChangeManualAction);
    ctl_add_action(ctx, 1, 5, nm_measure_tool_action);
    // The tapper itself refuses the spindles that cannot follow the feed axis.
    cycle_set_rigid_tapper(&nm_rigid_tapper());
    // Without a device, or with a spindle that cannot orient, the four spindle types below keep
    // the kernel's default handlers.
    CNM* device = nm_device(ctx);
    CSpindle* spindle = device ? device->Spindle() : nullptr;
    if (spindle && spindle->SupportsOrientation()) {
        ctl_set_handler(ctx, CMD_SPINDLE_HOME, nm_handle_spindle_home);
        ctl_set_handler(ctx, CMD_SPINDLE_ORIENT, nm_handle_spindle_orient);
        ctl_set_handler(ctx, CMD_SPINDLE_MODE, nm_handle_spindle_mode);
        ctl_set_handler(ctx, CMD_SPINDLE_AXIS_MODE, nm_handle_spindle_sync);
        // Flags that are already set are kept; 7 is only the starting value for a context that has
        // none.
        if (ctx->spindleFlags.load() == 0) ctx->spindleFlags = 7;
    }
}

}  // namespace nextmove
