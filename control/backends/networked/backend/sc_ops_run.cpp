// Positions, images and the status poll; run start and end, pausing at a
// line, resuming and the run-flag hooks of the networked back-end.
#include <atomic>

#include "control/backends/networked/backend/sc_backend.h"
#include "control/backends/shared/bounded_wait.h"
#include "control/backends/shared/door_switch.h"
#include "control/backends/shared/hw_routines.h"
#include "control/backends/shared/hw_status.h"
#include "control/kernel/exec/command_transforms.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/motion_queue.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace networked {

namespace {

// Keeps the context in step with the device and takes a run through start, pause, resume and end.
// The status poll copies the images, turns alarms into a stop code and an abort, and treats a
// device found held as an operator's hold. Pausing has two stages: sc_pause_at_line asks the
// device to stop and announces the pause once it stands, and when RUN_PAUSED goes on, the run-flag
// hooks wait for the device and bring in the manual queue. sc_ctl_resume waits for motion to be
// released and restores the command counter saved at the pause.
constexpr uint32_t kWaitMs = 5000;
constexpr uint32_t kRunSpindleOverride = 0x1000;
constexpr int kDoorOutput = 101;
std::atomic<int> g_sc_pausing{0};

// The order ranks alarms that arrive together: for 0x3, bits 0x1 and 0x2, STOP_ESTOP stands ahead
// of STOP_NEG_LIMIT.
constexpr HwFaultStop kAlarmOrder[] = {
    {SC_ALARM_LINK, STOP_COMM_ERROR},  // what else the controller said is stale
    {0x400, STOP_SHUTDOWN_STARTED},
    {0x1, STOP_ESTOP},
    {0x80, STOP_OPERATOR},
    {0x2, STOP_NEG_LIMIT},
    {0x4, STOP_POS_LIMIT},
    {0x8, STOP_SHIELD_OPEN},
    {0x10, STOP_SOFT_LIMIT},
    {0x200, STOP_ENCODER_ERROR},
    {0x8000, STOP_SPINDLE_TEMP},
    {0x40, STOP_SPINDLE_FAULT},
    {0x800, STOP_OVERLOAD},
    {0x1000, STOP_AMP_FAILURE},
    {0x2000, STOP_AIR_VISE},
    {0x4000, STOP_AIR_CURTAIN},
    {0x10000, STOP_BACKEND_FAULT},
};

// Holds the device (bounded, StopCode 11 on timeout) and sets the program
// queue aside for the manual queue.
void pause_and_swap(ControlContext* ctx, CSiegCtl& d, bool onlyWhenNotSwapped) {
    d.RequestPause(false);
    if (!hw_wait_for([&] { return d.IsPaused(); }, kWaitMs)) {
        platform::log_message(platform::LOG_WARNING, "sc_ctl_on_run_flags() - timed out waiting for control to pause!");
        // After a timeout the queues are not swapped, because the device has not confirmed that it
        // stands.
        ctx->stopCode = STOP_BACKEND_FAULT;
        return;
    }
    // The hook for replaced flags may see RUN_PAUSED when the swap is already done, so it asks for
    // the check; the hook for single flag changes enters the manual queue each time.
    if (!onlyWhenNotSwapped || !d.Swapped()) d.EnterManualQueue();
}

void mirror_mode_flags(CSiegCtl& d, uint32_t flags) {
    d.SetModeBit(SC_MODE_SINGLE_STEP, (flags & RUN_SINGLE_STEP) != 0);
    d.SetModeBit(SC_MODE_SPINDLE_LOCKED, (flags & kRunSpindleOverride) != 0);
    d.SetModeBit(SC_MODE_NO_OVERRIDES, (flags & RUN_OVERRIDES_ENABLED) == 0);
}

}  // namespace

int sc_stop_code_for_alarms(uint32_t alarms) { return hw_stop_code_for_faults(alarms, kAlarmOrder); }

