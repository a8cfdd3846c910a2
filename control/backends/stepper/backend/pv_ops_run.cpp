// Run start and end, pausing at a line, resuming, the run-flag hooks, direct
// moves and jogs, and the tool changer the machine names.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "control/backends/shared/bounded_wait.h"
#include "control/backends/shared/hw_direct_move.h"
#include "control/backends/stepper/backend/pv_backend.h"
#include "control/kernel/exec/command_transforms.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/geometry.h"
#include "control/kernel/exec/motion_queue.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/core/settings_service.h"
#include "platform/files/files.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace stepper {

namespace {

constexpr uint32_t kWaitMs = 5000;
// mirror_mode_flags and pv_ctl_on_run_flags turn this run flag into the device's
// PV_MODE_SPINDLE_100.
constexpr uint32_t kRunSpindleOverride = 0x1000;

// Raised while a run-flag hook waits for the device to pause, so the
// common poll does not ask for a feed hold of its own meanwhile.
std::atomic<int> g_pausing{0};

// A bounded wait on the device: past 5000 ms the run stops with StopCode 11.
bool wait_device(ControlContext* ctx, const char* what, uint32_t step_ms, const std::function<bool()>& done) {
    // A wait that succeeds leaves stopCode alone, so an earlier stop reason survives it.
    if (hw_wait_for(done, kWaitMs, step_ms)) return true;
    platform::log_printf(platform::LOG_WARNING, "Stepper: timed out waiting for the card to %s", what);
    ctx->stopCode = STOP_BACKEND_FAULT;
    return false;
}

// RUN_OVERRIDES_ENABLED permits overrides while the device bit forbids them, hence the test for
// zero. SetModeFlags acts on bits that changed, so mirroring the same word twice sends nothing
// more to the card.
void mirror_mode_flags(CPV& d, uint32_t flags) {
    d.SetModeBit(PV_MODE_SINGLE_STEP, (flags & RUN_SINGLE_STEP) != 0);
    d.SetModeBit(PV_MODE_SPINDLE_100, (flags & kRunSpindleOverride) != 0);
    d.SetModeBit(PV_MODE_NO_OVERRIDES, (flags & RUN_OVERRIDES_ENABLED) == 0);
}

// The manual queue is entered only after the device reports itself paused. On a timeout the queues
// stay as they are and the stop code tells the run.
void pause_into_manual_queue(ControlContext* ctx, CPV& d) {
    d.RequestPause(false);
    if (wait_device(ctx, "pause", 1, [&] { return d.IsPaused(); })) d.EnterManualQueue();
}

}  // namespace

bool pv_pausing() { return g_pausing.load() != 0; }

// Completions and queue entries left from earlier are dropped before run mode goes on; otherwise
// the first node of the new run could take an old completion as its own and end early.
int pv_ctl_begin_run(ControlContext* ctx) {
    HwBackendRecord* record = pv_record(ctx);
    return pv_guard(ctx, "run start", [&](CPV& d) {
        kernel_services().exec.setBackendTypes(ctx, pv_operations().backendTypes);
        record->savedCounter = 0;
        d.ClearCompletions();
        d.ResetQueue();
        // With the spindle disabled, spindle commands get the discarding transform in place of the
        // stepper's own.
        ctl_set_transform(ctx, CMD_SPINDLE, ctl_spindle_enabled(ctx) ? pv_spindle_transform : transform_discard);
        d.SetModeBit(PV_MODE_RUN, true);
        d.SetMovingAxes(0);
        record->runWord = 0;
        return 1;
    });
}

int pv_ctl_end_run(ControlContext* ctx) {
    const int result = pv_guard(ctx, "run end", [](CPV& d) {
        d.SetModeBit(PV_MODE_RUN, false);
        return 1;
    });
    // These limits are set outside the guarded call, so they apply whatever its result was.
    ctx->maxMovesBuffered = 63;
    ctx->sendWindow = node_pool_size();
    return result;
}

// Returns 0 only without a device or record. A timeout, or a pause that has not taken effect yet,
// still gives 1; the timeout shows in stopCode.
int pv_pause_at_line(ControlContext* ctx, int single_step) {
    CPV* d = pv_device(ctx);
    HwBackendRecord* record = pv_record(ctx);
    if (!d || !record) return 0;
    // Kept for pv_ctl_resume, which puts the counter back; zero stands for nothing saved.
    record->savedCounter = record->commandCounter;
    ctl_set_run_flags(ctx, RUN_HOLD_ACTIVE, 1);
    ctl_set_run_flags(ctx, RUN_FEEDHOLD_REQUEST, 0);
    if (!d->IsSwapped() && d->State() != PV_PAUSED) {
        const bool button = ctx->HasRunFlags(RUN_HOLD_BUTTON);
        d->RequestPause(button);
        // Only a button hold is waited for. An ordinary pause is requested and may still be
        // pending at the state test below, which then returns without a message.
        if (button && !wait_device(ctx, "hold", 1, [&] { return d->State() == PV_HELD; })) return 1;
    } else if (ctx->HasRunFlags(RUN_HOLD_BUTTON)) {
        // The device is already paused or on its manual queue, so the button press is used up here
        // without announcing a second pause.
        ctl_set_run_flags(ctx, RUN_HOLD_BUTTON, 0);
        return 1;
    }
    const bool button = ctx->HasRunFlags(RUN_HOLD_BUTTON);
    // The state is read afresh because it may have moved on since the request. PV_HELD counts as
    // stopped only for a button hold.
    if (!(d->IsSwapped() || d->State() == PV_PAUSED || (button && d->State() == PV_HELD))) return 1;
    const char* text = single_step ? "Single Step Pause at Line " : (button ? "Feedhold at Line " : "Pause at Line ");
    ctl_pause(ctx, kernel_services().translate(text) + std::to_string(ctx->line.load() + 1));
    return 1;
}

