/*
 * Works out where the tool tip stands from axis position, shift and tool offset, and opens the
 * library's set-up there.
 */
#include "control/lathe/lathe_tool_setup.h"

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/lathe/tool_library_client.h"

namespace lathe {

SetupPosition current_tool_position(ControlContext* ctx) {
    ctl_update_positions(ctx);
    double offsets[4];
    ctl_tool_length_point(ctx, ctx->currentTool.load(), offsets);
    SetupPosition at;
    // With position 5, shift 2 and offset 0.5, z is 3.5; an axis the machine lacks stays at 0.
    if (ctx->axisCount > 0) at.z = ctx->axes[0].position - ctx->positionShift[0] + offsets[0];
    if (ctx->axisCount > 1) at.x = ctx->axes[1].position - ctx->positionShift[1] + offsets[1];
    return at;
}

int setup_at_current_position(ControlContext* ctx, CTToolLibrary& library, int initialTool, std::int32_t window) {
    const SetupPosition at = current_tool_position(ctx);
    const int stations = ctx->toolChanger ? ctx->toolChanger->stationCount : 0;
    // The third argument is true when the machine is not in metric mode; without a changer the
    // station count is 0.
    return library.SetupAtPosition(initialTool, window, ctx->metric.load() == 0, stations, at.z, at.x);
}

}  // namespace lathe