int sc_ctl_update_positions(ControlContext* ctx) {
    CSiegCtl* d = sc_device(ctx);
    if (!d) return 0;
    double values[4] = {};
    uint8_t changed = 0;
    // If the read fails, the context keeps its earlier positions and the call still returns 1; 0
    // means only that there is no device.
    if (d->ReadPositions(values, changed)) hw_store_positions(ctx, values, changed);
    return 1;
}

int sc_ctl_read_inputs(ControlContext* ctx) {
    CSiegCtl* d = sc_device(ctx);
    if (!d) return 0;
    ctx->inputs = d->Inputs();
    // Input 33 works as a hold button. Once sc_pause_at_line has set RUN_HOLD_ACTIVE, an input
    // that stays on raises no further request.
    if (ctx->inputs.Test(33) && !ctx->HasRunFlags(RUN_HOLD_ACTIVE))
        ctl_set_run_flags(ctx, RUN_HOLD_BUTTON | RUN_FEEDHOLD_REQUEST, 1);
    return 1;
}

int sc_ctl_read_outputs(ControlContext* ctx) {
    CSiegCtl* d = sc_device(ctx);
    if (!d) return 0;
    ctx->outputs = d->Outputs();
    return 1;
}

int sc_ctl_read_limits(ControlContext* ctx) {
    CSiegCtl* d = sc_device(ctx);
    if (!d) return 0;
    // The low byte holds the negative limits and the high byte the others. For 0x0102, axis 1 is
    // on its negative limit and axis 0 on the other, giving limitMask 0x3 and negLimitMask 0x2.
    const uint16_t bits = d->LimitBits();
    uint8_t limits = 0, negative = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (bits & (1u << axis)) limits |= 1u << axis, negative |= 1u << axis;
        if (bits & (0x100u << axis)) limits |= 1u << axis;
    }
    ctx->limitMask = limits;
    ctx->negLimitMask = negative;
    return 1;
}

int sc_ctl_poll_status(ControlContext* ctx) {
    CSiegCtl* d = sc_device(ctx);
    // The images come first because the steps below test ctx->inputs.
    if (!d || !sc_ctl_read_outputs(ctx) || !sc_ctl_read_inputs(ctx)) return 0;
    ctl_set_run_flags(ctx, RUN_HOMED, d->IsHomed() ? 1 : 0);
    const uint32_t alarms = d->TakeAlarms();
    const bool running = ctx->HasRunFlags(RUN_RUNNING);
    const bool pausedWithoutButton = ctx->HasRunFlags(RUN_PAUSED) && !ctx->HasRunFlags(RUN_HOLD_BUTTON);
    // While a run is already stopping with a code, further alarms do not replace it. They are
    // acted on if no code is set, no run is active, or the run is paused other than by the button.
    if (alarms && (ctx->stopCode == STOP_NONE || !running || pausedWithoutButton)) {
        const int code = sc_stop_code_for_alarms(alarms);
        // An alarm without a matching code leaves stopCode alone, but the abort below still
        // happens.
        if (code) ctx->stopCode = static_cast<uint8_t>(code);
        // This has to follow the update of RUN_HOMED above, which could otherwise set the flag
        // again in the same pass.
        if (alarms & 0x400) ctl_set_run_flags(ctx, RUN_HOMED, 0);
        if (alarms & 0x80) d->OutputsOff(false);
        ctl_abort(ctx);
    }
    static thread_local bool estopWas = false;
    const bool estop = ctx->inputs.Test(0);
    // Sent once, on the pass where input 0 goes from on to off. estopWas starts false, so a first
    // pass with the input off is not taken for a release.
    if (estopWas && !estop) d->Abort(false);
    estopWas = estop;
    ctx->feedOverride = d->FeedOverride();
    ctx->spindleOverride = d->SpindleOverride();
    // The device may be held without the kernel having asked for it; raising the button flags lets
    // the run pause as for an operator's hold.
    if (ctx->HasRunFlags(RUN_RUNNING) && !ctx->HasRunFlags(RUN_PAUSED) && d->State() == SC_HELD)
        ctl_set_run_flags(ctx, RUN_HOLD_BUTTON | RUN_FEEDHOLD_REQUEST, 1);
    // Last, from this pass's inputs: run start, spindle start and jogs read
    // the limits the poll leaves.
    return sc_ctl_read_limits(ctx);
}

