// Axis positions, soft limits and offsets set from the operator's windows.
// The readout thread reads them under the position lock, so they are
// written under it.

#include <mutex>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"

void ctl_zero_axis_positions(ControlContext* ctx) {
    std::lock_guard lock(ctl_position_lock());
    for (int i = 0; i < ctx->axisCount && i < 4; ++i) {
        ctx->axes[i].position = 0;
        ctx->axes[i].changed = 1;
    }
}

void ctl_set_machine_positions(ControlContext* ctx, const double values[4]) {
    if (ctx->ops && ctx->ops->ops_set_positions) ctx->ops->ops_set_positions(ctx, values);
}

void ctl_set_soft_limits(ControlContext* ctx, int axis, double negative, double positive) {
    if (axis < 0 || axis >= ctx->axisCount) return;
    std::lock_guard lock(ctl_position_lock());
    ctx->axes[axis].softLimitNeg = negative;
    ctx->axes[axis].softLimitPos = positive;
}

void ctl_set_work_offset(ControlContext* ctx, size_t entry, const double values[4], int axes) {
    if (entry >= ctx->workOffsets.size()) return;
    std::lock_guard lock(ctl_position_lock());
    for (int a = 0; a < axes && a < 4; ++a) ctx->workOffsets[entry][a] = values[a];
}

void ctl_set_g92_offset(ControlContext* ctx, const double values[4], int axes) {
    std::lock_guard lock(ctl_position_lock());
    for (int a = 0; a < axes && a < 4; ++a) ctx->g92Offset[a] = values[a];
}
