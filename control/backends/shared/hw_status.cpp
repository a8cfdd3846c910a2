/*
 * Turns a card's fault bits into a stop code and stores its reported positions in the axes under
 * the position lock.
 */
#include "control/backends/shared/hw_status.h"

#include <mutex>

#include "control/kernel/machine/ctl_functions.h"

int hw_stop_code_for_faults(uint32_t faults, std::span<const HwFaultStop> order) {
    for (const HwFaultStop& f : order) {
        if (faults & f.bit) return f.stopCode;
    }
    return 0;
}

void hw_store_positions(ControlContext* ctx, const double values[4], uint8_t changed) {
    if (ctx->HasRunFlags(RUN_VERIFY)) changed = 0xF;
    std::lock_guard lock(ctl_position_lock());
    for (int i = 0; i < ctx->axisCount && i < 4; ++i) {
        // An axis outside the mask keeps its old position and its `changed` mark.
        if (!(changed & (1u << i))) continue;
        ctx->axes[i].position = values[i];
        ctx->axes[i].changed = 1;
    }
}