int sc_ctl_begin_run(ControlContext* ctx) {
    CSiegCtl* d = sc_device(ctx);
    HwBackendRecord* record = hw_record(ctx);
    if (!d || !record) return 0;
    kernel_services().exec.setBackendTypes(ctx, sc_operations().backendTypes);
    // Zero means nothing to restore, so a counter saved in an earlier run cannot come back at a
    // resume.
    record->savedCounter = 0;
    d->ResetForRun();
    if (ctl_spindle_enabled(ctx)) {
        ctl_set_transform(ctx, CMD_SPINDLE, sc_spindle_transform);
    } else {
        // With the spindle disabled the kernel's default transform is put back, since an earlier
        // run may have installed this back-end's own. The table is a copy that must be freed here.
        TransformHandler* defaults = kernel_services().exec.transformTableCopy();
        ctl_set_transform(ctx, CMD_SPINDLE, defaults ? defaults[CMD_SPINDLE] : nullptr);
        delete[] defaults;
    }
    d->SetModeBit(SC_MODE_STREAMING, true);
    d->SetJoggingAxes(0);
    record->runWord = 0;
    return 1;
}

int sc_ctl_end_run(ControlContext* ctx) {
    CSiegCtl* d = sc_device(ctx);
    if (!d) return 0;
    d->SetModeBit(SC_MODE_STREAMING, false);
    ctx->maxMovesBuffered = d->Capacity() - 1;
    ctx->sendWindow = node_pool_size();
    return 1;
}

int sc_pause_at_line(ControlContext* ctx, int single_step) {
    CSiegCtl* d = sc_device(ctx);
    HwBackendRecord* record = hw_record(ctx);
    if (!d || !record) return 0;
    // Commands issued during the pause may advance the counter. Saved at 120 and moved on to 123,
    // it returns to 120 in sc_ctl_resume.
    record->savedCounter = record->commandCounter;
    ctl_set_run_flags(ctx, RUN_HOLD_ACTIVE, 1);
    ctl_set_run_flags(ctx, RUN_FEEDHOLD_REQUEST, 0);
    if (d->State() != SC_PAUSED && !d->Swapped()) {
        const bool button = ctx->HasRunFlags(RUN_HOLD_BUTTON);
        d->RequestPause(button);
        // Only a button hold is waited for here; an ordinary pause may still be running out when
        // the state is tested below.
        if (button && !hw_wait_for([&] { return d->State() == SC_HELD; }, kWaitMs)) {
            platform::log_message(platform::LOG_WARNING, "sc_pause_at_line() - timed out waiting for the feed hold!");
            ctx->stopCode = STOP_BACKEND_FAULT;
            return 1;
        }
    } else if (ctx->HasRunFlags(RUN_HOLD_BUTTON)) {
        // The device is already paused or swapped, so the button flag is dropped and no second
        // pause is announced.
        ctl_set_run_flags(ctx, RUN_HOLD_BUTTON, 0);
        return 1;
    }
    const bool button = ctx->HasRunFlags(RUN_HOLD_BUTTON);
    // Not standing yet, so nothing is announced; a later call that finds SC_PAUSED without the
    // button flag goes on to ctl_pause.
    if (d->State() != SC_PAUSED && !(button && d->State() == SC_HELD)) return 1;
    const char* text = single_step ? "Single Step Pause at Line " : (button ? "Feedhold at Line " : "Pause at Line ");
    // The line counter starts at zero, so a value of 41 is shown as 42.
    ctl_pause(ctx, kernel_services().translate(text) + std::to_string(ctx->line.load() + 1));
    return 1;
}

