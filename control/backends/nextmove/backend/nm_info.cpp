// Machine power changes and the controller details text.
#include <cstdio>

#include "control/backends/nextmove/backend/nm_backend.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/settings_service.h"
#include "control/services/common/message_box.h"
#include "platform/registry/registry.h"

namespace nextmove {

namespace {

// Passes a machine power change on to the UI thread and assembles the text of the controller
// details. The notifying side updates the state bit, remembers the context and posts a call; the
// posted call then shows the dialogs, which wait for an answer. Power off drops the homed state,
// while power on compares the rotary axis with the configured axis count and then reports CAN
// modules that were not found. The details text is built separately, on request, from settings,
// the context and values read from the device.
constexpr uint32_t kPowerStateBit = 0x1000000u;
constexpr uint32_t kExitCommand = 57665;
constexpr uint32_t kCommandMessage = 0x0111;

// The posted call carries a single value, the power state, so the context travels here. It must be
// set before posting; a later notification replaces it.
ControlContext* g_powerContext = nullptr;

std::string tr(const char* text) { return kernel_services().translate(text); }

// Asks only when the signal and the configuration disagree: four axes with the signal clear, or
// three with it set. An unmapped input ends the check at once. The flag is only ever set here, so
// the caller must start it as false.
void ask_rotary(ControlContext* ctx, CNM& device, bool& exited) {
    if (device.Config().inMap[35] == 0) return;
    const bool rotary = device.IsStatusBitSet(35);
    const char* text = nullptr;
    if (ctx->axisCount > 3 && !rotary)
        text =
            "Warning: Rotary axis not detected.\n\nIf you're no longer using the Rotary Axis, you should disable "
            "it in TARKSetup.\nWould you like to exit so you can enable the Rotary Axis?\n\nIf you answer YES, the "
            "software will exit and you will have to run this program again after running TARKSetup.";
    if (ctx->axisCount <= 3 && rotary)
        text =
            "A Rotary axis has been detected.\nTo use it, you must enable it with TARKSetup.\nWould you like to "
            "exit so you can enable the Rotary Axis?\n\nIf you answer YES, the software will exit and you will "
            "have to run this program again after running TARKSetup.";
    if (!text) return;
    if (shell::show_message(tr(text), shell::MB_YESNO | shell::MB_ICONQUESTION) == shell::IDYES) {
        // The exit is posted, not carried out here, so control returns to the caller, which uses
        // the flag to skip its remaining warnings.
        kernel_services().postMainWindow(kCommandMessage, kExitCommand, 0);
        exited = true;
    }
}

void power_changed_call(uintptr_t on) { nm_power_changed(static_cast<int>(on)); }

}  // namespace

void nm_notify_power(ControlContext* ctx, int on) {
    if (on)
        ctx->state |= kPowerStateBit;
    else
        ctx->state &= ~kPowerStateBit;
    g_powerContext = ctx;
    kernel_services().postMainWindow(kCallInUiThreadMessage, static_cast<uintptr_t>(on),
                                     reinterpret_cast<intptr_t>(&power_changed_call));
}

void nm_power_changed(int on) {
    ControlContext* ctx = g_powerContext ? g_powerContext : ctl_get_context();
    if (!ctx) return;
    if (!on) {
        // Homing is dropped before the message box opens, because the box holds this function
        // until it is dismissed.
        ctl_set_homed(ctx, 0);
        shell::show_message(
            tr("Machine is off, or is disconnected.\nThe machine must be on and connected properly "
               "for it to be operated."));
        return;
    }
    CNM* device = nm_device(ctx);
    if (!device) return;
    bool exited = false;
    ask_rotary(ctx, *device, exited);
    if (exited) return;
    std::string failed;
    if (device->GetFailedCanNodes(failed) && !failed.empty()) {
        char text[1024];
        // The translated text is itself the format, so a translation must keep exactly one %s. A
        // long module list is cut to fit the 1024-byte buffer.
        std::snprintf(text, sizeof text,
                      tr("Warning: The following CAN Modules were not detected and will be unavailable:\n  Modules "
                         "%s\n\nTo use the modules, they must be connected and powered.\nYou may want to exit and "
                         "restart the software, depending on how the modules are used.")
                          .c_str(),
                      failed.c_str());
        shell::show_message(text);
    }
}

// The application setting wins over the registry, and an empty value in either counts as missing.
// Only the registry value is cut to 32 characters.
std::string nm_serial_number() {
    std::string serial = app_settings().GetSettingString("SN", "");
    if (!serial.empty()) return serial;
    platform::RegistryKey key(platform::RegistryRoot::LocalMachine, "Software\\Brisant Corp\\Tarkel\\SN", true);
    if (auto value = key.QueryString("SerialNumber"); value && !value->empty()) return value->substr(0, 32);
    return "<Unknown>";
}

std::string nm_info_text(ControlContext* ctx, CNM& device) {
    char buffer[512];
    std::string text = "Tarkel Control\r\n";
    const std::string atc = tr(atc_is_automatic() ? "Enabled" : "Disabled");
    std::snprintf(buffer, sizeof buffer, "Serial Number: %s\r\nAxes: %d\r\nATC: %s\r\n", nm_serial_number().c_str(),
                  static_cast<int>(ctx->axisCount), atc.c_str());
    text += buffer;
    const uint32_t compensated = device.CompensatedAxes();
    if (compensated) {
        text += tr("Leadscrew Comp Active On Axes: ");
        for (int i = 0; i < ctx->axisCount && i < 8; ++i) {
            // The mask is indexed by card axis, not by control axis: a control axis mapped to card
            // axis 4 tests bit 0x10. The letter shown is the control's.
            if (compensated & (1u << device.CardAxis(i))) text += std::string(1, ctx->axes[i].letter) + " ";
        }
    } else {
        text += tr("Leadscrew Comp Not Active");
    }
    std::snprintf(buffer, sizeof buffer, "\r\nFirmware Version: %d", static_cast<int>(device.ReadVersion(0)));
    text += buffer;
    text += "\r\n";
    // The version is held in hundredths, and %g drops trailing zeros, so 250 is shown as 2.5. The
    // buffer is shared by all the parts, so each must be appended before the next is formatted.
    std::snprintf(buffer, sizeof buffer, "Support App Version: %g", device.ReadVersion(4) / 100.0);
    text += buffer;
    text += device.DetailText();
    text += "\r\nDiag: " + ctl_spindle_diag_code(ctx);
    return text;
}

void nm_ctl_show_info(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    if (!device) return;
    kernel_services().showControllerInfo(nm_info_text(ctx, *device));
}

}  // namespace nextmove
