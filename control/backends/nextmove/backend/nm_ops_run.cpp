// Run start and end, pausing at a line, resuming, the run-flag hooks and
// the tool changer the machine names.
#include "control/backends/nextmove/backend/nm_atc4_station.h"
#include "control/backends/nextmove/backend/nm_backend.h"
#include "control/backends/nextmove/backend/nm_handlers.h"
#include "control/backends/shared/spindle_start.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/exec/command_transforms.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/motion_queue.h"
#include "control/kernel/core/settings_service.h"
#include "platform/files/files.h"
#include "platform/log/logger.h"
#include "platform/sync/thread.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

// Limits each wait for the device to hold or resume.
constexpr uint32_t kHoldWaitMs = 5000;
constexpr uint32_t kRunSpindleOverride = 0x1000;

// Waits until `done` or the deadline; false at the deadline.
template <typename Done>
bool wait_for(Done done, uint32_t ms) {
    const uint64_t deadline = platform::now_ms() + ms;
    // The condition is tested before the time, so even a wait of 0 ms checks it once.
    while (!done()) {
        if (platform::now_ms() >= deadline) return false;
        platform::sleep_ms(1);
    }
    return true;
}

// Fully held, by either sign. Status 2, reached through the hold button, is not included, so
// callers that accept it test for it separately.
bool held(const CNM& d) { return d.QueuesSwapped() || d.PauseStatus() == 3; }

void mirror_mode_flags(CNM& d, uint32_t flags) {
    d.SetModeFlag(NM_MODE_SINGLE_BLOCK, (flags & RUN_SINGLE_STEP) != 0);
    d.SetModeFlag(NM_MODE_NO_SPINDLE_OVERRIDE, (flags & kRunSpindleOverride) != 0);
    // Inverted, unlike the two above: the run flag permits feed overrides and the device flag
    // forbids them.
    d.SetModeFlag(NM_MODE_NO_FEED_OVERRIDE, (flags & RUN_OVERRIDES_ENABLED) == 0);
}

// Holds the device, waits until it is held and sets the unsent queue
// aside. The wait ends after 5000 ms with StopCode 11.
void hold_and_flush(ControlContext* ctx, CNM& d) {
    d.RequestHold(false);
    if (!wait_for([&] { return held(d); }, kHoldWaitMs)) {
        platform::log_message(platform::LOG_WARNING, "nm_ctl_on_run_flags() - timed out waiting for control to pause!");
        ctx->stopCode = STOP_BACKEND_FAULT;
        // Leaves before FlushQueue, so the queue is not touched on a device that never confirmed
        // the hold.
        return;
    }
    d.FlushQueue();
    if (d.Spindle() && d.Spindle()->IsPositionMode()) ctx->capabilities &= ~0x200u;
}

}  // namespace

// Clears what the previous run left behind: numbering restarts at 1, no counter is saved, and no
// direction is known, so the first move can't blend with the last one of an earlier run.
int nm_ctl_begin_run(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    NMBackendRecord* record = nm_record(ctx);
    if (!device || !record) return 0;
    kernel_services().exec.setBackendTypes(ctx, nm_backend_types());
    record->messageCounter = 1;
    record->savedCounter = 0;
    device->ResetQueueForRun();
    record->previousKnown = 0;
    record->exactStopNesting = 0;
    // Verifying, MDI and time estimates skip these checks. In a normal run a spindle fault that
    // can't be reset returns 0 before the device is put into run mode.
    if (!ctx->HasRunFlags(RUN_VERIFY | RUN_MDI) && !ctx->estimating) {
        if (!nm_reset_spindle_fault(ctx)) return 0;
        nm_probe_warning(ctx);
    }
    // With the spindle disabled, spindle commands are dropped from the program instead of being
    // turned into a spindle start.
    ctl_set_transform(ctx, CMD_SPINDLE, ctl_spindle_enabled(ctx) ? hw_spindle_start_transform : transform_discard);
    device->SetModeFlag(NM_MODE_RUN, true);
    device->SetAxesInMotion(0);
    record->followingAxes = 0;
    return 1;
}

int nm_ctl_end_run(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    if (!device) return 0;
    device->SetModeFlag(NM_MODE_RUN, false);
    // The same limits as nm_ctl_setup_handlers sets, restored here in case the run changed them.
    ctx->maxMovesBuffered = 511;
    ctx->sendWindow = node_pool_size();
    CSpindle* spindle = device->Spindle();
    // The mode is taken from the spindle itself, since the program may have switched it.
    if (spindle && spindle->SupportsOrientation()) ctx->spindleMode = spindle->IsPositionMode() ? 1 : 0;
    return 1;
}

