// The NextMove operations table, start-up, handler set-up and close.
#include <algorithm>

#include "control/backends/nextmove/backend/nm_turret.h"
#include "control/backends/nextmove/backend/nm_backend.h"
#include "control/backends/nextmove/backend/nm_handlers.h"
#include "control/backends/shared/hw_ops.h"
#include "control/backends/nextmove/device/nm_config_loader.h"
#include "control/backends/shared/hw_routines.h"
#include "control/kernel/machine/backend_registry.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/settings_service.h"

namespace nextmove {

// Stays 1 while nm_ctl_on_run_flags_replaced holds the device and flushes its queue; atomic, so
// another thread may read it.
std::atomic<int> g_nm_pausing{0};

// One instance shared by the whole backend. It holds the structure's defaults until
// nm_read_settings fills it.
NMBackendSettings& nm_settings() {
    static NMBackendSettings settings;
    return settings;
}

// Converts the settings to the units the motion code uses: 20 degrees become 0.349 radians, and 4
// ms become 0.0000667 minutes to go with feeds per minute.
void nm_read_settings(double max_feed) {
    SettingsService& s = app_settings();
    NMBackendSettings& out = nm_settings();
    out.contourThreshold = s.GetSettingDouble("ContourThreshold", 20.0) * 0.0174532925199433;
    out.minExecTime = s.GetSettingDouble("MinExecTime(ms)", 4.0) / 60000.0;
    out.retractDist = std::clamp(s.GetSettingDouble("OverloadRetractDist", 0.5), 0.001, 12.0);
    double feed = std::max(s.GetSettingDouble("OverloadRetractFeed", 50.0), 5.0);
    // The machine's limit is applied after the floor of 5 and therefore wins: with a maximum of 3
    // the retract feed is 3. A max_feed of zero or less sets no limit.
    if (max_feed > 0 && feed > max_feed) feed = max_feed;
    out.retractFeed = feed;
}

// Null when there is no context, no record yet, or a record of another backend. The functions here
// depend on that null to do nothing on a context that isn't theirs.
NMBackendRecord* nm_record(ControlContext* ctx) {
    return ctx ? dynamic_cast<NMBackendRecord*>(ctx->backend.get()) : nullptr;
}

CNM* nm_device(ControlContext* ctx) {
    NMBackendRecord* record = nm_record(ctx);
    return record ? record->Device() : nullptr;
}

namespace {

// The result says only that a device was there to be called: 1 after the call, 0 without a device.
// What the device made of the request is not reported.
template <typename F>
int with_device(ControlContext* ctx, F f) {
    CNM* device = nm_device(ctx);
    if (!device) return 0;
    f(*device);
    return 1;
}

int abort_controlled(ControlContext* ctx) {
    return with_device(ctx, [](CNM& d) { d.Stop(false); });
}
int stop_motion(ControlContext* ctx) {
    return with_device(ctx, [](CNM& d) { d.StopMotion(); });
}

// The device reports motion as a whole, not per axis, so the answer is the entire mask asked for
// or 0. Pause status 2, the state nm_pause_at_line awaits after the hold button, counts as
// standing still.
uint8_t moving_axes(ControlContext* ctx, uint8_t mask) {
    CNM* device = nm_device(ctx);
    if (!device || mask == 0) return 0;
    return device->IsMoving() && device->PauseStatus() != 2 ? mask : 0;
}

int set_positions(ControlContext* ctx, const double values[4]) {
    return with_device(ctx, [&](CNM& d) { d.SetPositions(values); });
}

// Reads the outputs again after the reset, and it is the outcome of that read that is returned.
int outputs_off(ControlContext* ctx) {
    with_device(ctx, [](CNM& d) { d.ResetOutputs(false); });
    return nm_ctl_read_outputs(ctx);
}

int set_spindle_speed(ControlContext* ctx, double rpm) {
    return hw_set_spindle_speed(ctx, rpm, nm_device, [](CNM& d, int speed) { return d.QueueSpindleSpeed(speed); });
}

int end_stop(ControlContext* ctx) { return hw_end_stop(ctx, stop_motion, nm_ctl_disable_drives); }

// The device flag has the opposite sense, so turning overrides on clears it. nm_ctl_on_run_flags
// writes the same flag.
int set_overrides(ControlContext* ctx, int on) {
    return with_device(ctx, [&](CNM& d) { d.SetModeFlag(NM_MODE_NO_FEED_OVERRIDE, on == 0); });
}

// An index outside the context's axes gives 0.0, which a caller can't tell from an axis standing
// at zero.
double read_axis_value(ControlContext* ctx, int index) {
    CNM* device = nm_device(ctx);
    if (!device || index < 0 || index >= ctx->axisCount) return 0.0;
    return device->ReadAxisValue(index, false);
}

int on_homed(ControlContext* ctx, int on) {
    return with_device(ctx, [&](CNM& d) { d.SetHomed(on != 0); });
}
int is_homed(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    return device && device->IsHomed() ? 1 : 0;
}
int feed_hold(ControlContext* ctx) { return nm_pause_at_line(ctx, 0); }
void set_backlash(ControlContext* ctx, const double distances[4], double) {
    with_device(ctx, [&](CNM& d) { d.SetBacklash(distances); });
}
void set_feed_override(ControlContext* ctx, double factor) {
    with_device(ctx, [&](CNM& d) { d.SetFeedOverride(factor); });
}
void set_spindle_override(ControlContext* ctx, double factor) {
    with_device(ctx, [&](CNM& d) { d.SetSpindleOverride(factor); });
}
void show_info(ControlContext* ctx) { nm_ctl_show_info(ctx); }

// Mode 1 asks for position mode, and other values leave it. The homed bit 0x40000 is refreshed
// only after the spindle accepted the change; a refusal returns 0 with the bit as it was.
int set_spindle_mode(ControlContext* ctx, uint32_t mode) {
    CNM* device = nm_device(ctx);
    CSpindle* spindle = device ? device->Spindle() : nullptr;
    if (!spindle) return 0;
    const int result = spindle->SetPositionMode(mode == 1);
    if (!result) return 0;
    if (spindle->IsHomed())
        ctx->spindleFlags |= 0x40000u;
    else
        ctx->spindleFlags &= ~0x40000u;
    return result;
}

// Without a device or spindle the result is 0 and the angle is left unwritten, so check the result
// first.
int read_spindle_angle(ControlContext* ctx, double* angle) {
    CNM* device = nm_device(ctx);
    return device && device->Spindle() ? device->Spindle()->GetAngle(angle, 1) : 0;
}

// Returns the state the output may take. A request for on becomes 0 if the device is absent or
// refuses it; a request for off passes through and needs no device.
int function_allowed(ControlContext* ctx, int n, int on) {
    CNM* device = nm_device(ctx);
    if (on && (!device || !device->CanSetOutput(n, true))) return 0;
    return on;
}

int set_jog_override(ControlContext* ctx, double factor) {
    return with_device(ctx, [&](CNM& d) { d.SetJogFactor(factor); });
}

int set_outputs(ControlContext* ctx, const BitSet512* outputs) {
    return outputs ? nm_ctl_set_outputs(ctx, outputs) : 0;
}

// Starts from the operations shared by the hardware backends and replaces those listed, so an
// entry not assigned here keeps the shared behaviour.
ControllerOps make_table() {
    ControllerOps t = hw_shared_operations<NMMotionMessage>();
    t.ops_close = nm_ctl_close;
    t.ops_update_positions = nm_ctl_update_positions;
    t.ops_abort = abort_controlled;
    t.ops_stop_motion = stop_motion;
    t.ops_enable_drives = nm_ctl_enable_drives;
    t.ops_disable_drives = nm_ctl_disable_drives;
    t.ops_moving_axes = moving_axes;
    t.ops_jog = nm_ctl_jog;
    t.ops_set_positions = set_positions;
    t.ops_move_to = nm_ctl_move_to;
    t.ops_read_inputs = nm_ctl_read_inputs;
    t.ops_read_outputs = nm_ctl_read_outputs;
    t.ops_set_output = nm_ctl_set_output;
    t.ops_outputs_off = outputs_off;
    t.ops_read_limits = nm_ctl_read_limits;
    t.ops_poll_status = nm_ctl_poll_status;
    t.ops_begin_run = nm_ctl_begin_run;
    t.ops_end_run = nm_ctl_end_run;
    t.ops_abort_alt = abort_controlled;
    t.ops_fault_text = nm_ctl_fault_text;
    t.ops_set_spindle_speed = set_spindle_speed;
    t.ops_handle_fault = nm_ctl_handle_fault;
    t.ops_end_stop = end_stop;
    t.ops_set_overrides = set_overrides;
    t.ops_read_axis_value = read_axis_value;
    t.ops_on_homed = on_homed;
    t.ops_is_homed = is_homed;
    t.ops_feed_hold = feed_hold;
    t.ops_set_backlash = set_backlash;
    t.ops_on_run_flags = nm_ctl_on_run_flags;
    t.ops_on_run_flags_replaced = nm_ctl_on_run_flags_replaced;
    t.ops_set_feed_override = set_feed_override;
    t.ops_set_spindle_override = set_spindle_override;
    t.ops_resume = nm_ctl_resume_pause;
    t.ops_set_outputs = set_outputs;
    t.ops_show_info = show_info;
    t.ops_create_atc = nm_ctl_create_atc;
    t.ops_set_spindle_mode = set_spindle_mode;
    t.ops_read_spindle_angle = read_spindle_angle;
    t.ops_orient_spindle = nm_ctl_orient_spindle;
    t.ops_function_allowed = function_allowed;
    t.ops_set_jog_override = set_jog_override;
    return t;
}

}  // namespace

// Contexts keep a pointer to this table, so it is a static that is built on the first call and
// never moves.
const ControllerOps& nm_operations() {
    static const ControllerOps table = make_table();
    return table;
}

const int32_t* nm_backend_types() { return kHwBackendTypes; }

// First stage of start-up; nm_ctl_setup_handlers is the second. nm_device finds the new device
// only once the record has been moved into the context. If Initialize fails, the local record goes
// out of scope and takes the device with it.
int nm_ctl_init(ControlContext* ctx) {
    ctx->ops = &nm_operations();
    ctx->kind = KIND_NEXTMOVE;
    auto record = std::make_unique<NMBackendRecord>();
    record->owned = std::make_unique<CNM>(ctx);
    record->device = record->owned.get();
    if (!record->owned->Initialize(true)) return 0;
    // The link works on a raw pointer to the device, so it must be gone before the device is;
    // nm_ctl_close keeps that order.
    record->changerLink = std::make_unique<NmChangerLink>(record->owned.get());
    ctx->backend = std::move(record);
    nm_install_turret_commands();
    return 1;
}

// The configuration is loaded before the second Initialize. If that fails, the function returns
// with no handlers installed and no poll thread started.
void nm_ctl_setup_handlers(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    if (!device) return;
    if (app_settings().GetSettingInt("EnableSoftwareOverrides", 0) == 0) ctx->state |= STATE_SOFT_OVERRIDES_OFF;
    load_nm_config(ctx, *device);
    if (!device->Initialize(false)) return;
    // Passes on the context's top feed, which caps the overload retract feed.
    nm_read_settings(ctx->maxFeed);
    hw_mark_axes_changed(ctx);
    nm_install_handlers(ctx);
    ctx->maxMovesBuffered = 511;
    ctx->sendWindow = node_pool_size();
    device->SetBacklash(ctx->backlash.data());
    device->StartPollThread();
    // Bit 0x200 of this group isn't permanent: hold_and_flush clears it for a spindle in position
    // mode, and nm_ctl_resume_pause sets it again.
    ctx->capabilities |= 0x60Cu;
    // The card holds at once within its deceleration (the hold button's
    // hold), so the operator's Feed Hold is offered as well.
    ctx->capabilities |= CAP_IMMEDIATE_HOLD;
    // The sensor window asks the record, not the card: publish the option.
    constexpr uint32_t kToolSensorOption = 0x100;
    if (device->Options() & kToolSensorOption)
        ctx->capabilities |= CAP_TOOL_SENSOR;
    else
        ctx->capabilities &= ~uint32_t{CAP_TOOL_SENSOR};
    ctx->keepDrives = 1;
    ctl_set_run_flags(ctx, RUN_HOMED, device->IsHomed() ? 1 : 0);
    if (device->Spindle()) device->Spindle()->InstallHooks();
}

// Returns 0 with both results zeroed when output 0 is off. In position mode the speed stays 0,
// because only the mode is meaningful then.
int nm_spindle_sample(ControlContext* ctx, int* position_mode, double* speed) {
    *position_mode = 0;
    *speed = 0.0;
    CNM* device = nm_device(ctx);
    if (!device || !device->IsOutputOn(0)) return 0;
    if (device->Spindle() && device->Spindle()->IsPositionMode()) {
        *position_mode = 1;
        return 1;
    }
    *speed = ctx->spindleSpeed;
    // Output 8 reverses the sign: a commanded 1200 is reported as -1200.
    if (device->IsOutputOn(8)) *speed = -*speed;
    return 1;
}

// Stops the device and turns output 105 off while it still exists, then releases the link and the
// device. A second call finds no owned device and just returns 1.
int nm_ctl_close(ControlContext* ctx) {
    NMBackendRecord* record = nm_record(ctx);
    if (record && record->owned) {
        record->owned->Stop(true);
        record->owned->SetOutput(105, false);
        // The link hands the device its own input handler back, so it goes first.
        record->changerLink.reset();
        record->owned.reset();
        // This pointer is a plain alias of the owned device, so it would dangle if it weren't
        // cleared here.
        record->device = nullptr;
    }
    return 1;
}

void nm_register_backend() {
    ctl_register_backend(CONTROLLER_NEXTMOVE,
                         BackendEntry{nm_ctl_init, nm_ctl_setup_handlers, nm_spindle_sample, nm_ctl_readings});
}

}  // namespace nextmove
