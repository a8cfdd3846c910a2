// The stepper operations table, start-up, handler set-up and close.
#include <new>

#include "control/backends/shared/hw_ops.h"
#include "control/backends/stepper/backend/pv_backend.h"
#include "control/backends/stepper/device/pv_sim_card.h"
#include "control/backends/stepper/device/pv_config_loader.h"
#include "control/kernel/machine/backend_registry.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/core/settings_service.h"
#include "platform/log/logger.h"

namespace stepper {

// Gives null for a null context, so the callers here need only test the record or device they get
// back.
HwBackendRecord* pv_record(ControlContext* ctx) { return ctx ? hw_record(ctx) : nullptr; }

// The record holds its device as an untyped pointer, so the cast is sound only for a context whose
// kind is KIND_STEPPER. The result is null without a context or record, for another kind, and
// after a failed start-up has cleared the device.
CPV* pv_device(ControlContext* ctx) {
    HwBackendRecord* record = pv_record(ctx);
    return record && ctx->kind == KIND_STEPPER ? static_cast<CPV*>(record->device) : nullptr;
}

void pv_log_failure(const char* what, const std::exception& e) {
    platform::log_printf(platform::LOG_ERROR, "Stepper %s: %s", what, e.what());
}

namespace {

// The exact stop handler writes this same number back when its nesting count returns to zero, so
// the two must change together.
constexpr int kSendAhead = 63;
int zero(ControlContext*) { return 0; }
void nothing(ControlContext*) {}

// The positions are refreshed only after the guarded call gives a nonzero result; otherwise 0 goes
// back and they stay as last read.
int abort_run(ControlContext* ctx) {
    if (!pv_guard(ctx, "abort", [](CPV& d) { return d.Abort(false); })) return 0;
    return pv_ctl_update_positions(ctx);
}

int stop_motion(ControlContext* ctx) {
    if (!pv_guard(ctx, "stop", [](CPV& d) { return d.StopMotion(); })) return 0;
    return pv_ctl_update_positions(ctx);
}

// The guard's result is dropped: the caller gets 1 even when the card did not take the command.
int enable_drives(ControlContext* ctx) {
    pv_guard(ctx, "drives on", [](CPV& d) { return d.EnableDrives(true); });
    return 1;
}

int disable_drives(ControlContext* ctx) {
    pv_guard(ctx, "drives off", [](CPV& d) { return d.EnableDrives(false); });
    return 1;
}

// The answer is a plain 0 or 1 for the whole card, not a mask of axes, and the second argument is
// ignored. A card in PV_HELD counts as not moving even when IsAtRest is false.
uint8_t moving_axes(ControlContext* ctx, uint8_t) {
    return pv_guard(ctx, "rest", [](CPV& d) { return d.IsAtRest() || d.State() == PV_HELD ? 0 : 1; }) ? 1 : 0;
}

// The result is that of reading the outputs back, not of switching them off.
int outputs_off(ControlContext* ctx) {
    pv_guard(ctx, "outputs off", [](CPV& d) { return d.OutputsOff(false); });
    return pv_ctl_read_outputs(ctx);
}

int set_spindle_speed(ControlContext* ctx, double rpm) {
    // No run node waits for a speed set here: its entry gives no completion.
    return hw_set_spindle_speed(ctx, rpm, pv_device,
                                [](CPV& d, int speed) { return d.EnqueueSpindleSpeed(speed, false); });
}

int end_stop(ControlContext* ctx) { return hw_end_stop(ctx, stop_motion, disable_drives); }

// The sense is inverted on the way to the card: on = 0 sets the no-overrides bit, and any other
// value clears it.
int set_overrides(ControlContext* ctx, int on) {
    return pv_guard(ctx, "overrides", [&](CPV& d) {
        d.SetModeBit(PV_MODE_NO_OVERRIDES, on == 0);
        return 1;
    });
}

int on_homed(ControlContext* ctx, int on) {
    pv_guard(ctx, "homed", [&](CPV& d) {
        d.SetHomed(on != 0);
        return 1;
    });
    return 1;
}

int is_homed(ControlContext* ctx) {
    return pv_guard(ctx, "homed", [](CPV& d) { return d.IsHomed() ? 1 : 0; });
}

// The 0 is the value the stop check also passes, except for a line reached in single step, where
// it passes 1.
int feed_hold(ControlContext* ctx) { return pv_pause_at_line(ctx, 0); }

void set_backlash(ControlContext* ctx, const double distances[4], double feed) {
    pv_guard(ctx, "backlash", [&](CPV& d) {
        d.SetBacklash(distances, feed);
        return 1;
    });
}

void set_feed_override(ControlContext* ctx, double f) {
    pv_guard(ctx, "feed override", [&](CPV& d) {
        d.SetFeedOverride(f);
        return 1;
    });
}

void set_spindle_override(ControlContext* ctx, double f) {
    pv_guard(ctx, "spindle override", [&](CPV& d) {
        d.SetSpindleOverride(f);
        return 1;
    });
}

int set_jog_override(ControlContext* ctx, double f) {
    return pv_guard(ctx, "jog override", [&](CPV& d) {
        d.SetJogOverride(f);
        return 1;
    });
}

// The card can only narrow the permission: an allowed of 0 is final, and a nonzero one still needs
// a device that agrees.
int function_allowed(ControlContext* ctx, int n, int allowed) {
    if (!allowed) return 0;
    CPV* d = pv_device(ctx);
    return d && d->IsFunctionAllowed(n, true) ? 1 : 0;
}

int set_outputs(ControlContext* ctx, const BitSet512* outputs) {
    return outputs ? pv_ctl_set_outputs(ctx, outputs) : 0;
}

// The shared table comes first and the assignments then replace entries in it, so an operation not
// assigned here keeps its shared version. The template argument is the item type the handlers read
// from a node's storage.
ControllerOps make_table() {
    ControllerOps t = hw_shared_operations<PVQueueItem>();
    t.ops_close = hw_ctl_close;
    t.ops_update_positions = pv_ctl_update_positions;
    t.ops_abort = abort_run;
    t.ops_stop_motion = stop_motion;
    t.ops_enable_drives = enable_drives;
    t.ops_disable_drives = disable_drives;
    t.ops_moving_axes = moving_axes;
    t.ops_jog = pv_ctl_jog;
    // Accepts the positions without passing them to the card; its counters are zeroed through
    // ResetAxisPositions in the command handlers.
    t.ops_set_positions = [](ControlContext*, const double*) { return 1; };
    t.ops_move_to = pv_ctl_move_to;
    t.ops_read_inputs = pv_ctl_read_inputs;
    t.ops_read_outputs = pv_ctl_read_outputs;
    t.ops_set_output = pv_ctl_set_output;
    t.ops_outputs_off = outputs_off;
    t.ops_read_limits = pv_ctl_read_limits;
    t.ops_poll_status = pv_ctl_poll_status;
    t.ops_begin_run = pv_ctl_begin_run;
    t.ops_end_run = pv_ctl_end_run;
    t.ops_abort_alt = abort_run;
    t.ops_fault_text = [](ControlContext*, std::string&) { return 0; };
    t.ops_set_spindle_speed = set_spindle_speed;
    t.ops_handle_fault = zero;
    t.ops_end_stop = end_stop;
    t.ops_set_overrides = set_overrides;
    t.ops_read_axis_value = hw_ctl_read_axis_value;
    t.ops_on_homed = on_homed;
    t.ops_is_homed = is_homed;
    t.ops_feed_hold = feed_hold;
    t.ops_set_backlash = set_backlash;
    t.ops_on_run_flags = pv_ctl_on_run_flags;
    t.ops_on_run_flags_replaced = pv_ctl_on_run_flags_replaced;
    t.ops_set_feed_override = set_feed_override;
    t.ops_set_spindle_override = set_spindle_override;
    t.ops_resume = pv_ctl_resume;
    t.ops_set_outputs = set_outputs;
    t.ops_show_info = nothing;
    t.ops_create_atc = pv_ctl_create_atc;
    t.ops_set_spindle_mode = [](ControlContext*, uint32_t) { return 1; };
    t.ops_read_spindle_angle = [](ControlContext*, double*) { return 1; };
    t.ops_orient_spindle = [](ControlContext*, double, double) { return 1; };
    t.ops_function_allowed = function_allowed;
    t.ops_set_jog_override = set_jog_override;
    return t;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so each context can keep
// a bare pointer to it.
const ControllerOps& pv_operations() {
    static const ControllerOps table = make_table();
    return table;
}

// The kind and the record must both be set before pv_device can find the device. A return of 0
// leaves no device behind.
int pv_ctl_init(ControlContext* ctx) {
    ctx->ops = &pv_operations();
    ctx->kind = KIND_STEPPER;
    auto* device = new (std::nothrow) CPV(ctx);
    if (!device) return 0;
    hw_ctl_alloc_record(ctx);
    HwBackendRecord* record = pv_record(ctx);
    record->device = device;
    // However the device goes (close, or the record with the context), the
    // changers' link to it goes first.
    record->deleteDevice = [](void* d) {
        pv_remove_changer_link(static_cast<CPV*>(d));
        delete static_cast<CPV*>(d);
    };
    // Stays false when Initialize throws, so an exception and a plain refusal share the clean-up
    // below.
    bool connected = false;
    try {
        pv_fit_simulated_card();
        connected = device->Initialize(true);
    } catch (const std::exception& e) {
        pv_log_failure("connect", e);
    }
    if (!connected) {
        // The record's own deleter is used so that the link goes before the device here too.
        // Clearing the pointer afterwards makes pv_device return null instead of a freed device.
        record->deleteDevice(device);
        record->device = nullptr;
        return 0;
    }
    pv_install_changer_link(device);
    return 1;
}

// Needs the device created by pv_ctl_init. Each early return comes before the handlers are
// installed and the status thread is started.
void pv_ctl_setup_handlers(ControlContext* ctx) {
    CPV* device = pv_device(ctx);
    if (!device) return;
    // The default of 0 means that a missing setting also switches the software overrides off.
    if (app_settings().GetSettingInt("EnableSoftwareOverrides", 0) == 0) ctx->state |= STATE_SOFT_OVERRIDES_OFF;
    // The configuration goes into the device before the second Initialize, so that call already
    // works with the loaded values.
    load_pv_config(ctx, *device);
    try {
        if (!device->Initialize(false)) return;
    } catch (const std::exception& e) {
        pv_log_failure("card set-up", e);
        return;
    }
    hw_mark_axes_changed(ctx);
    pv_install_handlers(ctx);
    ctx->maxMovesBuffered = kSendAhead;
    // The window opens to the whole node pool, the same size the exact stop handler restores after
    // narrowing it to 1.
    ctx->sendWindow = node_pool_size();
    set_backlash(ctx, ctx->backlash.data(), ctx->backlashFeed);
    device->StartStatusThread();
    // Clears bits 2 and 3, sets bits 9 and 10 and keeps the rest: 0xF becomes 0x603.
    ctx->capabilities = (ctx->capabilities.load() & ~0xCu) | 0x600u;
    ctx->keepDrives = 1;
    // The run flag starts from the card's own homed state rather than from an assumed one.
    ctl_set_run_flags(ctx, RUN_HOMED, is_homed(ctx));
}

// The speed comes from the context, not from a measurement, and output 8 gives its sign, matching
// the direction that start_spindle sets. With 1200 in the context, output 0 on and output 8 on,
// the sample is -1200. With output 0 off or no device, both results are zero and the return is 0.
int pv_spindle_sample(ControlContext* ctx, int* position_mode, double* speed) {
    *position_mode = 0;
    *speed = 0.0;
    CPV* device = pv_device(ctx);
    if (!device || !device->OutputOn(0)) return 0;
    *speed = device->OutputOn(8) ? -ctx->spindleSpeed.load() : ctx->spindleSpeed.load();
    return 1;
}

void pv_register_backend() {
    ctl_register_backend(CONTROLLER_STEPPER,
                         BackendEntry{pv_ctl_init, pv_ctl_setup_handlers, pv_spindle_sample, pv_ctl_readings});
}

}  // namespace stepper
