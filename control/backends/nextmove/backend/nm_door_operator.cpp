// The operator's switches of the door actuator (output 101) and the
// auxiliary air output (output 3), pressed on the output bar. They run on
// the user-interface thread and wait in progress windows, which keep the
// windows painting and let the operator cancel.
#include "control/backends/nextmove/backend/nm_backend.h"
#include "control/backends/nextmove/backend/nm_door_io.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

using namespace door_io;

constexpr uint32_t kOptionAuxAir = 0x8;
constexpr uint32_t kOptionDoor = 0x10;

// The card's own inputs are watched: a changer's air and spindle checks
// answer "ready" on machines whose changer has no such input.
bool wait_air_pressure(ControlContext* ctx, CNM& device) {
    return nm_wait_with_progress(ctx, "Waiting for Sufficient Air Pressure...", false,
                                 [&] { return device.IsStatusBitSet(kAirPressure); });
}

bool wait_spindle_stop(ControlContext* ctx, CNM& device) {
    return nm_wait_with_progress(ctx, "Waiting for Spindle to Stop Rotating...", false,
                                 [&] { return !device.IsStatusBitSet(kSpindleRotating); });
}

int finish(ControlContext* ctx, bool ok) {
    nm_ctl_read_outputs(ctx);
    return ok ? 1 : 0;
}

}  // namespace

int nm_door_output(ControlContext* ctx, int on) {
    CNM* device = nm_device(ctx);
    if (!device || !(device->Options() & kOptionDoor)) return 0;
    return on ? nm_door_open(ctx) : nm_door_close(ctx);
}

int nm_door_open(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    if (!device || device->IsOutputOn(kSpindle)) return 0;
    if (!wait_spindle_stop(ctx, *device)) return 0;
    device->UnlockDoor();
    if (!nm_door_lock(ctx, 0)) return finish(ctx, false);
    if (!wait_air_pressure(ctx, *device)) return finish(ctx, false);
    return finish(ctx, device->SetOutput(kDoorActuator, true));
}

int nm_door_close(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    if (!device) return 0;
    if (device->IsOutputOn(kDoorLock)) {
        device->SetOutput(kDoorLock, false);
        platform::sleep_ms(kLockReleaseMs);
    }
    if (!wait_air_pressure(ctx, *device)) return finish(ctx, false);
    return finish(ctx, device->SetOutput(kDoorActuator, false));
}

int nm_aux_output_3(ControlContext* ctx, int on) {
    CNM* device = nm_device(ctx);
    if (!device || !(device->Options() & kOptionAuxAir)) return 0;
    if (!on && !wait_air_pressure(ctx, *device)) return 0;
    return finish(ctx, device->SetOutput(kAuxAir, on != 0));
}

}  // namespace nextmove
