// Positions, inputs, outputs and limits read from the device, and the
// status poll that turns the device's faults into StopCodes.
#include <chrono>
#include <mutex>

#include "control/backends/nextmove/backend/nm_backend.h"
#include "control/backends/shared/hw_status.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/settings_service.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

// The order in which fault bits decide the StopCode: what the operator
// must see first comes first (an E-stop before the limit it trips).
constexpr HwFaultStop kFaultOrder[] = {
    {NM_FAULT_LINK, STOP_COMM_ERROR},  // what else the card said is stale
    {NM_FAULT_SHUTDOWN, STOP_SHUTDOWN_STARTED},
    {NM_FAULT_ESTOP, STOP_ESTOP},
    {NM_FAULT_STATUS31, STOP_OPERATOR},
    {NM_FAULT_LIMIT, STOP_NEG_LIMIT},
    {NM_FAULT_LIMIT_HIGH, STOP_POS_LIMIT},
    {NM_FAULT_DOOR, STOP_SHIELD_OPEN},
    {0xFF0000u, STOP_BACKEND_FAULT},
    {0x10, STOP_SOFT_LIMIT},
    {NM_FAULT_ENCODER, STOP_ENCODER_ERROR},
    {NM_FAULT_SPINDLE_HOT, 54},
    {NM_FAULT_SPINDLE, 55},
    {NM_FAULT_SPINDLE_LOAD, STOP_OVERLOAD},
    {NM_FAULT_AMP_ENABLE, STOP_AMP_FAILURE},
    {NM_FAULT_VISE_AIR, STOP_AIR_VISE},
    {NM_FAULT_HSS_AIR, 52},
    {0x20, 50},
    {NM_FAULT_AXIS_OTHER, 51},
};

// The power state as last noted in ctx->state. The poll compares it with status bit 511 and calls
// nm_notify_power only when the two differ.
constexpr uint32_t kStatusPowerBit = 0x1000000u;
constexpr int kAirPressureGoodBit = 4;
// A configuration flag: the air-pressure gauge shows full instead of the reading.
constexpr uint32_t kFullAirPressureFlag = 0x80;

}  // namespace

// The first matching row of the table wins, so its order is part of the behaviour: E-stop and
// limit bits raised together give STOP_ESTOP. take_faults treats a result of 0 as no stop.
int nm_stop_code_for_faults(uint32_t faults) { return hw_stop_code_for_faults(faults, kFaultOrder); }

// The device fills up to four axis values and returns a mask of what changed. Both go to
// hw_store_positions, which needs the mask to tell fresh values from the zeros the array starts
// with.
int nm_ctl_update_positions(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    if (!device) return 0;
    double values[4] = {};
    const uint8_t changed = device->ReadPositions(values);
    hw_store_positions(ctx, values, changed);
    return 1;
}

// Copies the input image into the context, then turns the hold input into a feed-hold request.
// Returns 0 only when there is no device.
int nm_ctl_read_inputs(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    if (!device) return 0;
    {
        // The lock covers just the copy. It is released before the run flags change, so
        // ctl_set_run_flags does not run with the image locked.
        std::lock_guard image(device->InputImageLock());
        ctx->inputs = device->StatusImage();
    }
    // Input 33 on with input 0 off asks for a hold. The test for RUN_HOLD_ACTIVE keeps later polls
    // from asking again while the hold is already in force.
    if (ctx->inputs.Test(33) && !ctx->inputs.Test(0) && !ctx->HasRunFlags(RUN_HOLD_ACTIVE))
        ctl_set_run_flags(ctx, RUN_HOLD_BUTTON | RUN_FEEDHOLD_REQUEST, 1);
    return 1;
}

int nm_ctl_read_outputs(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    if (!device) return 0;
    std::lock_guard image(device->InputImageLock());
    ctx->outputs = device->OutputImage();
    return 1;
}

