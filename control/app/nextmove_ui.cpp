/*
 * Connects the operator windows to the NextMove back-end and the tooling code through setters: a
 * spindle-fault callback, two link factories and four xt45k window functions. Installing shows
 * nothing; the registered functions run when their callers need them. The fault callback wraps the
 * device in a SpindleFaultLink, so the dialog reads and resets the fault through closures alone.
 */
#include "control/app/nextmove_ui.h"

#include "control/backends/nextmove/backend/nm_spindle_fault.h"
#include "control/backends/nextmove/device/cnm.h"
#include "control/backends/nextmove/ui/nm_spindle_link.h"
#include "control/backends/nextmove/ui/nm_tool_sensor.h"
#include "control/backends/nextmove/ui/spindle_setup_45k.h"
#include "control/backends/nextmove/ui/spindle_warmup_dialog.h"
#include "control/backends/nextmove/ui/spindle_warmup_options.h"
#include "control/tooling/ui/reset_spindle_fault_dialog.h"
#include "control/tooling/ui/tool_probe_open.h"

namespace {
constexpr int kSpindleFaultBit = 126;
}  // namespace

void install_nextmove_ui() {
    nextmove::nm_set_spindle_fault_dialog([](nextmove::CNM& device) {
        SpindleFaultLink link;
        // Both closures hold the device by reference, so the link must not be used after the
        // device is gone.
        link.faultActive = [&device] { return device.IsStatusBitSet(kSpindleFaultBit); };
        link.resetFault = [&device](const SpindleFaultLink::KeepWaiting& keep_waiting) {
            return nextmove::nm_reset_spindle_fault_output(device, keep_waiting);
        };
        return show_reset_spindle_fault(link);
    });
    set_tool_sensor_link_factory(card_sensor_link);
    set_orienting_spindle_link_factory(card_spindle_link);
    nextmove::xt45k_set_warmup_window(run_spindle_warmup_window);
    nextmove::xt45k_set_prompt_window(run_spindle_warmup_prompt);
    nextmove::xt45k_set_options_window(run_spindle_warmup_options);
    nextmove::xt45k_set_spindle_setup_window(run_45k_spindle_setup);
}
