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

// Every card call is made under the card's lock. The card is looked up on
// each call: a controller restart while the window is open replaces it.
std::optional<ToolSensorLink> card_sensor_link(ControlContext* ctx) {
    nextmove::CNM* device = nextmove::nm_device(ctx);
    if (!device) return std::nullopt;
    auto card = [ctx] { return nextmove::nm_device(ctx); };
    ToolSensorLink link;
    link.touched = [card] {
        nextmove::CNM* d = card();
        return d && d->ReadInput(nextmove::kProbeInput);
    };
    link.stopMotion = [ctx] { ctl_stop_motion(ctx); };
    link.axesMoving = [card] {
        nextmove::CNM* d = card();
        return d && d->AxesInMotion() != 0;
    };
    // The latch sits on the Z axis: Z is the latched height, X and Y are
    // where the axes stand at the touch (the jog stops there).
    link.latched = [ctx, card]() -> std::optional<std::array<double, 4>> {
        std::array<double, 4> values{};
        {
            nextmove::CNM* d = card();
            if (!d) return std::nullopt;
            std::lock_guard lock(d->CardLock());
            if (!d->IsProbeTriggered()) return std::nullopt;
            values[2] = d->ReadAxisValue(kSensorZ, true);
            if (d->SpindleCardAxis() >= 0) d->Wrapper().GetPosition(d->SpindleCardAxis(), &values[3]);
        }
        ctl_update_positions(ctx);
        const AxisVector machine = ctl_status(ctx).Positions();
        values[0] = machine[0];
        values[1] = machine[1];
        return values;
    };
    nextmove::CSpindle* spindle = device->Spindle();
    link.orientation = spindle && spindle->SupportsOrientation();
    link.arm = [card](bool armed) {
        nextmove::CNM* d = card();
        if (!d) return;
        std::lock_guard lock(d->CardLock());
        const int axis = d->CardAxis(kSensorZ);
        // The card input the sensor is wired to (the input map counts from 1).
        d->Wrapper().SetLatchInput(axis, d->Config().inMap[nextmove::kProbeInput] - 1);
        d->Wrapper().SetLatchMode(axis, armed ? kLatchArmed : kLatchOff);
    };
    link.clearLatch = [card] {
        if (nextmove::CNM* d = card()) d->ClearSharedValue1();
    };
    return link;
}
