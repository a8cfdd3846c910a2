// Switching outputs with the machine's interlocks, the door lock, the
// spindle waits and the spindle-fault reset.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "control/backends/nextmove/backend/nm_backend.h"
#include "control/backends/nextmove/backend/nm_spindle_fault.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/services/common/message_box.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

// The limit for every wait that goes through nm_wait_with_progress, for the door as well as the
// spindle.
constexpr uint32_t kOutputsWaitMs = 20000;

// With 15000 of 20000 ms left this gives 25. The comparison comes before the subtraction because
// the times are unsigned: past the deadline the difference would wrap to a huge number instead of
// counting as 0 left.
int percent_done(uint64_t deadline, uint64_t now, uint32_t total) {
    const double left = deadline > now ? static_cast<double>(deadline - now) : 0.0;
    return 100 - static_cast<int>(std::lround(left * 100.0 / total));
}

}  // namespace

// True means that done() was seen to hold. False covers the timeout, a cancel from the progress
// window and, with stop_ends, a StopCode; the caller cannot tell these apart.
bool nm_wait_with_progress(ControlContext* ctx, const char* text, bool stop_ends, const std::function<bool()>& done) {
    // Nothing to wait for: no window flashes up.
    if (done()) return true;
    KernelServices& services = kernel_services();
    // From here every way out of the loop is a break, so progressEnd below always matches this
    // call.
    services.progressBegin(services.translate(text));
    const uint64_t deadline = platform::now_ms() + kOutputsWaitMs;
    bool reached = false;
    while (!reached) {
        const uint64_t now = platform::now_ms();
        if (now >= deadline) break;
        if (!services.progressUpdate(percent_done(deadline, now, kOutputsWaitMs))) break;
        // A code left over from before would end the wait on its first pass, so callers that pass
        // stop_ends clear stopCode first.
        if (stop_ends && ctx->stopCode != STOP_NONE) break;
        platform::sleep_ms(10);
        reached = done();
    }
    services.progressEnd();
    return reached;
}

// Output 102 drives the lock and status bit 2 reports it. The result is read afresh after the
// wait, so a door that gets there just after the timeout still counts.
int nm_door_lock(ControlContext* ctx, int lock) {
    CNM* device = nm_device(ctx);
    if (!device) return 0;
    // The output is written only when it differs from the wanted state. If the device refuses,
    // there is nothing to wait for.
    if (device->IsOutputOn(102) != (lock != 0) && !device->SetOutput(102, lock != 0)) return 0;
    const char* text = lock ? "Waiting for Door to Lock.  Make sure it is closed." : "Waiting for Door to Unlock...";
    // A StopCode does not end this wait, only the door, the timeout or a cancel does. That is why
    // stopCode is left as it is here, unlike in the spindle waits.
    nm_wait_with_progress(ctx, text, false, [&] {
        return device->IsStatusBitSet(2) == (lock != 0) && (!lock || device->IsOutputOn(102));
    });
    return device->IsStatusBitSet(2) == (lock != 0) ? 1 : 0;
}

// Counts as at speed without waiting when the spindle output is off or output 106 is on. Otherwise
// status bit 121 decides, read once more after the wait.
int nm_wait_spindle_at_speed(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    if (!device) return 0;
    if (!device->IsOutputOn(0) || device->IsOutputOn(106)) return 1;
    ctx->stopCode = STOP_NONE;
    nm_wait_with_progress(ctx, "Waiting for Spindle to be At Speed...", true,
                          [&] { return device->IsStatusBitSet(121); });
    return device->IsStatusBitSet(121) ? 1 : 0;
}

// Status bit 222 is set while the spindle turns, so success is the bit being clear. As in the
// at-speed wait, an old StopCode is dropped first so that only a new one ends the wait.
int nm_wait_spindle_stopped(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    if (!device) return 0;
    ctx->stopCode = STOP_NONE;
    nm_wait_with_progress(ctx, "Waiting for Spindle to Stop Rotating...", true,
                          [&] { return !device->IsStatusBitSet(222); });
    return device->IsStatusBitSet(222) ? 0 : 1;
}

// Returns 1 when status bit 126 shows no fault or the dialog cleared it, and 0 when the fault
// remains, which makes switch_spindle give up.
int nm_reset_spindle_fault(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    if (!device || !device->IsStatusBitSet(126)) return 1;
    const bool cleared = nm_show_spindle_fault_dialog(*device);
    // 55 is the code the fault table gives for NM_FAULT_SPINDLE. It is dropped whatever the dialog
    // returned; other codes stay.
    if (ctx->stopCode == 55) ctx->stopCode = STOP_NONE;
    return cleared ? 1 : 0;
}

