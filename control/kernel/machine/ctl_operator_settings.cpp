// The settings the operator's windows change, each a single word of the
// record, so that the windows never write the record themselves.

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"

void ctl_set_linear_feed(ControlContext* ctx, double feed) { ctx->linearFeed = feed; }

void ctl_set_jog_step(ControlContext* ctx, double step) { ctx->jogStep = step; }

void ctl_set_continuous_jog(ControlContext* ctx, uint8_t continuous) { ctx->continuousJog = continuous; }

void ctl_set_stop_code(ControlContext* ctx, uint8_t code) { ctx->stopCode = code; }

void ctl_restart_part_clock(ControlContext* ctx, int32_t now) {
    ctx->lastPartEnd = now;
    ctx->runStartTime = now;
}

void ctl_set_start_line(ControlContext* ctx, int32_t line) { ctx->startLine = line; }

void ctl_set_current_tool(ControlContext* ctx, int tool) { ctx->currentTool = tool; }

void ctl_set_tool_offset(ControlContext* ctx, size_t index, double value) {
    if (index < ctx->toolOffsets.size()) ctx->toolOffsets[index] = value;
}

void ctl_set_motion_flags(ControlContext* ctx, uint8_t mask) { ctx->motionFlags |= mask; }

void ctl_clear_positions_changed(ControlContext* ctx) { ctx->positionsChanged = 0; }
