#pragma once
// The NextMove back-end (ControllerType 4): the operations table the kernel
// calls, the handlers of the command types that reach the card, and the
// small record the context owns. Every operation works through the device
// object `CNM`.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "control/backends/nextmove/backend/nm_changer_link.h"
#include "control/backends/nextmove/device/cnm.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/controller_ops.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/core/queue_node.h"

struct ControllerReadings;

namespace nextmove {

struct NMBackendRecord : BackendRecord {
    std::unique_ptr<CNM> owned;
    uint16_t messageCounter = 1;
    uint16_t savedCounter = 0;
    double previousDirection[4] = {};
    int32_t previousKnown = 0;
    uint8_t previousAxes = 0;
    int32_t probeDetected = 0;
    int32_t probeWarned = 0;
    uint8_t followingAxes = 0;
    int32_t exactStopNesting = 0;
    // The send-ahead window in force when the outermost exact stop began,
    // which its end puts back (a caller may have narrowed it to one).
    int32_t savedSendWindow = 0;
    int32_t savedMovesBuffered = 0;
    // Declared after the device so that it goes first.
    std::unique_ptr<NmChangerLink> changerLink;

    CNM* Device() const { return owned.get(); }
};

// Settings read at handler set-up, process-wide.
struct NMBackendSettings {
    double contourThreshold = 20.0 * 0.0174532925199433;  // radians
    double minExecTime = 4.0 / 60000.0;                   // minutes
    double retractDist = 0.5;
    double retractFeed = 50.0;
};
NMBackendSettings& nm_settings();
// Reads the four settings with their bounds ("OverloadRetractFeed" is
// limited to the machine's maximum feed).
void nm_read_settings(double max_feed);

// Raised while the run-flag hook waits for the device to pause: the poll
// step then does not ask for a feed hold of its own.
extern std::atomic<int> g_nm_pausing;

NMBackendRecord* nm_record(ControlContext* ctx);
CNM* nm_device(ControlContext* ctx);

// Start-up and the table.
int nm_ctl_init(ControlContext* ctx);
void nm_ctl_setup_handlers(ControlContext* ctx);
int nm_spindle_sample(ControlContext* ctx, int* position_mode, double* speed);
const ControllerOps& nm_operations();
const int32_t* nm_backend_types();
// Puts the back-end into the kernel's registry for ControllerType 4.
void nm_register_backend();

// Operations with behaviour of their own.
int nm_ctl_close(ControlContext* ctx);
int nm_ctl_update_positions(ControlContext* ctx);
int nm_ctl_read_inputs(ControlContext* ctx);
int nm_ctl_read_outputs(ControlContext* ctx);
int nm_ctl_read_limits(ControlContext* ctx);
int nm_ctl_poll_status(ControlContext* ctx);
void nm_ctl_readings(ControlContext* ctx, ControllerReadings* out);
int nm_ctl_fault_text(ControlContext* ctx, std::string& text);
int nm_ctl_handle_fault(ControlContext* ctx);
int nm_ctl_enable_drives(ControlContext* ctx);
int nm_ctl_disable_drives(ControlContext* ctx);
int nm_ctl_move_to(ControlContext* ctx, const double target[4], double feed);
int nm_ctl_jog(ControlContext* ctx, uint8_t axes, uint8_t negative);
int nm_ctl_orient_spindle(ControlContext* ctx, double angle, double speed);
int nm_ctl_begin_run(ControlContext* ctx);
int nm_ctl_end_run(ControlContext* ctx);
int nm_pause_at_line(ControlContext* ctx, int single_step);
int nm_ctl_resume_pause(ControlContext* ctx);
int nm_ctl_on_run_flags(ControlContext* ctx, uint32_t mask, int on);
// The changer kind of an "ATCType" name; null for a kind not available.
std::unique_ptr<CATC> nm_make_changer(const std::string& type);
int nm_ctl_on_run_flags_replaced(ControlContext* ctx, uint32_t flags);
int nm_ctl_create_atc(ControlContext* ctx);
int nm_ctl_set_output(ControlContext* ctx, int n, int on);
int nm_ctl_set_outputs(ControlContext* ctx, const BitSet512* outputs);
void nm_ctl_show_info(ControlContext* ctx);

// Output switching, door and spindle waits, power, details.
// Unless `done` already, shows `text` in a progress status and waits until
// `done`, a cancel, a StopCode (when `stop_ends`) or 20000 ms; true when `done`.
bool nm_wait_with_progress(ControlContext* ctx, const char* text, bool stop_ends, const std::function<bool()>& done);
int nm_door_lock(ControlContext* ctx, int lock);
// The operator's switches of the door actuator (output 101) and the air
// output (output 3); 0 when the switch is refused.
int nm_door_output(ControlContext* ctx, int on);
int nm_door_open(ControlContext* ctx);
int nm_door_close(ControlContext* ctx);
int nm_aux_output_3(ControlContext* ctx, int on);
int nm_wait_spindle_at_speed(ControlContext* ctx);
int nm_wait_spindle_stopped(ControlContext* ctx);
int nm_reset_spindle_fault(ControlContext* ctx);
void nm_probe_warning(ControlContext* ctx);
void nm_notify_power(ControlContext* ctx, int on);
void nm_power_changed(int on);
std::string nm_info_text(ControlContext* ctx, CNM& device);
std::string nm_serial_number();

// The status poll's fault decision: the StopCode of the first fault bit in
// the order that matters to the operator (0 when none matches).
int nm_stop_code_for_faults(uint32_t faults);

}  // namespace nextmove
