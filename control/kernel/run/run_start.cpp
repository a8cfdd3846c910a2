// The start of a run and its end, both on the user-interface thread.
#include <mutex>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/emulation_screen.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/exec/motion_queue.h"
#include "control/kernel/exec/program_flow.h"
#include "control/kernel/run/run_control.h"
#include "control/kernel/run/run_document.h"
#include "control/kernel/run/run_host.h"
#include "control/kernel/run/run_thread.h"
#include "control/kernel/core/stop_codes.h"
#include "platform/time/clock.h"

namespace {

constexpr uint32_t kPumpNapMs = 5;

RunFinishFunction g_finish = nullptr;
void* g_finishData = nullptr;

std::mutex g_outcomeLock;
RunOutcome g_outcome;

void set_outcome(const RunOutcome& outcome) {
    std::lock_guard guard(g_outcomeLock);
    g_outcome = outcome;
}

// While a jog panel is active the run waits; false when the program quits.
bool wait_for_jog_mode_end(ControlContext* ctx) {
    RunHost& host = run_host();
    while (ctx->HasRunFlags(RUN_JOG_MODE)) {
        const RunHost::Pumped pumped = host.PumpMessages();
        if (pumped == RunHost::Pumped::Quit) {
            host.PostQuit(0);
            return false;
        }
        if (pumped == RunHost::Pumped::Nothing) {
            host.IdleProcessing();
            platform::sleep_ms(kPumpNapMs);
        }
    }
    return true;
}

// Labels and sub-programs are found before the run; a failure ends the run
// before it starts, with the scan's stop code, line and column.
bool prescan_sub_programs(ControlContext* ctx) {
    if (!ctx->HasRunFlags(RUN_SUBPROGRAMS)) return true;
    if (subprog_prescan(ctx) == 0) return true;
    if (ctx->stopCode == STOP_NONE) ctx->stopCode = STOP_SUB_PARSE_ERROR;
    const std::string text = stop_code_text(ctx->stopCode);
    set_outcome({ctx->stopCode, text, ctx->line, ctx->errorColumn});
    if (!emulation_screen().IsOpen()) run_host().ShowProgramMessage(text);
    ctl_end_run(ctx);
    ctl_set_run_flags(ctx, RUN_STARTING, 0);  // the run never starts
    return false;
}

int info_mode_for(const ControlContext* ctx) {
    if (ctx->HasRunFlags(RUN_MDI)) return 2;
    return ctx->HasRunFlags(RUN_VERIFY) ? 3 : 1;
}

// The text the run ends with; a program error brings its line and column.
std::string stop_text(ControlContext* ctx) {
    if (ctx->stopCode == STOP_PARSE_ERROR && ctx->errorRecord) {
        ErrorRecord* record = ctx->errorRecord;
        ctx->errorRecord = nullptr;
        ctx->errorColumn = record->column;
        ctx->line = record->line;
        std::string text = record->text;
        delete record;
        return text;
    }
    if (ctx->stopCode == STOP_NONE) ctx->stopCode = STOP_END;
    return ctl_stop_text(ctx);
}

// Only the runs of a document carry it as their finish data; an MDI run
// carries its saved state.
bool finishes_a_document_run() { return g_finish == run_program_finished || g_finish == run_estimate_finished; }

}  // namespace

int run_start(ControlContext* ctx, RunFinishFunction finish, void* data) {
    RunHost& host = run_host();
    host.FocusMainWindow();
    if (!wait_for_jog_mode_end(ctx)) return 0;
    // One run at a time: a second start would share the queue and the engine.
    if (ctx->HasRunFlags(RUN_RUNNING)) return 0;
    ctl_set_state_flags(ctx, STATE_RUN_ENDED, 0);
    if (!ctl_prepare_run(ctx)) return 0;
    if (ctx->engine) label_table_reset(ctx->engine);
    if (!prescan_sub_programs(ctx)) return 0;
    if (!ctx->HasRunFlags(RUN_MDI)) run_install_sinks(ctx);
    ctl_set_run_flags(ctx, RUN_STARTING, 0);
    g_finish = finish;
    g_finishData = data;
    if (ctx->startLine < 0) ctx->startLine = 0;
    ctx->runStartTime = static_cast<int32_t>(platform::tick_count() / 1000);
    host.PauseAtStart(ctx);
    host.SetInfoMode(info_mode_for(ctx));
    ctl_set_run_flags(ctx, RUN_RUNNING, 1);
    CRunThread::Instance().Start(ctx);
    if (!ctx->HasRunFlags(RUN_VERIFY)) host.KeepSystemAwake(true);
    return 1;
}

void run_finished(ControlContext* ctx) {
    RunHost& host = run_host();
    ctl_set_state_flags(ctx, STATE_RUN_ENDED, 1);
    if (!ctx->keepDrives) ctl_end_stop(ctx);
    if (!ctx->keepOutputs) ctl_end_outputs(ctx);
    ctl_poll(ctx);
    ctl_update_positions(ctx);
    ctl_publish_positions_if_changed(ctx);
    const std::string text = stop_text(ctx);
    const int code = ctx->stopCode;
    set_outcome({code, text, ctx->line, ctx->errorColumn});
    host.StopSound();
    host.KeepSystemAwake(false);
    const bool mdi = ctx->HasRunFlags(RUN_MDI);
    if (!(mdi && code == STOP_NORMAL)) {
        if (!emulation_screen().IsOpen()) host.ShowProgramMessage(text);
        if (!host.HasFocusWindow()) host.FocusMainWindow();
    }
    if (!mdi) run_notify_sinks_end(ctx);
    ctl_end_run(ctx);
    CRunThread::Instance().RunEnded();
    // The callback may start the next run, which brings its own callback.
    const RunFinishFunction finish = g_finish;
    void* const data = g_finishData;
    g_finish = nullptr;
    g_finishData = nullptr;
    if (finish) finish(ctx, ctx->stopCode != STOP_NORMAL ? 1 : 0, data);
}

bool run_hand_over_document(RunDocument* next) {
    if (!next || !finishes_a_document_run()) return false;
    auto* previous = static_cast<RunDocument*>(g_finishData);
    if (previous == next) return true;
    // Released first: the previous document gets its own lock state back and
    // may be edited, closed or chained to again while the next one runs.
    if (previous) previous->SetRunning(false);
    next->SetRunning(true);
    g_finishData = next;
    return true;
}

void run_wait_idle(ControlContext* ctx) {
    RunHost& host = run_host();
    while (ctx->HasRunFlags(RUN_RUNNING)) {
        const RunHost::Pumped pumped = host.PumpMessages();
        if (pumped == RunHost::Pumped::Quit) {
            host.PostQuit(1);
            return;
        }
        if (pumped == RunHost::Pumped::Nothing) host.IdleProcessing();
        platform::sleep_ms(kPumpNapMs);
    }
}

RunOutcome run_last_outcome() {
    std::lock_guard guard(g_outcomeLock);
    return g_outcome;
}