// Asks at most once for as long as probeWarned stays set. The mark is set even when the spindle
// was already disabled and no question was shown.
void nm_probe_warning(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    NMBackendRecord* record = nm_record(ctx);
    if (!device || !record || !(device->Options() & 0x20) || !record->probeDetected || record->probeWarned) return;
    if (ctl_spindle_enabled(ctx)) {
        const std::string text = kernel_services().translate(
            "Warning: A Probe has been detected.\nTurning on the spindle when the probe is inserted will damage the "
            "probe.\nTo prevent this, disable the spindle using the Setup Spindle dialog box.\nRemember to enable it "
            "again when you are finished with the probe.\n\nWould you like to disable the spindle now?");
        if (shell::show_message(text, shell::MB_YESNO | shell::MB_ICONQUESTION) == shell::IDYES)
            ctl_set_run_flags(ctx, RUN_SPINDLE_DISABLED, 1);
    }
    record->probeWarned = 1;
}

namespace {

// Output 0: a spindle fault cleared, the probe warned of, the door locked.
int switch_spindle(ControlContext* ctx, CNM& device, bool on) {
    if (on) {
        if (!nm_reset_spindle_fault(ctx)) return 0;
        nm_probe_warning(ctx);
    }
    // Tested after the warning, because the operator may have just chosen to disable the spindle
    // there. A disabled spindle counts as success, so a program can run on without it.
    if (!ctl_spindle_enabled(ctx)) return 1;
    if (on && !nm_door_lock(ctx, 1)) return 0;
    return device.SetOutput(0, on) ? 1 : 0;
}

// After a direction change the spindle comes back on only once it has stopped turning: a drive told to run the
// other way while the spindle still turns would reverse it under load. A cancelled or timed-out wait leaves it off.
bool restart_spindle_once_stopped(ControlContext* ctx) {
    if (!nm_wait_spindle_stopped(ctx)) return false;
    ctl_set_output(ctx, 0, 1);
    return true;
}

// The resettable outputs of `wanted` in the order they are switched back on: lowest first, except that the
// direction (8) goes just before the spindle (0), so a reversed spindle never starts forward for a moment.
std::vector<int> outputs_to_restore(const BitSet512& wanted, const BitSet512& reset) {
    std::vector<int> order;
    for (int i = 0; i < 512; ++i) {
        if (i != 104 && wanted.Test(i) && reset.Test(i)) order.push_back(i);
    }
    const auto spindle = std::find(order.begin(), order.end(), 0);
    const auto direction = std::find(order.begin(), order.end(), 8);
    // Moves the direction to the spindle's place and shifts the rest back by one: 0, 3, 8 becomes
    // 8, 0, 3. The list is ascending, so 0 is always ahead of 8, as the rotation needs.
    if (spindle != order.end() && direction != order.end()) std::rotate(spindle, direction, direction + 1);
    return order;
}

}  // namespace

// Outputs with an interlock or a side effect have their own case; the rest go straight to the
// device. The output image is read back after a switch, so ctx->outputs follows what the device
// holds.
int nm_ctl_set_output(ControlContext* ctx, int n, int on) {
    CNM* device = nm_device(ctx);
    if (!device) return 0;
    // An output the device does not allow is skipped and reported as success, so the caller
    // carries on.
    if (!device->CanSetOutput(n, on != 0)) return 1;
    bool restart = false;
    bool ok = true;
    switch (n) {
    case 0:
        if (!switch_spindle(ctx, *device, on != 0)) return 0;
        return nm_ctl_read_outputs(ctx);
    case 8:
        // Only a real change of direction with the spindle on needs the stop. The spindle goes off
        // before output 8 switches and comes back after it.
        if (ctl_spindle_enabled(ctx) && device->IsOutputOn(8) != (on != 0) && device->IsOutputOn(0)) {
            if (!ctl_set_output(ctx, 0, 0)) return 0;
            restart = true;
        }
        break;
    case 3: return nm_aux_output_3(ctx, on);
    case 101: return nm_door_output(ctx, on);
    case 102:
        if (!on) {
            // The door stays locked while the spindle output is on. The request is dropped without
            // an error.
            if (device->IsOutputOn(0)) return 1;
            device->UnlockDoor();
        }
        break;
    case 104:
        if (!on) ctx->motionFlags &= static_cast<uint8_t>(~2u);
        break;
    default: break;
    }
    ok = device->SetOutput(n, on != 0);
    // A failed restart makes the whole call fail, although the direction itself has already been
    // switched.
    if (restart && !restart_spindle_once_stopped(ctx)) ok = false;
    nm_ctl_read_outputs(ctx);
    return ok ? 1 : 0;
}

// Drives and door lock come before any output, and the at-speed wait comes last. The first failure
// ends it, leaving on what was already switched.
int nm_ctl_set_outputs(ControlContext* ctx, const BitSet512* outputs) {
    CNM* device = nm_device(ctx);
    if (!device || !nm_ctl_enable_drives(ctx)) return 0;
    if (!nm_door_lock(ctx, 1)) {
        ctx->stopCode = STOP_DOOR_LOCK;
        return 0;
    }
    for (int i : outputs_to_restore(*outputs, device->Config().resetOutputs)) {
        if (!ctl_set_output(ctx, i, 1)) return 0;
    }
    if (!nm_wait_spindle_at_speed(ctx)) return 0;
    device->SetAxesInMotion(0);
    return 1;
}

}  // namespace nextmove
