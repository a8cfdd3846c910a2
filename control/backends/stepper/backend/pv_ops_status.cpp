// Positions, inputs, outputs and limits read from the stepper device, the
// status poll that turns its faults into StopCodes, and output switching.

#include "control/backends/stepper/backend/pv_backend.h"
#include "control/backends/shared/door_switch.h"
#include "control/backends/shared/hw_status.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "platform/log/logger.h"

namespace stepper {

namespace {

// What the operator must see first comes first (an E-stop before the
// limit it trips).
constexpr HwFaultStop kFaultOrder[] = {
    {0x400, STOP_SHUTDOWN_STARTED},
    {PV_FAULT_ESTOP, STOP_ESTOP},
    {PV_FAULT_OPERATOR, STOP_OPERATOR},
    {PV_FAULT_NEG_LIMIT, STOP_NEG_LIMIT},
    {PV_FAULT_POS_LIMIT, STOP_POS_LIMIT},
    {PV_FAULT_DOOR, STOP_SHIELD_OPEN},
    {0x10, STOP_SOFT_LIMIT},
    {0x200, STOP_ENCODER_ERROR},
    {PV_FAULT_SPINDLE_HOT, STOP_SPINDLE_TEMP},
    {PV_FAULT_SPINDLE, STOP_SPINDLE_FAULT},
    {PV_FAULT_SPINDLE_LOAD, STOP_OVERLOAD},
    {0x1000, STOP_AMP_FAILURE},
    {PV_FAULT_VISE_AIR, STOP_AIR_VISE},
    {0x4000, STOP_AIR_CURTAIN},
};

void take_faults(ControlContext* ctx, CPV& device) {
    const uint32_t faults = device.FaultFlags();
    if (faults == 0) return;
    // A fault sets the stop code if none is set, if no run is active, or if the run is paused
    // other than by the hold button. In a moving run that already has a code, a later fault
    // therefore cannot replace the first reason.
    const bool decide = ctx->stopCode == STOP_NONE || !ctx->HasRunFlags(RUN_RUNNING) ||
                        (ctx->HasRunFlags(RUN_PAUSED) && !ctx->HasRunFlags(RUN_HOLD_BUTTON));
    if (decide) {
        const int code = pv_stop_code_for_faults(faults);
        // This stop also costs the machine its homed state.
        if (code == STOP_SHUTDOWN_STARTED) ctl_set_homed(ctx, 0);
        // A zero code leaves stopCode unchanged, but the abort below still follows.
        if (code != 0) ctx->stopCode = static_cast<uint8_t>(code);
        ctl_abort(ctx);
    }
    // Done even when the fault did not decide the stop code.
    if (faults & PV_FAULT_OPERATOR) ctl_reset_aux_outputs(ctx);
    device.ClearFaults();
}

}  // namespace

int pv_stop_code_for_faults(uint32_t faults) { return hw_stop_code_for_faults(faults, kFaultOrder); }

// A failed read returns before anything is stored, so the zeros in values do not overwrite the
// context's last positions.
int pv_ctl_update_positions(ControlContext* ctx) {
    double values[4] = {};
    uint8_t changed = 0;
    if (!pv_guard(ctx, "positions", [&](CPV& d) { return d.ReadPositions(values, &changed); })) return 0;
    hw_store_positions(ctx, values, changed);
    return 1;
}

int pv_ctl_read_inputs(ControlContext* ctx) {
    CPV* device = pv_device(ctx);
    if (!device) return 0;
    ctx->inputs = device->Inputs();
    // RUN_HOLD_ACTIVE shows that a hold is already being served; without that test input 33 would
    // request it again on each read while it stays on.
    if (ctx->inputs.Test(33) && !ctx->HasRunFlags(RUN_HOLD_ACTIVE))
        ctl_set_run_flags(ctx, RUN_HOLD_BUTTON | RUN_FEEDHOLD_REQUEST, 1);
    // Set after the copy, which would otherwise overwrite it: input 511 reads as on whatever the
    // device reports.
    ctx->inputs.Set(511, true);
    return 1;
}

int pv_ctl_read_outputs(ControlContext* ctx) {
    CPV* device = pv_device(ctx);
    if (!device) return 0;
    ctx->outputs = device->Outputs();
    return 1;
}

// The low bits mark both masks, the bits from 0x100 up only limitMask. For example 0x0201 adds 3
// to limitMask and 1 to negLimitMask. Bits are only added here; clearing them is left to others.
int pv_ctl_read_limits(ControlContext* ctx) {
    CPV* device = pv_device(ctx);
    if (!device) return 0;
    const uint16_t bits = device->LimitBits();
    for (int i = 0; i < ctx->axisCount && i < 3; ++i) {
        const auto flag = static_cast<uint8_t>(1u << i);
        if (bits & (1u << i)) {
            ctx->limitMask |= flag;
            ctx->negLimitMask |= flag;
        }
        if (bits & (0x100u << i)) ctx->limitMask |= flag;
    }
    return 1;
}

int pv_ctl_poll_status(ControlContext* ctx) {
    CPV* device = pv_device(ctx);
    HwBackendRecord* record = pv_record(ctx);
    if (!device || !record) return 0;
    // Taking the failure also clears it, so one failed step is handled once.
    if (device->TakeThreadFailure()) {
        // A card call failed on the status thread: the run cannot go on.
        if (ctx->HasRunFlags(RUN_RUNNING) && ctx->stopCode == STOP_NONE) ctx->stopCode = STOP_COMM_ERROR;
        ctl_abort(ctx);
    }
    // The images are refreshed before the faults are judged; without a device the poll ends here.
    if (!pv_ctl_read_outputs(ctx) || !pv_ctl_read_inputs(ctx)) return 0;
    const int homed = pv_guard(ctx, "homed", [](CPV& d) { return d.IsHomed() ? 1 : 0; });
    // The flag is written only when it differs from what the card reports.
    if ((homed != 0) != ctx->HasRunFlags(RUN_HOMED)) ctl_set_run_flags(ctx, RUN_HOMED, homed);
    take_faults(ctx, *device);
    // The two low bits are rebuilt from inputs 0 and 1 and the rest kept: 0x7 with only input 1 on
    // becomes 0x6.
    uint32_t interlocks = ctx->interlocks.load() & ~3u;
    if (device->InputOn(0)) interlocks |= 1;
    if (device->InputOn(1)) interlocks |= 2;
    ctx->interlocks = interlocks;
    ctx->feedOverride = device->FeedOverride();
    ctx->spindleOverride = device->SpindleOverride();
    if (!device->InputOn(116)) record->probeMark = 1;
    if (!device->OutputOn(105)) ctx->motionFlags &= static_cast<uint8_t>(~2u);
    const bool byHand = ctx->HasRunFlags(RUN_HOLD_ACTIVE) && ctx->HasRunFlags(RUN_HOLD_BUTTON);
    // The device is held although the run's flags show neither a pause nor a served button hold,
    // so the flags are brought into line. A resume already requested is excluded, since the state
    // may still read PV_HELD until it takes effect.
    if (ctx->HasRunFlags(RUN_RUNNING) && !ctx->HasRunFlags(RUN_PAUSED) && !byHand && device->State() == PV_HELD &&
        !device->ResumeRequested())
        ctl_set_run_flags(ctx, RUN_HOLD_BUTTON | RUN_FEEDHOLD_REQUEST, 1);
    return pv_ctl_read_limits(ctx);
}

// Door: only on machines with an automatic door; it opens once the spindle
// has stopped and air is there.
namespace {

int door_output(ControlContext* ctx, CPV& d, bool open) {
    // Without the option bit the request counts as done, so a program that switches the door does
    // not fail.
    if (!(d.Options() & 0x10)) return 1;
    return hw_switch_door(ctx, d, open) ? 1 : 0;
}

}  // namespace

// A request that is not allowed or does not apply is ignored and reported as success; 0 is left
// for real failures.
int pv_ctl_set_output(ControlContext* ctx, int n, int on) {
    const int result = pv_guard(ctx, "output", [&](CPV& d) {
        if (!d.IsFunctionAllowed(n, on != 0)) return 1;
        if (n == 0 && !ctl_spindle_enabled(ctx)) return 1;
        if (n == 101) return door_output(ctx, d, on != 0);
        // Output 102 cannot be switched off while output 0 is on, judged by the image last read
        // into the context.
        if (n == 102 && !on && ctx->outputs.Test(0)) return 1;
        if (n == 104 && !on) ctx->motionFlags &= static_cast<uint8_t>(~2u);
        return d.SetOutput(n, on != 0);
    });
    // Read back at once, so that the next call tests current outputs without waiting for a poll.
    pv_ctl_read_outputs(ctx);
    return result;
}

int pv_ctl_set_outputs(ControlContext* ctx, const BitSet512* outputs) {
    CPV* device = pv_device(ctx);
    if (!device) return 0;
    // Drives come first; if they cannot be enabled, no output is switched.
    if (!ctl_enable_drives(ctx, 1)) return 0;
    PVConfig config;
    device->GetConfig(config);
    BitSet512 wanted;
    // Only outputs both requested and listed in resetOutputs are switched on, and 104 is taken out
    // in any case. Outputs not wanted are left alone, not switched off.
    wanted.And(*outputs, config.resetOutputs);
    wanted.Set(104, false);
    for (int n = 0; n < 512; ++n) {
        // The first failure ends the loop, and outputs switched before it stay on.
        if (wanted.Test(n) && !ctl_set_output(ctx, n, 1)) return 0;
    }
    device->SetMovingAxes(0);
    return 1;
}

// Without a device the queue reads as 0 percent full, and pv_ctl_readings passes that on.
int pv_ctl_buffer_fill_percent(ControlContext* ctx) {
    CPV* device = pv_device(ctx);
    return device ? device->QueueFillPercent() : 0;
}

void pv_ctl_readings(ControlContext* ctx, ControllerReadings* out) {
    out->queuePercent = pv_ctl_buffer_fill_percent(ctx);
}

}  // namespace stepper
