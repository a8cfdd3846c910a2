/*
 * Plays recorded turning moves back into the solid picture, one record per step, while the run may
 * still be adding records. Recording hooks write through the recorder and set the replay event;
 * the replay thread then advances replayOffset_ until it reaches the end of the recording and
 * clears the event. View and stock commands stop the replay, change the setup or the recording
 * under lock_, and then request a full replay, which reopens the picture and starts again at the
 * first record. That request must be made with lock_ released, because without a posting callback
 * it runs at once and takes the same non-recursive mutex.
 */
#include "control/lathe/verify/turn_verify_engine.h"

#include <chrono>

#include "control/kernel/core/control_context.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/lathe/verify/turn_hooks.h"
#include "platform/log/logger.h"
#include "platform/sync/app_exit.h"

namespace lathe_verify {

namespace {

constexpr uint32_t kThreadWakeMs = 100;  // the loop looks at the exit event this often
constexpr uint32_t kReleaseStepMs = 20;

void sleep_ms(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// True when waiting for the replay has no more point: no context, a stop code, the running flag
// gone, or the application exiting. Both wait loops of the run's side use it, so a stopped run
// cannot hang in them.
bool run_wait_ends(const ControlContext* ctx) {
    return !ctx || ctx->stopCode.load() != STOP_NONE || !ctx->HasRunFlags(RUN_RUNNING) || platform::app_exiting();
}

}  // namespace

TurnVerifyEngine::TurnVerifyEngine(Options options) : options_(std::move(options)) {}

TurnVerifyEngine::~TurnVerifyEngine() { Destroy(); }

bool TurnVerifyEngine::Create(verify::PlayerWindow* window) {
    window_ = window;
    recorder_ = std::make_unique<CTurnVerifyRecorder>(options_.recordPath, true);
    player_ = std::make_unique<CTurnSolidPlayer>();
    // True only suppresses the full replay here, since the player is not open yet. The settings
    // must be in place before Open builds the picture from them.
    LoadSettings(true);
    recorder_->SetPlayer(player_.get());
    if (!player_->Open(window) || !recorder_->Start()) {
        if (showMessage) showMessage(IDS_TURN_PLAYER_INIT_ERROR);
        // The recorder lets go of the player before it is destroyed, so it keeps no dangling
        // pointer.
        recorder_->SetPlayer(nullptr);
        player_.reset();
        return false;
    }
    if (options_.replayThread) {
        // Set before the thread starts; set afterwards, it could overwrite the false that a
        // quickly ending loop stores.
        threadRunning_.store(true);
        recorder_->SetReaderActive(true);
        thread_ = std::thread([this] { ReplayLoop(); });
    }
    return true;
}

// Can run twice, as the destructor calls it again: the join is skipped once the thread is gone.
// The join comes before lock_ is taken, because a step in progress needs that lock to finish.
void TurnVerifyEngine::Destroy() {
    if (player_) player_->SetDisplayOff(true);
    quit_.set();
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard guard(lock_);
        if (recorder_) recorder_->SetReaderActive(false);
    }
    if (hooksInstalled_.load()) remove_turn_hooks(nullptr);
    hooksInstalled_.store(false);
}

// ---- replay -------------------------------------------------------------------------

void TurnVerifyEngine::ReplayLoop() {
    while (!quit_.is_set() && !platform::app_exiting()) {
        if (!replay_.wait(kThreadWakeMs)) continue;
        ReplayStep();
        // The counter runs from 0 to 32, so the pause follows the 33rd step. It is taken after
        // ReplayStep has released lock_, which gives the commands a chance to get in.
        if (sincePause_ >= kRecordsPerPause - 1) {
            sincePause_ = 0;
            if (const uint32_t pause = pauseMs_.load()) replayPause ? replayPause(pause) : sleep_ms(pause);
        } else {
            ++sincePause_;
        }
    }
    // Cleared first, so that a run waiting in WakeReplay or WaitForReplayIdle stops waiting for a
    // thread that plays nothing more.
    threadRunning_.store(false);
    if (recorder_) recorder_->SetReaderActive(false);
    if (onThreadEnd) onThreadEnd();
}

void TurnVerifyEngine::ReplayStep() {
    std::lock_guard guard(lock_);
    // The event is tested again under the lock, since a command may have stopped the replay
    // between the loop's wait and this point.
    if (!recorder_ || !player_ || !replay_.is_set()) return;
    const int64_t before = replayOffset_;
    if (!recorder_->Replay(replayOffset_, scratch_)) {
        platform::log_printf(platform::LOG_ERROR, "Verify: record at %lld cannot be replayed",
                             static_cast<long long>(before));
        Stop(false);
        return;
    }
    // A non-zero offset means a record was played and more may follow. The bar is the played share
    // of the recording: offset 500 of 1000 in a window 202 wide gives 0.5 * 200 + 1 = 101 pixels.
    if (replayOffset_ != 0) {
        const int64_t total = recorder_->Tell();
        const int width = window_ ? window_->ClientWidth() : 0;
        if (total > 0) progress_.store(static_cast<int>(static_cast<double>(replayOffset_) / total * (width - 2) + 1));
        return;
    }
    // Offset 0 reports the end of the recording. The old offset is put back so that records
    // appended later are played from here, and the display stays on because the picture is
    // complete so far.
    replayOffset_ = before;
    Stop(false, true);
    progress_.store(-1);
    if (window_) window_->Invalidate(0, 0, window_->ClientWidth(), 2);
}

// Touches only atomics and the event, so it works with or without lock_. byCommand decides whether
// new records may wake the replay: after true, a live run records on without waking it and a
// verify run waits.
void TurnVerifyEngine::Stop(bool byCommand, bool keepDisplay) {
    if (!keepDisplay && player_) player_->SetDisplayOff(true);
    stopped_.store(byCommand);
    replay_.reset();
}

void TurnVerifyEngine::Resume() {
    if (player_) player_->SetDisplayOff(false);
    replay_.set();
}

void TurnVerifyEngine::RequestFullReplay() {
    // Marked as a command stop so that the hooks cannot wake the replay at the old offset before
    // OnFullReplay has reset it.
    Stop(true);
    if (postReplayRequest)
        postReplayRequest();
    else
        OnFullReplay();
}

void TurnVerifyEngine::OnFullReplay() {
    if (!recorder_ || !player_) return;
    bool opened = false;
    {
        std::lock_guard guard(lock_);
        replayOffset_ = recorder_->FirstRecordOffset();
        const TurnVerifySetupSolid& s = player_->Setup();
        // The start position goes in with its second value negated: a setup of {10, 25} gives {10,
        // -25, 0, 0}.
        scratch_[0] = s.initToolPos[0];
        scratch_[1] = -s.initToolPos[1];
        scratch_[2] = scratch_[3] = 0;
        stopped_.store(false);
        opened = player_->Open(window_) != 0;
        // If the picture cannot be made, the replay stays stopped and only the message below
        // follows.
        if (opened) Resume();
    }
    // The exchange reports a failed recorder start once. The message is shown after lock_ is
    // released, so an open message box does not hold up the replay or the run.
    const bool recorderFailed = recorderFailed_.exchange(false);
    if ((!opened || recorderFailed) && showMessage) showMessage(IDS_TURN_PLAYER_RESET_ERROR);
}

// ---- commands -----------------------------------------------------------------------

void TurnVerifyEngine::Redraw(bool start) {
    if (start)
        RequestFullReplay();
    else
        StopRedraw();
}

// Skips what is not yet drawn by moving the offset to the end of the recording. With a run active,
// the replay resumes there and shows only the moves still to come.
void TurnVerifyEngine::StopRedraw() {
    std::lock_guard guard(lock_);
    Stop(false);
    if (recorder_) replayOffset_ = recorder_->Tell();
    if (runActive && runActive()) Resume();
}

void TurnVerifyEngine::ResetStock() {
    verifyNc_.store(true);
    {
        std::lock_guard guard(lock_);
        Stop(true);
        // A hidden window only notes the reset and leaves the replay stopped; OnShown empties the
        // recording later. Without an isVisible callback the window counts as visible.
        if (isVisible && !isVisible()) {
            resetPending_.store(true);
            return;
        }
        RestartRecorder();
    }
    RequestFullReplay();
}

void TurnVerifyEngine::OnShown() {
    if (!resetPending_.exchange(false)) return;
    {
        std::lock_guard guard(lock_);
        RestartRecorder();
    }
    RequestFullReplay();
}

void TurnVerifyEngine::RestartRecorder() {
    if (recorder_ && !recorder_->Start()) RecorderFailed();
}

void TurnVerifyEngine::RecorderFailed() {
    platform::log_printf(platform::LOG_ERROR, "Verify: the record file %s cannot be created",
                         options_.recordPath.c_str());
    recorderFailed_.store(true);
}

void TurnVerifyEngine::Faster() {
    std::lock_guard guard(lock_);
    if (player_) player_->Faster(1);
}

void TurnVerifyEngine::Slower() {
    std::lock_guard guard(lock_);
    if (player_) player_->Slower(1);
}

// The change runs with lock_ held, so it must not call a method that locks. It edits the world
// window in the setup, from which the viewport is then refitted.
void TurnVerifyEngine::ChangeView(const std::function<void()>& change) {
    if (!player_) return;
    player_->SetDisplayOff(true);
    {
        std::lock_guard guard(lock_);
        change();
        TurnVerifySetupSolid& s = player_->Setup();
        const Box world{s.viewMin[0], s.viewMin[1], s.viewMax[0], s.viewMax[1]};
        player_->Viewport().FitToBox(world);
    }
    RequestFullReplay();
}

// Moves the window by a tenth of its own size along one axis and keeps its size: a Z range of 0 to
// 50 panned right becomes 5 to 55.
void TurnVerifyEngine::PanView(Pan direction) {
    ChangeView([this, direction] {
        TurnVerifySetupSolid& s = player_->Setup();
        const double dx = 0.1 * (s.viewMax[0] - s.viewMin[0]);
        const double dy = 0.1 * (s.viewMax[1] - s.viewMin[1]);
        double sx = 0, sy = 0;
        switch (direction) {
        case Pan::Down: sy = -dy; break;
        case Pan::Up: sy = dy; break;
        case Pan::Right: sx = dx; break;
        case Pan::Left: sx = -dx; break;
        }
        s.viewMin[0] += sx;
        s.viewMax[0] += sx;
        s.viewMin[1] += sy;
        s.viewMax[1] += sy;
    });
}

void TurnVerifyEngine::CenterStock() {
    ChangeView([this] {
        // Only Z needs half the length added, because the stock lies evenly about its X origin.
        // With origin -40, length 40 and a window 100 wide, the middle is -20 and the window runs
        // from -70 to 30.
        TurnVerifySetupSolid& s = player_->Setup();
        // The middle of the drawn stock, whatever its origin.
        const double cz = s.stockOrigin[0] + s.stockDims[0] / 2, cx = s.stockOrigin[1];
        const double hz = (s.viewMax[0] - s.viewMin[0]) / 2, hx = (s.viewMax[1] - s.viewMin[1]) / 2;
        s.viewMin[0] = cz - hz;
        s.viewMax[0] = cz + hz;
        s.viewMin[1] = cx - hx;
        s.viewMax[1] = cx + hx;
    });
}

bool TurnVerifyEngine::Zoom(double factor) {
    // Written as a negation so that NaN is refused along with zero and negative factors.
    if (!(factor > 0) || !player_) return false;
    CTurnViewport& vp = player_->Viewport();
    // Only zooming in is refused at the limit; a factor of 1 or more passes, so the operator can
    // get back out of a very small window.
    if (factor * vp.Width() <= kMinimumWidth && factor < 1) {
        if (showText) showText("Maximum Zoom Reached");
        return false;
    }
    player_->SetDisplayOff(true);
    {
        std::lock_guard guard(lock_);
        vp.SetWidthHeight(vp.Width() * factor, vp.Height() * factor);
        const Box box = vp.WorldBox();
        TurnVerifySetupSolid& s = player_->Setup();
        // The zoomed box goes back into the setup, because panning, resizing and saving all start
        // from the window kept there.
        s.viewMin[0] = box.min_x;
        s.viewMin[1] = box.min_y;
        s.viewMax[0] = box.max_x;
        s.viewMax[1] = box.max_y;
    }
    RequestFullReplay();
    return true;
}

void TurnVerifyEngine::OnSize(int width, int height) {
    if (!player_) return;
    bool replay = false;
    {
        std::lock_guard guard(lock_);
        // The operator's world window is refitted as it was set: keeping the
        // box that a fit widened for one size would widen it again with
        // every size a docked bar passes through.
        const TurnVerifySetupSolid& s = player_->Setup();
        player_->Viewport().SetDeviceSizeAndWindow(width, height,
                                                   Box{s.viewMin[0], s.viewMin[1], s.viewMax[0], s.viewMax[1]});
        replay = s.autoRefresh || replay_.is_set();
    }
    if (replay) RequestFullReplay();
}

void TurnVerifyEngine::LoadSettings(bool appClosing) {
    if (!player_) return;
    {
        std::lock_guard guard(lock_);
        if (!options_.profilePath.empty()) {
            const platform::ProfileFile file(options_.profilePath.c_str());
            load_turn_setup(file, "Verify", player_->Setup());
        }
        // Done even without a profile, so that the player's speed state matches the setup in
        // either case.
        player_->RecomputeSpeed();
    }
    if (!appClosing && recorder_) RequestFullReplay();
}

void TurnVerifyEngine::SaveSettings() {
    if (!player_ || options_.profilePath.empty()) return;
    std::lock_guard guard(lock_);
    const platform::ProfileFile file(options_.profilePath.c_str());
    save_turn_setup(file, "Verify", player_->Setup());
}

void TurnVerifyEngine::AfterSetup(int result) {
    if (result == 2)
        RequestFullReplay();
    else
        Resume();
}

// ---- recording hooks ------------------------------------------------------------------

void TurnVerifyEngine::InstallRecordingHooks(ControlContext* ctx) {
    if (!ctx || hooksInstalled_.load()) return;
    install_turn_hooks(ctx, this);
    hooksInstalled_.store(true);
    StartRecording(ctx);
}

void TurnVerifyEngine::StartRecording(ControlContext* ctx) {
    {
        std::lock_guard guard(lock_);
        verifyRun_ = ctx->HasRunFlags(RUN_VERIFY);
        Stop(false);
        // A verify run replays without pauses; a live run rests 20 ms after every 33 steps.
        pauseMs_.store(verifyRun_.load() ? 0 : kLiveRunPauseMs);
        if (!recorder_ || !player_) return;
        // The saved position filled in here is what RemoveRecordingHooks puts back after a live
        // run.
        if (!start_turn_recording(ctx, *recorder_, player_->Setup().initToolPos, savedInitToolPos_)) RecorderFailed();
    }
    RecordCurrentTool(ctx);
    RequestFullReplay();
}

void TurnVerifyEngine::RemoveRecordingHooks(ControlContext* ctx) {
    if (!hooksInstalled_.load()) return;
    remove_turn_hooks(ctx);
    if (!verifyRun_.load() && player_) {
        std::lock_guard guard(lock_);
        player_->Setup().initToolPos[0] = savedInitToolPos_[0];
        player_->Setup().initToolPos[1] = savedInitToolPos_[1];
    }
    pauseMs_.store(0);
    if (recorder_) recorder_->SetModeFlags(0);
    hooksInstalled_.store(false);
}

void TurnVerifyEngine::RecordCurrentTool(ControlContext* ctx) {
    if (!recorder_) return;
    record_turn_tool(ctx, *recorder_, toolOutline);
    // After a command stop the tool is still recorded but the replay stays asleep; the record is
    // played when the replay resumes.
    if (!stopped_.load()) replay_.set();
}

// May block the run thread in a verify run, so the caller must not hold lock_: OnFullReplay needs
// it to clear the stop.
void TurnVerifyEngine::WakeReplay(bool verifyRun, ControlContext* ctx) {
    if (verifyRun) {
        // A verify run goes on once the operator's stop is released.
        while (stopped_.load() && threadRunning_.load() && !run_wait_ends(ctx)) sleep_ms(kReleaseStepMs);
    } else if (stopped_.load()) {
        return;
    }
    // Tested again because the wait also ends when the run stops, with the operator's stop still
    // in force.
    if (!stopped_.load() && !replay_.is_set()) replay_.set();
}

// The caller must not hold lock_, since each replay step needs it to reach the end of the
// recording. A null context returns at once.
void TurnVerifyEngine::WaitForReplayIdle(ControlContext* ctx) {
    while (replay_.is_set() && threadRunning_.load() && !run_wait_ends(ctx) && !quit_.is_set()) sleep_ms(1);
}

}  // namespace lathe_verify
