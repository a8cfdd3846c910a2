#include "control/app/nextmove_ui.h"

#include "control/backends/nextmove/backend/nm_spindle_fault.h"
#include "control/backends/nextmove/device/cnm.h"
#include "control/backends/nextmove/backend/nm_backend.h"
#include "control/backends/nextmove/backend/nm_probe.h"
#include "control/backends/nextmove/device/nm_spindle.h"
#include "control/kernel/ctl_functions.h"
#include "control/tooling/ui/reset_spindle_fault_dialog.h"
#include "control/tooling/ui/tool_probe_open.h"

namespace {

constexpr int kSpindleFaultBit = 126;
constexpr int kLatchArmed = 3, kLatchOff = 0;
constexpr int kSensorZ = 2;

// The tool-height sensor on the card: input 118 with the card's position
// latch, every card call under the card's lock.
std::optional<ToolSensorLink> card_sensor_link(ControlContext* ctx) {
    nextmove::CNM* device = nextmove::nm_device(ctx);
    if (!device) return std::nullopt;
    ToolSensorLink link;
    link.touched = [device] { return device->ReadInput(nextmove::kProbeInput); };
    link.stopMotion = [ctx] { ctl_stop_motion(ctx); };
    link.axesMoving = [device] { return device->AxesInMotion() != 0; };
    link.latched = [device]() -> std::optional<std::array<double, 4>> {
        std::lock_guard lock(device->CardLock());
        if (!device->IsProbeTriggered()) return std::nullopt;
        std::array<double, 4> values{device->ReadAxisValue(0, false), device->ReadAxisValue(1, false),
                                     device->ReadAxisValue(2, true), 0.0};
        if (device->SpindleCardAxis() >= 0) device->Wrapper().GetPosition(device->SpindleCardAxis(), &values[3]);
        return values;
    };
    nextmove::CSpindle* spindle = device->Spindle();
    link.orientation = spindle && spindle->SupportsOrientation();
    link.arm = [device](bool armed) {
        std::lock_guard lock(device->CardLock());
        const int axis = device->CardAxis(kSensorZ);
        device->Wrapper().SetLatchInput(axis, nextmove::kProbeInput - 1);
        device->Wrapper().SetLatchMode(axis, armed ? kLatchArmed : kLatchOff);
    };
    return link;
}

}  // namespace

void install_nextmove_ui() {
    nextmove::nm_set_spindle_fault_dialog([](nextmove::CNM& device) {
        SpindleFaultLink link;
        link.faultActive = [&device] { return device.IsStatusBitSet(kSpindleFaultBit); };
        link.resetFault = [&device](const SpindleFaultLink::KeepWaiting& keep_waiting) {
            return nextmove::nm_reset_spindle_fault_output(device, keep_waiting);
        };
        return show_reset_spindle_fault(link);
    });
    set_tool_sensor_link_factory(card_sensor_link);
}
