// Preparing a run on the user-interface thread before the run thread starts,
// and ending it there after the run thread has handed it back.
#include <cstdio>
#include <mutex>

#include "control/kernel/core/command_records.h"
#include "control/kernel/exec/command_transforms.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/ctl_slots.h"
#include "control/kernel/run/dry_run.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/exec/tool_change_gate.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/motion_queue.h"
#include "control/kernel/machine/queue_target.h"
#include "control/kernel/run/run_control.h"
#include "control/kernel/run/run_host.h"
#include "platform/log/logger.h"

namespace {

// Brackets a run on the control context: ctl_prepare_run decides whether it may start and saves
// what the program may change, and ctl_end_run puts that back and clears the run's marks. The
// saved values live in the context itself, as state bits, the spindle transform and its flag, so a
// preparation must come before the end that reads them. Once past the readiness check, a failed
// step leaves through refuse, which undoes the verify setup and the starting mark. A verify run
// takes extra steps at both ends.
constexpr const char* kLimitHit = "LIMIT HIT!  Move away before running.";
constexpr const char* kRestoringSpindleMode = "Restoring Spindle Mode after Run";

bool verifying(const ControlContext* ctx) { return ctx->HasRunFlags(RUN_VERIFY); }

// A real run needs a homed machine, or the tool changer's agreement.
bool machine_ready(ControlContext* ctx) {
    if (verifying(ctx) || ctx->estimating) return true;
    CATC* changer = ctx->toolChanger;
    if (atc_is_active()) return changer->CheckReadyToRun() != 0;
    if ((changer && changer->directMode) || ctx->kind == KIND_SIMULATION) return true;
    return ctl_require_homed(ctx) != 0;
}

// A refused run leaves nothing of itself behind: no verify tables, no
// starting mark.
int refuse(ControlContext* ctx) {
    // Positions go back before the verify setup is left, the same order as at the end of a verify
    // run.
    if (verifying(ctx)) {
        dry_run_restore_positions(ctx);
        dry_run_leave(ctx);
    }
    ctl_set_run_flags(ctx, RUN_STARTING, 0);
    return 0;
}

void clear_run_marks(ControlContext* ctx) {
    ctl_set_state_flags(ctx, STATE_RUN_400 | STATE_BACKEND_IDLE, 0);
    ctx->stopCode = STOP_NONE;
    ctx->errorColumn = 1;
    ctx->movesSent = 0;
    ctx->nodesSent = 0;
    ctl_set_run_flags(ctx, RUN_WAIT_DRAIN | RUN_HOLD_ACTIVE | RUN_QUEUE_BARRIER | RUN_KEEP_MESSAGE, 0);
    ctx->drainRequest = 0;
    // The units in force before the program runs; restore_run_start reads this bit to undo a
    // change of units made by the program.
    ctl_set_state_flags(ctx, STATE_METRIC_AT_START, ctx->metric == 1);
    ctl_set_run_flags(ctx, RUN_STARTING, 1);
}

bool limit_tripped(ControlContext* ctx) {
    // The poll comes first so that limitMask is tested after an update, not as the last run left
    // it.
    ctl_poll(ctx);
    if (ctx->limitMask == 0) return false;
    run_host().ShowProgramMessage(kernel_services().translate(kLimitHit));
    return true;
}

void remember_run_start(ControlContext* ctx) {
    ctl_set_state_flags(ctx, STATE_ARC_ABS_AT_START, ctx->HasRunFlags(RUN_ARC_CENTERS_ABSOLUTE));
    ctx->linearFeed = ctx->defaultRunFeed;
    ctl_set_state_flags(ctx, STATE_MODE_FLAG_AT_START, ctx->HasCapability(CAP_MODE_FLAG));
    ctx->lastCommandType = 0;
    {
        // The lock keeps the four positions from being read halfway through an update. Entries
        // past the axis count become 0: with three axes, lastTarget[3] is 0.0.
        std::lock_guard lock(ctl_position_lock());
        for (int i = 0; i < 4; ++i) ctx->lastTarget[i] = i < ctx->axisCount ? ctx->axes[i].position : 0.0;
    }
}

void restore_run_start(ControlContext* ctx) {
    if (ctx->HasRunFlags(RUN_RESTORE_UNITS) || verifying(ctx))
        ctl_set_units(ctx, (ctx->state & STATE_METRIC_AT_START) ? 1 : 0);
    // Only ever sets the flag, so it relies on ctl_end_run having cleared it beforehand; the
    // capability below is written both ways and needs no such step.
    if (ctx->state & STATE_ARC_ABS_AT_START) ctl_set_run_flags(ctx, RUN_ARC_CENTERS_ABSOLUTE, 1);
    if (ctx->state & STATE_MODE_FLAG_AT_START)
        ctx->capabilities |= CAP_MODE_FLAG;
    else
        ctx->capabilities &= ~static_cast<uint32_t>(CAP_MODE_FLAG);
}

// After a verify run the machine stands where it stood before it (a
// verify moves nothing), and the verify tables go.
void leave_verify_run(ControlContext* ctx) {
    dry_run_restore_positions(ctx);
    dry_run_leave(ctx);
}

void reread_positions_as_verify(ControlContext* ctx) {
    // The flag is raised only for the update and then returns to its earlier value, whichever that
    // was.
    const bool wasVerify = verifying(ctx);
    ctl_set_run_flags(ctx, RUN_VERIFY, 1);
    ctl_update_positions(ctx);
    ctl_set_run_flags(ctx, RUN_VERIFY, wasVerify ? 1 : 0);
}

void restore_spindle_mode(ControlContext* ctx) {
    if (ctx->spindleMode == 0 || (ctx->spindleFlags & SPINDLE_KEEP_MODE)) return;
    ctl_set_spindle_mode(ctx, 0);
    platform::program_log().write(platform::LOG_VERBOSE, kRestoringSpindleMode);
}

// The spindle switch is the operator's for each run: a run after the
// spindle is enabled again sends the spindle commands as the back-end
// handles them, discarding or not.
void restore_spindle_commands(ControlContext* ctx) {
    // The flag makes this harmless to call twice, at the end of one run and again at the start of
    // the next.
    if (!ctx->spindleCommandsDiscarded) return;
    ctl_set_transform(ctx, CMD_SPINDLE, ctx->spindleTransformBeforeRun);
    ctx->spindleCommandsDiscarded = false;
}

void discard_spindle_commands_when_disabled(ControlContext* ctx) {
    // Must come before the save below: with a replacement still in place, transform_discard itself
    // would be saved as the original and the back-end's transform lost.
    restore_spindle_commands(ctx);
    if (ctl_spindle_enabled(ctx) || !ctx->transforms) return;
    ctx->spindleTransformBeforeRun = ctx->transforms[CMD_SPINDLE];
    // Records whether the replacement took hold, so that a later restore acts only on a transform
    // that was really exchanged.
    ctx->spindleCommandsDiscarded = ctl_set_transform(ctx, CMD_SPINDLE, transform_discard) != 0;
}

}  // namespace