// Requests the hold and reports the pause once the device has reached it. The result is 0 only
// without a device or record; a timeout returns 1 and shows in the stop code.
int nm_pause_at_line(ControlContext* ctx, int single_step) {
    CNM* device = nm_device(ctx);
    NMBackendRecord* record = nm_record(ctx);
    if (!device || !record) return 0;
    // Saved before the hold is requested, so nm_ctl_resume_pause can continue with the same
    // numbering.
    record->savedCounter = record->messageCounter;
    ctl_set_run_flags(ctx, RUN_HOLD_ACTIVE, 1);
    ctl_set_run_flags(ctx, RUN_FEEDHOLD_REQUEST, 0);
    if (!held(*device)) {
        const bool button = ctx->HasRunFlags(RUN_HOLD_BUTTON);
        device->RequestHold(button);
        // Only the button's hold is waited for here. Any other hold may still be pending, in which
        // case the test further down returns without announcing a pause.
        if (button && !wait_for([&] { return device->PauseStatus() == 2; }, kHoldWaitMs)) {
            platform::log_message(platform::LOG_WARNING, "nm_pause_at_line() - timed out waiting for the feed hold!");
            ctx->stopCode = STOP_BACKEND_FAULT;
            return 1;
        }
    } else if (ctx->HasRunFlags(RUN_HOLD_BUTTON)) {
        // The device is already held, so the button press is used up without a second pause.
        ctl_set_run_flags(ctx, RUN_HOLD_BUTTON, 0);
        return 1;
    }
    // The door is released only in a full hold, not at status 2, nor in a single-step pause, nor
    // when option 0x20000 is set.
    if (held(*device) && !single_step && !(device->Options() & 0x20000)) device->UnlockDoor();
    const bool button = ctx->HasRunFlags(RUN_HOLD_BUTTON);
    if (!held(*device) && !(button && device->PauseStatus() == 2)) return 1;
    const char* text = single_step ? "Single Step Pause at Line " : (button ? "Feedhold at Line " : "Pause at Line ");
    ctl_pause(ctx, kernel_services().translate(text) + std::to_string(ctx->line.load() + 1));
    return 1;
}

// Waits until both kinds of hold have ended. A timeout sets the stop code, but the counter is
// still restored and the result is still 1.
int nm_ctl_resume_pause(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    NMBackendRecord* record = nm_record(ctx);
    if (!device || !record) return 0;
    if (held(*device) || device->PauseStatus() == 2) {
        device->RequestResume();
        ctx->capabilities |= 0x200u;
    }
    if (!wait_for([&] { return !held(*device) && device->PauseStatus() != 2; }, kHoldWaitMs)) {
        platform::log_message(platform::LOG_WARNING,
                              "nm_ctl_resume_pause() - timed out waiting for control to resume!");
        ctx->stopCode = STOP_BACKEND_FAULT;
    }
    // Zero means nothing was saved, which is unambiguous because the counter starts at 1. If 57
    // was next at the pause, 57 is next again, whatever numbers were used in between.
    if (record->savedCounter) {
        record->messageCounter = record->savedCounter;
        record->savedCounter = 0;
    }
    return 1;
}

// Acts only on the bits in mask, all of which take the same new state; flags outside it keep their
// device setting.
int nm_ctl_on_run_flags(ControlContext* ctx, uint32_t mask, int on) {
    CNM* device = nm_device(ctx);
    if (!device) return 1;
    if (mask & RUN_SINGLE_STEP) device->SetModeFlag(NM_MODE_SINGLE_BLOCK, on != 0);
    if (mask & kRunSpindleOverride) device->SetModeFlag(NM_MODE_NO_SPINDLE_OVERRIDE, on != 0);
    if (mask & RUN_OVERRIDES_ENABLED) device->SetModeFlag(NM_MODE_NO_FEED_OVERRIDE, on == 0);
    // A pause from the hold button doesn't flush the queue, as its moves are to continue from
    // where they stopped.
    if ((mask & RUN_PAUSED) && on && !ctx->HasRunFlags(RUN_HOLD_BUTTON)) hold_and_flush(ctx, *device);
    return 1;
}

// Here the whole flag word is new, so all three mode flags are written again. A device already
// held is not held and flushed a second time.
int nm_ctl_on_run_flags_replaced(ControlContext* ctx, uint32_t flags) {
    CNM* device = nm_device(ctx);
    if (!device) return 1;
    mirror_mode_flags(*device, flags);
    if ((flags & RUN_PAUSED) && !held(*device)) {
        g_nm_pausing = 1;
        hold_and_flush(ctx, *device);
        g_nm_pausing = 0;
    }
    return 1;
}

std::unique_ptr<CATC> nm_make_changer(const std::string& type) {
    static const char* const kOtherKinds[] = {"4StationLPT",     "TableMount", "20StationTurret",
                                              "12StationTurret", "XTSim",      "ManualDrawbar"};
    for (const char* name : kOtherKinds) {
        // Case is ignored, but the table's own spelling is passed on: "tablemount" creates
        // "TableMount".
        if (platform::equals_nocase(type, name)) return atc_create_by_type(name);
    }
    // An empty or any other name is the four-station rack on the card.
    return std::make_unique<CAtc4StationNM>();
}

int nm_ctl_create_atc(ControlContext* ctx) {
    const std::string type = app_settings().GetSettingString("ATCType", "");
    std::unique_ptr<CATC> changer = nm_make_changer(type);
    KernelServices& services = kernel_services();
    if (!changer) {
        platform::log_printf(platform::LOG_WARNING, "NextMove tool changer \"%s\" is not available; no changer made",
                             type.c_str());
        // Code 9 of group 1 falls back to the manual tool change, and a changer the context
        // already had stays in place.
        ctl_add_action(ctx, 1, 9, services.toolChangeManualAction);
        return 0;
    }
    // The context owns its changer through a raw pointer, so the old one is deleted here and
    // release hands over the new one. This happens only after the new changer is known to exist.
    delete ctx->toolChanger;
    ctx->toolChanger = changer.release();
    ctl_add_action(ctx, 1, 9, services.atcToolChangeAction);
    return 1;
}

}  // namespace nextmove
