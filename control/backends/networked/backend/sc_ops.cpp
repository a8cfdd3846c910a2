// The networked operations table, start-up, handler set-up and the
// operations that only forward to the device object.
#include <algorithm>
#include <iterator>
#include <memory>

#include "control/backends/networked/backend/sc_backend.h"
#include "control/backends/networked/backend/sc_changer_link.h"
#include "control/backends/shared/hw_direct_move.h"
#include "control/backends/shared/hw_ops.h"
#include "control/backends/shared/hw_routines.h"
#include "control/kernel/machine/backend_registry.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/settings_service.h"
#include "platform/files/files.h"
#include "platform/log/logger.h"

namespace networked {

namespace {

// Fills the table of operations through which the kernel drives the networked controller, and
// builds the device object behind it. sc_ctl_init connects a CSiegCtl to the broker and hands it
// to the context's HwBackendRecord; sc_ctl_setup_handlers needs that device, then configures the
// controller, installs the command handlers and starts the worker. After that the entries fetch
// the device through sc_device and pass the call on, and those that depend on it mostly answer 0
// when it is absent. Queue items do not travel through the table's send entry but through their
// own handlers.
constexpr int kFirstInputsMs = 2000;

// The list is passed on as a bare pointer without a length, so the closing -1 has to stay last.
// sc_ctl_begin_run gives it to the kernel at each run start.
const int32_t kBackendTypes[] = {3, 4, 5, 6, 7, 13, 21, 22, 25, 26, 32, 33, 34, 60, -1};

// Fillers for table slots where this controller has nothing to do: ok reports success, zero
// answers that nothing is due or handled.
int ok(ControlContext*) { return 1; }
int zero(ControlContext*) { return 0; }
void nothing(ControlContext*) {}

// The result tells only whether a device was there. What the device call inside f returns is
// dropped, so an entry that must report a failed call has to fetch the device itself, as the jog
// entry does.
template <typename F>
int with_device(ControlContext* ctx, F f) {
    CSiegCtl* device = sc_device(ctx);
    if (!device) return 0;
    f(*device);
    return 1;
}

int abort_run(ControlContext* ctx) {
    with_device(ctx, [](CSiegCtl& d) { d.Abort(false); });
    // An abort in jog mode gives the hand wheel back, provided option bit 0x8 is set; the
    // jog-settings and enter-jog entries test the same bit.
    if (ctx->HasRunFlags(RUN_JOG_MODE) && (ctx->optionFlags.load() & 0x8))
        with_device(ctx, [](CSiegCtl& d) { d.EnableHandWheel(true); });
    // The positions are read again after the abort, so the context does not keep those from before
    // it. Without a device this is also what makes the result 0.
    return sc_ctl_update_positions(ctx);
}

int stop_motion(ControlContext* ctx) {
    with_device(ctx, [](CSiegCtl& d) { d.StopMotion(); });
    return sc_ctl_update_positions(ctx);
}

// The device is asked about motion as a whole, not axis by axis, so the answer is the caller's
// full mask or nothing: 0x5 comes back as 0x5 while moving and as 0 at rest. A held device counts
// as standing although its move is unfinished.
uint8_t moving_axes(ControlContext* ctx, uint8_t mask) {
    CSiegCtl* d = sc_device(ctx);
    if (!d || d->IsAtRest() || d->State() == SC_HELD) return 0;
    return mask;
}

// Each queue node carries one SCQueueItem as its back-end storage, which the handlers fill and
// send. Allocation and release must name the same type.
constexpr auto storage_alloc = &hw_node_storage_alloc<SCQueueItem>;
constexpr auto storage_free = &hw_node_storage_free<SCQueueItem>;

// A direct move (the return to where a pause happened, say): one feed item
// through the move handler, the run's own way to the controller. Nothing
// follows it, so the end marker goes behind it at once: without a barrier
// its line would wait in the queue file for lines that never come.
int move_to(ControlContext* ctx, const double target[4], double feed) {
    CSiegCtl* d = sc_device(ctx);
    if (!d) return 0;
    return hw_move_to(ctx, target, feed, 4, ctx->minDist, [&](QueueNode* node, uint8_t moving) {
        // Completions left from earlier items are cleared before the send, so that none of them
        // can pass for the end of this move. A failed send returns 0 before any end marker is
        // queued.
        d->ClearCompletions();
        d->SetJoggingAxes(moving);
        if (!hw_send_now(ctx, node)) return 0;
        d->EnqueueEndMarker();
        return 1;
    });
}

int set_spindle_speed(ControlContext* ctx, double rpm) {
    return hw_set_spindle_speed(ctx, rpm, sc_device, [](CSiegCtl& d, int speed) { return d.SetSpindleSpeed(speed); });
}

int outputs_off(ControlContext* ctx) {
    // Reading the outputs back brings the context's image into line with what the device now
    // reports.
    with_device(ctx, [](CSiegCtl& d) { d.OutputsOff(false); });
    return sc_ctl_read_outputs(ctx);
}

// The lathe edition has its turret and none of the mill's changers.
bool changer_kind_known(const std::string& type) {
    static const char* const kMillKinds[] = {"12Tool-SC", "TableMount-SC", "PowerDrawbarSC"};
    // The two editions exclude each other: a mill name is unknown on the lathe and the turret is
    // unknown on the mill. Letter case does not matter, so "siegturret" matches.
    if (kernel_services().latheDialect) return platform::equals_nocase(type, "SiegTurret");
    return std::any_of(std::begin(kMillKinds), std::end(kMillKinds),
                       [&](const char* name) { return platform::equals_nocase(type, name); });
}

// The M6 action set up with the handlers tells a changer kind from a manual
// change itself.
int create_atc(ControlContext* ctx) {
    const std::string type = app_settings().GetSettingString("ATCType", "");
    // The kernel's factory is asked only for kinds that belong to this edition; another name gives
    // a null changer and ends in the warning below.
    std::unique_ptr<CATC> changer = changer_kind_known(type) ? atc_create_by_type(type) : nullptr;
    if (changer) {
        // The context owns its changer through a plain pointer, so the old one is deleted before
        // the new one takes its place. This happens only once a new changer exists: after a failed
        // creation an earlier changer stays, and the result is still 1.
        delete ctx->toolChanger;
        ctx->toolChanger = changer.release();
    } else if (!type.empty()) {
        platform::log_printf(platform::LOG_WARNING, "Networked tool changer \"%s\" is not available; no changer made",
                             type.c_str());
    }
    return ctx->toolChanger ? 1 : 0;
}

// The device can only narrow the kernel's answer: a function already refused stays refused, and an
// allowed one must also be allowed by the device for switching on.
int function_allowed(ControlContext* ctx, int n, int allowed) {
    CSiegCtl* d = sc_device(ctx);
    if (!allowed) return 0;
    return d && d->IsFunctionAllowed(n, true) ? 1 : 0;
}

ControllerOps make_table() {
    // Value initialisation leaves each slot not assigned below at null or zero.
    ControllerOps t{};
    t.ops_close = hw_ctl_close;
    t.ops_update_positions = sc_ctl_update_positions;
    t.ops_abort = abort_run;
    t.ops_stop_motion = stop_motion;
    t.ops_enable_drives = [](ControlContext* ctx) {
        return with_device(ctx, [](CSiegCtl& d) { d.EnableDrives(true); });
    };
    t.ops_disable_drives = [](ControlContext* ctx) {
        return with_device(ctx, [](CSiegCtl& d) { d.EnableDrives(false); });
    };
    t.ops_end_outputs = hw_ctl_end_outputs;
    t.ops_moving_axes = moving_axes;
    t.ops_jog = [](ControlContext* ctx, uint8_t axes, uint8_t negative) {
        CSiegCtl* d = sc_device(ctx);
        if (!d) return 0;
        double distances[4] = {};
        for (int i = 0; i < 4 && i < ctx->axisCount; ++i) {
            // A continuous jog is sent as a move over the axis's whole stroke, a step jog as one
            // jogStep. With jogStep 0.1 and negative 0x2, axis 1 gets -0.1 and the others +0.1;
            // the axes mask goes along separately. Axes beyond axisCount keep distance 0.
            const double step = ctx->continuousJog ? ctx->axes[i].stroke : ctx->jogStep;
            distances[i] = (negative & (1u << i)) ? -step : step;
        }
        return d->Jog(axes, distances, ctx->linearFeed.load()) ? 1 : 0;
    };
    t.ops_on_units = nothing;
    t.ops_on_units_done = nothing;
    t.ops_jog_settings = [](ControlContext* ctx) {
        return with_device(ctx, [&](CSiegCtl& d) { d.EnableHandWheel((ctx->optionFlags.load() & 0x8) != 0); });
    };
    t.ops_set_positions = [](ControlContext*, const double*) { return 1; };
    t.ops_move_to = move_to;
    t.ops_node_alloc = hw_ctl_node_alloc;
    t.ops_node_free = hw_ctl_node_free;
    t.reserved17 = ok;
    t.ops_read_inputs = sc_ctl_read_inputs;
    t.ops_read_outputs = sc_ctl_read_outputs;
    t.ops_set_output = sc_ctl_set_output;
    t.ops_outputs_off = outputs_off;
    t.ops_read_limits = sc_ctl_read_limits;
    t.ops_prepare_node = [](ControlContext*, QueueNode*, QueueNode*) {};
    t.ops_poll_status = sc_ctl_poll_status;
    t.ops_motion_done = ok;
    // Nothing is sent from here: an item leaves when its own handler receives HM_SEND and calls
    // sc_send_item.
    t.ops_send_node = [](ControlContext*, QueueNode*) { return 1; };
    t.ops_node_storage_alloc = storage_alloc;
    t.ops_node_storage_free = storage_free;
    t.ops_begin_run = sc_ctl_begin_run;
    t.ops_end_run = sc_ctl_end_run;
    t.reserved33 = ok;
    t.ops_abort_alt = abort_run;
    t.reserved35 = ok;
    t.ops_fault_text = sc_ctl_fault_text;
    t.ops_set_spindle_speed = set_spindle_speed;
    t.reserved38 = ok;
    t.ops_save_config = ok;
    t.ops_comm_check = [](ControlContext*, int) { return 1; };
    t.ops_comm_check_due = zero;
    t.ops_enter_jog = [](ControlContext* ctx) {
        if (ctx->optionFlags.load() & 0x8) with_device(ctx, [](CSiegCtl& d) { d.EnableHandWheel(true); });
        return 1;
    };
    t.ops_leave_jog = [](ControlContext* ctx) {
        hw_ctl_leave_jog(ctx);
        // The hand wheel goes off whatever option bit 0x8 says, since that bit only decides
        // whether it is switched on.
        return with_device(ctx, [](CSiegCtl& d) { d.EnableHandWheel(false); });
    };
    t.ops_handle_fault = zero;
    t.ops_end_stop = [](ControlContext* ctx) {
        return hw_end_stop(ctx, stop_motion, [](ControlContext* c) {
            return with_device(c, [](CSiegCtl& d) { d.EnableDrives(false); });
        });
    };
    t.ops_set_overrides = [](ControlContext* ctx, int on) {
        // The sense is reversed: the mode bit means no overrides, so it is set when on is 0.
        return with_device(ctx, [&](CSiegCtl& d) { d.SetModeBit(SC_MODE_NO_OVERRIDES, on == 0); });
    };
    t.ops_read_axis_value = hw_ctl_read_axis_value;
    t.ops_begin_drain = hw_ctl_begin_drain;
    t.ops_on_homed = [](ControlContext*, int) { return 1; };
    t.ops_is_homed = [](ControlContext* ctx) {
        CSiegCtl* d = sc_device(ctx);
        return d && d->IsHomed() ? 1 : 0;
    };
    t.ops_node_reset = [](ControlContext*, QueueNode*) { return 1; };
    t.ops_feed_hold = [](ControlContext* ctx) { return sc_pause_at_line(ctx, 0); };
    t.ops_set_backlash = [](ControlContext* ctx, const double distances[4], double) {
        // The values are copied into a local array because the incoming one is const. The trailing
        // argument is not used.
        double values[4] = {distances[0], distances[1], distances[2], distances[3]};
        with_device(ctx, [&](CSiegCtl& d) { d.SetBacklash(values); });
    };
    t.ops_on_run_flags = sc_ctl_on_run_flags;
    t.ops_on_run_flags_replaced = sc_ctl_on_run_flags_replaced;
    t.ops_set_feed_override = [](ControlContext* ctx, double f) {
        with_device(ctx, [&](CSiegCtl& d) { d.SetFeedOverride(f); });
    };
    t.ops_set_spindle_override = [](ControlContext* ctx, double f) {
        with_device(ctx, [&](CSiegCtl& d) { d.SetSpindleOverride(f); });
    };
    t.ops_persist = [](ControlContext*, int) { return 1; };
    t.ops_resume = sc_ctl_resume;
    t.ops_set_outputs = [](ControlContext* ctx, const BitSet512* outputs) {
        CSiegCtl* d = sc_device(ctx);
        if (!d || !outputs) return 0;
        const bool button = ctx->HasRunFlags(RUN_HOLD_BUTTON);
        // Drives must be on before outputs are restored, except after a hold by the button, where
        // they are left as they are.
        if (!button && !d->EnableDrives(true)) return 0;
        for (int n = 0; n < 512; ++n) {
            // Only outputs that are set in the given image and also marked in the configuration's
            // outputReset are switched, and only on; a clear bit never switches one off. The first
            // failure returns 0 and leaves those already switched on.
            if (!outputs->Test(n) || !d->Config().outputReset.Test(n) || n == 104) continue;
            // On a button hold, outputs 0 and 8 are not touched here.
            if (button && (n == 0 || n == 8)) continue;
            if (!ctl_set_output(ctx, n, 1)) return 0;
        }
        return 1;
    };
    t.ops_show_info = [](ControlContext*) {};
    t.ops_create_atc = create_atc;
    t.ops_set_spindle_mode = [](ControlContext*, uint32_t) { return 1; };
    t.ops_read_spindle_angle = [](ControlContext*, double*) { return 1; };
    t.ops_orient_spindle = [](ControlContext*, double, double) { return 1; };
    t.ops_function_allowed = function_allowed;
    t.ops_set_jog_override = [](ControlContext* ctx, double f) {
        return with_device(ctx, [&](CSiegCtl& d) { d.SetJogOverride(f); });
    };
    // With nothing more to come, the end marker keeps the last lines from waiting in the queue
    // file, as after a direct move.
    t.ops_on_idle = [](ControlContext* ctx, int) { with_device(ctx, [](CSiegCtl& d) { d.EnqueueEndMarker(); }); };
    t.backendTypes = kBackendTypes;
    return t;
}

SCConnection connection_settings() {
    SettingsService& s = app_settings();
    SCConnection c;
    // The scope selects the settings section for the reads that follow, so it must stand ahead of
    // them.
    SettingSectionScope section("SCConfig");
    c.simulation = s.GetSettingLong("SimulationBroker", 0) != 0;
    c.address3 = s.GetSettingInt("DeviceIP3", 0);
    c.address4 = s.GetSettingInt("DeviceIP4", 10);
    // The lathe edition talks to the turning broker with its own PLC program.
    const bool lathe = kernel_services().latheDialect;
    if (lathe) c.brokerLibrary = "Nolvex_T.dll";
    // If the file is not found, plcPath keeps its default and the connection is still attempted.
    if (auto plc = s.FindMachineFile(lathe ? "Divuz.plc" : "Zazi.plc")) c.plcPath = *plc;
    return c;
}

}  // namespace

const ControllerOps& sc_operations() {
    // Built on the first call and then shared by all contexts, so nothing that belongs to a single
    // context may be kept in it.
    static const ControllerOps table = make_table();
    return table;
}

// Null means no context, no record, or a connection that failed in sc_ctl_init, so callers have to
// test it. The cast holds because sc_ctl_init stores a CSiegCtl there.
CSiegCtl* sc_device(ControlContext* ctx) {
    HwBackendRecord* record = ctx ? hw_record(ctx) : nullptr;
    return record ? static_cast<CSiegCtl*>(record->device) : nullptr;
}

int sc_ctl_init(ControlContext* ctx) {
    ctx->ops = &sc_operations();
    ctx->kind = KIND_NETWORKED;
    auto device = std::make_unique<CSiegCtl>(ctx);
    // The record must be allocated before hw_record can return it and before the delete function
    // is set.
    hw_ctl_alloc_record(ctx);
    HwBackendRecord* record = hw_record(ctx);
    // However the device goes (close, or the record with the context), the
    // changers' link to it goes first.
    record->deleteDevice = [](void* p) {
        sc_remove_changer_link(static_cast<CSiegCtl*>(p));
        delete static_cast<CSiegCtl*>(p);
    };
    if (!device->ConnectBroker(connection_settings())) {
        // On failure the record holds no device and the unique_ptr destroys the unconnected one on
        // return, so sc_device keeps answering null.
        record->device = nullptr;
        return 0;
    }
    // Ownership passes to the record only after a successful connection; from here deleteDevice is
    // what frees the device.
    record->device = device.release();
    sc_install_changer_link(static_cast<CSiegCtl*>(record->device));
    return 1;
}

void sc_ctl_setup_handlers(ControlContext* ctx) {
    CSiegCtl* device = sc_device(ctx);
    if (!device) return;
    if (app_settings().GetSettingInt("EnableSoftwareOverrides", 0) == 0) ctx->state |= STATE_SOFT_OVERRIDES_OFF;
    // The settings are loaded into the device's own configuration before ConfigureController runs.
    // If that fails, no handlers are installed and the worker is not started.
    load_sc_config(ctx, device->Config());
    if (!device->ConfigureController()) return;
    hw_mark_axes_changed(ctx);
    sc_install_handlers(ctx);
    // One less than the queue's capacity, so a capacity of 64 would allow 63 moves. sc_ctl_end_run
    // sets both limits to the same values again.
    ctx->maxMovesBuffered = device->Capacity() - 1;
    ctx->sendWindow = node_pool_size();
    double backlash[4] = {-1.0, -1.0, -1.0, -1.0};
    device->SetBacklash(backlash);
    device->StartWorker();
    // A tool changer's ready check and the first run read the images.
    if (!device->WaitForReadyInputs(kFirstInputsMs))
        platform::log_message(platform::LOG_WARNING, "The networked controller is not ready");
    ctx->capabilities |= 0x604u;
    // The controller holds its motion at once (as for its hold input), so
    // the operator's Feed Hold is offered as well.
    ctx->capabilities |= CAP_IMMEDIATE_HOLD;
    ctx->keepDrives = 1;
    // This gives the flag its first value; sc_ctl_poll_status renews it on each pass.
    ctl_set_run_flags(ctx, RUN_HOMED, device->IsHomed() ? 1 : 0);
    if (device->Options() & 0x200) ctx->optionFlags |= 0x4u;
}

int sc_ctl_buffer_fill_percent(ControlContext* ctx) {
    CSiegCtl* device = sc_device(ctx);
    return device ? device->QueueFillPercent() : 0;
}

void sc_ctl_readings(ControlContext* ctx, ControllerReadings* out) {
    out->queuePercent = sc_ctl_buffer_fill_percent(ctx);
}

void sc_register_backend() {
    // The entry hands the kernel both start-up steps, and the set-up step does nothing unless init
    // has left a device.
    ctl_register_backend(CONTROLLER_NETWORKED,
                         BackendEntry{sc_ctl_init, sc_ctl_setup_handlers, nullptr, sc_ctl_readings});
}

}  // namespace networked