// The low byte of the word holds one negative-limit bit per axis, the high byte the other
// direction. With 0x0104, axis 2 enters both masks and axis 0 enters limitMask only. Bits are only
// added here, so a limit that has ended is still in the masks after this call.
int nm_ctl_read_limits(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    if (!device) return 0;
    const uint16_t word = device->LimitWord();
    // Eight is the most axes the word can describe, with one byte for each direction, and the most
    // that fit the 8-bit masks.
    for (int i = 0; i < ctx->axisCount && i < 8; ++i) {
        const uint8_t bit = static_cast<uint8_t>(1u << i);
        if (word & (1u << i)) ctx->negLimitMask |= bit;
        if (word & ((1u << i) | (0x100u << i))) ctx->limitMask |= bit;
    }
    return 1;
}

namespace {

// Turns the pending fault bits into at most one StopCode and an abort, then clears them on the
// device.
void take_faults(ControlContext* ctx, CNM& device, NMBackendRecord& record) {
    const uint32_t faults = device.FaultFlags();
    if (faults == 0) return;
    // A code already set during a run is kept, so a later fault does not hide the first cause. A
    // new code may replace it when nothing is running, or when the run is paused other than by the
    // hold button.
    const bool decide = ctx->stopCode == STOP_NONE || !ctx->HasRunFlags(RUN_RUNNING) ||
                        (ctx->HasRunFlags(RUN_PAUSED) && !ctx->HasRunFlags(RUN_HOLD_BUTTON));
    if (decide) {
        const int code = nm_stop_code_for_faults(faults);
        if (code != 0) {
            if (code == STOP_SHUTDOWN_STARTED) ctl_set_homed(ctx, 0);
            // Bits 16 to 23 carry one bit per axis: faults of 0x050000 store 0x05, which is axes 0
            // and 2. nm_ctl_fault_text builds its message from this after the device's own bits
            // are cleared.
            if (code == STOP_BACKEND_FAULT) record.followingAxes = static_cast<uint8_t>((faults >> 16) & 0xFF);
            // The code is stored before the abort, so it is already in place while ctl_abort runs.
            ctx->stopCode = static_cast<uint8_t>(code);
            ctl_abort(ctx);
        }
    }
    // This stands outside the decision: the auxiliary outputs are reset even when an earlier
    // StopCode is kept.
    if (faults & NM_FAULT_STATUS31) ctl_reset_aux_outputs(ctx);
    // Cleared whatever was decided, otherwise the next poll would act on the same bits again.
    device.ClearFaults();
}

}  // namespace

// Order matters: the images are refreshed first, then the homed flag and the faults, then the
// values derived from status bits. The limits come last and give the result.
int nm_ctl_poll_status(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    NMBackendRecord* record = nm_record(ctx);
    if (!device || !record) return 0;
    // A failed read ends the poll before take_faults, so the fault bits stay uncleared on the
    // device for a later poll.
    if (!ctl_read_outputs(ctx) || !ctl_read_inputs(ctx)) return 0;
    // The device's homed state is copied before the faults are taken, so a shutdown fault in the
    // same poll can still take the homed mark away afterwards.
    if (device->IsHomed() != ctx->HasRunFlags(RUN_HOMED)) ctl_set_run_flags(ctx, RUN_HOMED, device->IsHomed() ? 1 : 0);
    take_faults(ctx, *device, *record);
    // Only bits 0 and 1 belong to this poll; the others are carried over. The value is built in a
    // local and stored once, so a reader does not see the two bits cleared for a moment.
    uint32_t interlocks = ctx->interlocks.load() & ~3u;
    if (device->IsStatusBitSet(0)) interlocks |= 1;
    if (device->IsStatusBitSet(1)) interlocks |= 2;
    ctx->interlocks = interlocks;
    const bool powered = device->IsStatusBitSet(511);
    if (powered != ((ctx->state.load() & kStatusPowerBit) != 0)) nm_notify_power(ctx, powered ? 1 : 0);
    ctx->feedOverride = device->GetFeedOverride();
    ctx->spindleOverride = device->GetSpindleOverride();
    // The mark is latched: the poll sets it when status 118 reads clear and does not take it back.
    // nm_probe_warning uses it to decide whether to ask.
    if (!device->IsStatusBitSet(118)) record->probeDetected = 1;
    if (!device->IsOutputOn(110)) ctx->motionFlags &= static_cast<uint8_t>(~2u);
    const bool byHand = ctx->HasRunFlags(RUN_HOLD_ACTIVE) && ctx->HasRunFlags(RUN_HOLD_BUTTON);
    // A pause that began on the card is passed on as if the hold button had been pressed. It is
    // left alone when the run is already paused or held by hand, and while a resume is pending,
    // since the card's old pause status would stop the run again.
    if (ctx->HasRunFlags(RUN_RUNNING) && !ctx->HasRunFlags(RUN_PAUSED) && !byHand && device->PauseStatus() == 2 &&
        !device->ResumePending())
        ctl_set_run_flags(ctx, RUN_HOLD_BUTTON | RUN_FEEDHOLD_REQUEST, 1);
    device->CheckAutoAmpsOff();
    return nm_ctl_read_limits(ctx);
}