int pv_ctl_resume(ControlContext* ctx) {
    CPV* d = pv_device(ctx);
    HwBackendRecord* record = pv_record(ctx);
    if (!d || !record) return 0;
    if (d->IsSwapped() || d->State() == PV_PAUSED || d->State() == PV_HELD) {
        d->RequestResume();
        ctx->capabilities |= 0x200u;
    }
    // A timeout here sets the stop code but does not end the function: the counter is still
    // restored and 1 returned.
    wait_device(ctx, "resume", 1, [&] { return !d->IsPaused() && d->State() != PV_HELD; });
    if (record->savedCounter) {
        record->commandCounter = record->savedCounter;
        // Cleared so that a second resume does not wind the counter back again.
        record->savedCounter = 0;
    }
    return 1;
}

// mask names the flags that change and on is their common new value. The guarded result is
// dropped, so the hook reports 1 in every case.
int pv_ctl_on_run_flags(ControlContext* ctx, uint32_t mask, int on) {
    pv_guard(ctx, "run flags", [&](CPV& d) {
        if (mask & RUN_SINGLE_STEP) d.SetModeBit(PV_MODE_SINGLE_STEP, on != 0);
        if (mask & kRunSpindleOverride) d.SetModeBit(PV_MODE_SPINDLE_100, on != 0);
        if (mask & RUN_OVERRIDES_ENABLED) d.SetModeBit(PV_MODE_NO_OVERRIDES, on == 0);
        // A button hold is left out: pv_pause_at_line takes that to PV_HELD, whereas this path
        // swaps to the manual queue.
        if ((mask & RUN_PAUSED) && on && !ctx->HasRunFlags(RUN_HOLD_BUTTON)) pause_into_manual_queue(ctx, d);
        return 1;
    });
    return 1;
}

// Here the whole flag word is new, so all three mode bits are mirrored. The pause is skipped if
// the manual queue is already in use.
int pv_ctl_on_run_flags_replaced(ControlContext* ctx, uint32_t flags) {
    pv_guard(ctx, "run flags", [&](CPV& d) {
        mirror_mode_flags(d, flags);
        if ((flags & RUN_PAUSED) && !d.IsSwapped()) {
            g_pausing = 1;
            pause_into_manual_queue(ctx, d);
            g_pausing = 0;
        }
        return 1;
    });
    return 1;
}

// Letter case is ignored, so "xtsim" matches "XTSim".
bool pv_changer_kind_known(const std::string& type) {
    static const char* const kKinds[] = {"4StationLPT",   "XTSim",     "TableMount-PV",
                                         "ManualDrawbar", "12Tool-PV", "LatheTurret"};
    return std::any_of(std::begin(kKinds), std::end(kKinds),
                       [&](const char* name) { return platform::equals_nocase(type, name); });
}

// The old changer is deleted only once a new one exists, so an unknown or empty type leaves it in
// place. The result says whether a changer is present, not whether one was just made.
int pv_ctl_create_atc(ControlContext* ctx) {
    const std::string type = app_settings().GetSettingString("ATCType", "");
    std::unique_ptr<CATC> changer = pv_changer_kind_known(type) ? atc_create_by_type(type) : nullptr;
    if (changer) {
        delete ctx->toolChanger;
        ctx->toolChanger = changer.release();
    } else if (!type.empty()) {
        platform::log_printf(platform::LOG_WARNING, "Stepper tool changer \"%s\" is not available; no changer made",
                             type.c_str());
    }
    return ctx->toolChanger ? 1 : 0;
}

int pv_ctl_move_to(ControlContext* ctx, const double target[4], double feed) {
    CPV* device = pv_device(ctx);
    if (!device) return 0;
    return hw_move_to(ctx, target, feed, device->AxisCount(), geo_tolerance(), [&](QueueNode* node, uint8_t moving) {
        // Earlier completions are cleared and the moving axes set before the node is sent, so that
        // its wait starts from a clean count.
        device->ClearCompletions();
        device->SetMovingAxes(moving);
        try {
            return hw_send_now(ctx, node);
        } catch (const std::exception& e) {
            pv_log_failure("move", e);
            return 0;
        }
    });
}

// Passing pv_ctl_move_to makes a jog use the same completion and axis handling as a direct move.
int pv_ctl_jog(ControlContext* ctx, uint8_t axes, uint8_t negative) {
    return hw_ctl_jog(ctx, axes, negative, pv_ctl_move_to);
}

}  // namespace stepper