int ctl_prepare_run(ControlContext* ctx) {
    // Nothing has been set up yet, so this leaves without refuse.
    if (!machine_ready(ctx)) return 0;
    if (verifying(ctx) && !dry_run_enter(ctx)) return refuse(ctx);
    clear_run_marks(ctx);
    if (limit_tripped(ctx)) return refuse(ctx);
    discard_spindle_commands_when_disabled(ctx);
    exec_clear_queues(ctx);
    remember_run_start(ctx);
    if (!call_slot(ctx, &ControllerOps::ops_begin_run, 0)) return refuse(ctx);
    if (ctx->engine) exec_load_interp_settings(ctx->engine);
    return 1;
}

int ctl_end_run(ControlContext* ctx) {
    QueueNode* current = ctx->current;
    queue_target_clear();
    // Detached before it is freed, so the context never points at a freed node.
    ctx->current = nullptr;
    if (current) ctl_free_node(ctx, current);
    if (ctx->dataOutput) {
        std::fclose(ctx->dataOutput);
        ctx->dataOutput = nullptr;
    }
    // Has to precede restore_run_start, which sets the arc centre flag again if it was on at the
    // start.
    ctl_set_run_flags(
        ctx, RUN_FEEDHOLD_REQUEST | RUN_WAIT_DRAIN | RUN_RUNNING | RUN_HOLD_BUTTON | RUN_ARC_CENTERS_ABSOLUTE, 0);
    ctx->drainRequest = 0;
    ctx->softLimitOverride = 0;
    ctx->limitOverride = 0;
    ctl_clear_tool_change_gate(ctx);
    restore_run_start(ctx);
    restore_spindle_commands(ctx);
    exec_clear_queues(ctx);
    // Read once here, so that the steps below agree on the kind of run even if the flag changes on
    // the way.
    const bool verifyRun = verifying(ctx);
    const int ended = call_slot(ctx, &ControllerOps::ops_end_run, 0);
    // A failed end slot skips this poll and gives 0, but the clean-up below still runs in full.
    const int result = ended && ctl_poll(ctx) ? 1 : 0;
    ctl_publish_positions_if_changed(ctx);
    if (verifyRun) leave_verify_run(ctx);
    run_host().SetInfoMode(0);
    if (verifyRun) reread_positions_as_verify(ctx);
    ctx->lastCommandType = 0;
    ctx->lengthRegister = -1;
    ctl_refresh_tool_offset(ctx);
    ctl_set_state_flags(ctx, STATE_RUN_400 | STATE_BACKEND_IDLE, 0);
    ctx->startLine = 0;
    run_show_status(ctx, "", 0);
    ctl_set_overrides_enabled(ctx, 1);
    if (!verifyRun) restore_spindle_mode(ctx);
    // Comes after units, arc mode and capability are back, so the interpreter loads its settings
    // from the restored context.
    if (ctx->engine) exec_load_interp_settings(ctx->engine);
    return result;
}
