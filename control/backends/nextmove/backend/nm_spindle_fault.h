#pragma once
// The spindle-fault reset the back-end asks of the operator. The control
// program installs its dialog ("Reset Spindle Fault"); without one (a
// headless run) the reset is tried once as the dialog's button does it.

#include <functional>

namespace nextmove {

class CNM;

// True when the fault was cleared.
using SpindleFaultDialog = std::function<bool(CNM& device)>;
void nm_set_spindle_fault_dialog(SpindleFaultDialog dialog);
bool nm_show_spindle_fault_dialog(CNM& device);

// What the dialog's "Reset Fault" button does: output 108 on, wait at most
// 5000 ms for the fault bit (126) to clear while `keep_waiting` says so,
// output 108 off. `keep_waiting` gets the percentage done; false cancels.
bool nm_reset_spindle_fault_output(CNM& device, const std::function<bool(int percent)>& keep_waiting);

}  // namespace nextmove