int sc_ctl_resume(ControlContext* ctx) {
    CSiegCtl* d = sc_device(ctx);
    HwBackendRecord* record = hw_record(ctx);
    if (!d || !record) return 0;
    if (d->IsPaused() || d->State() == SC_HELD) {
        d->RequestResume();
        ctx->capabilities |= CAP_JOG_IN_PAUSE;
    }
    // Both states must be left, as a button hold ends in SC_HELD and not in a pause. If neither
    // applies, the wait is over at once.
    if (!hw_wait_for([&] { return !d->IsPaused() && d->State() != SC_HELD; }, kWaitMs)) {
        platform::log_message(platform::LOG_WARNING, "sc_ctl_resume() - timed out waiting for control to resume!");
        ctx->stopCode = STOP_BACKEND_FAULT;
    }
    if (record->savedCounter) {
        record->commandCounter = record->savedCounter;
        record->savedCounter = 0;
    }
    return 1;
}

// mask names the flags that change and on is their new value, so mode bits outside the mask stay
// as they are.
int sc_ctl_on_run_flags(ControlContext* ctx, uint32_t mask, int on) {
    CSiegCtl* d = sc_device(ctx);
    if (!d) return 1;
    if (mask & RUN_SINGLE_STEP) d->SetModeBit(SC_MODE_SINGLE_STEP, on != 0);
    if (mask & kRunSpindleOverride) d->SetModeBit(SC_MODE_SPINDLE_LOCKED, on != 0);
    if (mask & RUN_OVERRIDES_ENABLED) d->SetModeBit(SC_MODE_NO_OVERRIDES, on == 0);
    if ((mask & RUN_PAUSED) && on && !ctx->HasRunFlags(RUN_HOLD_BUTTON)) pause_and_swap(ctx, *d, false);
    return 1;
}

int sc_ctl_on_run_flags_replaced(ControlContext* ctx, uint32_t flags) {
    CSiegCtl* d = sc_device(ctx);
    if (!d) return 1;
    mirror_mode_flags(*d, flags);
    if ((flags & RUN_PAUSED) && !ctx->HasRunFlags(RUN_HOLD_BUTTON)) {
        g_sc_pausing = 1;
        pause_and_swap(ctx, *d, true);
        g_sc_pausing = 0;
    }
    return 1;
}

int sc_ctl_set_output(ControlContext* ctx, int n, int on) {
    CSiegCtl* d = sc_device(ctx);
    if (!d) return 0;
    // A function that is not allowed, or the spindle output while the spindle is disabled, is
    // skipped and reported as success, so the caller does not stop over it.
    if (!d->IsFunctionAllowed(n, on != 0)) return 1;
    if (n == 0 && !ctl_spindle_enabled(ctx)) return 1;
    // Allowed above only with an automatic door; it waits for the spindle
    // and for air.
    if (n == kDoorOutput) {
        const bool switched = hw_switch_door(ctx, *d, on != 0);
        // The outputs are read back even when the door did not switch; the result is 1 only if
        // both succeeded.
        return sc_ctl_read_outputs(ctx) && switched ? 1 : 0;
    }
    // Output 102 is not switched off while output 0 is on; the request is passed over without an
    // error.
    if (n == 102 && !on && ctx->outputs.Test(0)) return 1;
    d->SetOutput(n, on != 0);
    return sc_ctl_read_outputs(ctx);
}

int sc_ctl_fault_text(ControlContext* ctx, std::string& text) {
    // Before the run has ended the text is left untouched and the answer is 1; only afterwards is
    // the device asked for its internal error.
    if (!(ctx->state.load() & STATE_RUN_ENDED)) return 1;
    CSiegCtl* d = sc_device(ctx);
    return d && d->TakeInternalError(text) ? 1 : 0;
}

}  // namespace networked
