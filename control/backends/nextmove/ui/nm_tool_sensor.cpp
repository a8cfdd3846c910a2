#include "control/backends/nextmove/ui/nm_tool_sensor.h"

#include <mutex>

#include "control/backends/nextmove/backend/nm_backend.h"
#include "control/backends/nextmove/backend/nm_probe.h"
#include "control/backends/nextmove/device/cnm.h"
#include "control/backends/nextmove/device/nm_spindle.h"
#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"

namespace {

constexpr int kLatchArmed = 3, kLatchOff = 0;
constexpr int kSensorZ = 2;

}  // namespace

// Every card call is made under the card's lock.
std::optional<ToolSensorLink> card_sensor_link(ControlContext* ctx) {
    nextmove::CNM* device = nextmove::nm_device(ctx);
    if (!device) return std::nullopt;
    ToolSensorLink link;
    link.touched = [device] { return device->ReadInput(nextmove::kProbeInput); };
    link.stopMotion = [ctx] { ctl_stop_motion(ctx); };
    link.axesMoving = [device] { return device->AxesInMotion() != 0; };
    // The latch sits on the Z axis: Z is the latched height, X and Y are
    // where the axes stand at the touch (the jog stops there).
    link.latched = [ctx, device]() -> std::optional<std::array<double, 4>> {
        std::array<double, 4> values{};
        {
            std::lock_guard lock(device->CardLock());
            if (!device->IsProbeTriggered()) return std::nullopt;
            values[2] = device->ReadAxisValue(kSensorZ, true);
            if (device->SpindleCardAxis() >= 0) device->Wrapper().GetPosition(device->SpindleCardAxis(), &values[3]);
        }
        ctl_update_positions(ctx);
        const AxisVector machine = ctl_status(ctx).Positions();
        values[0] = machine[0];
        values[1] = machine[1];
        return values;
    };
    nextmove::CSpindle* spindle = device->Spindle();
    link.orientation = spindle && spindle->SupportsOrientation();
    link.arm = [device](bool armed) {
        std::lock_guard lock(device->CardLock());
        const int axis = device->CardAxis(kSensorZ);
        // The card input the sensor is wired to (the input map counts from 1).
        device->Wrapper().SetLatchInput(axis, device->Config().inMap[nextmove::kProbeInput] - 1);
        device->Wrapper().SetLatchMode(axis, armed ? kLatchArmed : kLatchOff);
    };
    link.clearLatch = [device] { device->ClearSharedValue1(); };
    return link;
}