// The gauges' colours and the air-pressure gauge's fixed reading. The device
// keeps no spindle-load or air-pressure percentage and no count of the card's
// free move slots, so those gauges get no reading from it.
void nm_ctl_readings(ControlContext* ctx, ControllerReadings* out) {
    CNM* device = nm_device(ctx);
    if (!device) return;
    out->deviceFlags = static_cast<uint32_t>(device->Config().flags);
    {
        std::lock_guard image(device->InputImageLock());
        out->spindleOverload = device->IsStatusBitSet(115);
        out->airPressureGood = device->IsStatusBitSet(kAirPressureGoodBit);
    }
    if (out->deviceFlags & kFullAirPressureFlag) out->airPressurePercent = 100;
}

// Returns 1 with the text when take_faults recorded axes. Otherwise it sets STOP_END and returns
// 0, leaving the text untouched.
int nm_ctl_fault_text(ControlContext* ctx, std::string& text) {
    NMBackendRecord* record = nm_record(ctx);
    if (!record || record->followingAxes == 0) {
        ctx->stopCode = STOP_END;
        return 0;
    }
    text = "Following Error on Axes: ";
    for (int i = 0; i < ctx->axisCount && i < 8; ++i) {
        // A mask of 0x05 with the letters X and Z on axes 0 and 2 gives "Following Error on Axes:
        // X Z ".
        if (record->followingAxes & (1u << i)) text += std::string(1, ctx->axes[i].letter) + " ";
    }
    CNM* device = record->Device();
    // The spindle is named only when it can be oriented and has an axis number. The test for a
    // number of at least 0 must come before the shift, which is undefined for a negative count.
    CSpindle* spindle = device ? device->Spindle() : nullptr;
    if (spindle && spindle->SupportsOrientation() && device->SpindleAxis() >= 0 &&
        (record->followingAxes & (1u << device->SpindleAxis())))
        text += "Spindle";
    return 1;
}

// Acts only on an overload stop with option 0x10000 set: drives on, a retract by the configured
// distance and feed, and the time saved under "OLR". Both paths return 0, so the result does not
// tell whether the retract was commanded.
int nm_ctl_handle_fault(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    if (!device || ctx->stopCode != STOP_OVERLOAD || !(device->Options() & 0x10000)) return 0;
    nm_ctl_enable_drives(ctx);
    device->ProbeMove(nm_settings().retractDist, nm_settings().retractFeed);
    // The whole time is kept: a 32-bit cut would wrap in 2038.
    const int64_t seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    app_settings().WriteSettingString("OLR", std::to_string(seconds).c_str());
    return 0;
}

}  // namespace nextmove
