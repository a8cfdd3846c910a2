#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/backend_registry.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"

namespace {

// Each back-end stores its own kind in the context when it opens its device,
// so the kind names the back-end whose device gives the readings.
int controller_type_of_kind(uint8_t kind) {
    switch (kind) {
    case KIND_NEXTMOVE: return CONTROLLER_NEXTMOVE;
    case KIND_STEPPER: return CONTROLLER_STEPPER;
    case KIND_NETWORKED: return CONTROLLER_NETWORKED;
    default: return -1;
    }
}

}  // namespace

ControllerReadings ctl_controller_readings(ControlContext* ctx) {
    ControllerReadings readings;
    if (!ctx) return readings;
    const BackendEntry* backend = ctl_find_backend(controller_type_of_kind(ctx->kind.load()));
    if (backend && backend->readings) backend->readings(ctx, &readings);
    readings.toolChangerActive = ctx->toolChanger && ctx->toolChanger->active;
    return readings;
}
