/*
 * Runs a verification session: hooks record a run's moves while a player thread replays the
 * records into a picture. The thread sleeps until replay_ is set, then replays one batch under
 * lock_, which also guards rewinding and swapping the player. A change of view, player or stock
 * clears replay_ and posts a request; its handler rewinds, configures and opens the player, and
 * sets replay_ again. Starting a recording stops the replay in the same way and leaves the restart
 * to a posted request. Destroy joins the thread before the player and recorder go.
 */
#include "control/verify/verify_session.h"

#include <cmath>
#include <cstdio>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/verify/centerline_player.h"
#include "control/verify/recording_hooks.h"
#include "control/verify/solid_player.h"
#include "platform/log/logger.h"
#include "platform/sync/app_exit.h"
#include "platform/time/clock.h"

namespace verify {
namespace {

void place_axes(ControlContext* ctx, const Point4& at) {
    // One lock over all axes, so that others taking it do not meet a half-placed point.
    std::lock_guard guard(ctl_position_lock());
    for (int i = 0; i < ctx->axisCount && i < 4; ++i) {
        ctx->axes[i].position = at[i];
        ctx->axes[i].changed = 1;
    }
}

}  // namespace

VerifySession::VerifySession(Options options) : options_(std::move(options)) {
    // By default the handler runs at once in the caller's thread. It takes lock_ itself, so the
    // methods here request a replay only after releasing that lock.
    postReplayRequest = [this] { OnReplayRequest(); };
    LoadSettings(true);
}

VerifySession::~VerifySession() { Destroy(); }

// Without a material-removal engine in this process the solid type draws
// the centre line, rather than failing at every replay.
std::unique_ptr<CVerifyPlayer> VerifySession::MakePlayer(int type) const {
    if (type == PLAYER_SOLID && solid_engine_available()) {
        auto solid = std::make_unique<CSolidPlayer>();
        // The engine's files go beside the record file, in the data folder.
        const std::size_t slash = options_.recordPath.find_last_of('/');
        // A record path of data/run.rec gives data/ with its slash; a bare file name gives an
        // empty folder.
        solid->SetDataFolder(slash == std::string::npos ? std::string() : options_.recordPath.substr(0, slash + 1));
        return solid;
    }
    if (type == PLAYER_SOLID)
        platform::log_printf(platform::LOG_WARNING, "Verify: no solid verification engine; drawing the centre line");
    return std::make_unique<CCenterLinePlayer>();
}

// Null when the current player is of another class or there is none.
CCenterLinePlayer* VerifySession::CenterLine() const { return dynamic_cast<CCenterLinePlayer*>(player_.get()); }

bool VerifySession::Create(PlayerWindow* window) {
    window_ = window;
    recorder_ = std::make_unique<CFileRecorderTS>(window, options_.recordPath, true);
    player_ = MakePlayer(settings_.playerType);
    if (!player_) {
        if (showMessage) showMessage(IDS_VERIFY_PLAYER_INIT_ERROR);
        return false;
    }
    // Attached before Start, because the recorder's base Start opens the attached player.
    recorder_->SetPlayer(player_.get());
    if (!recorder_->Start())
        platform::log_printf(platform::LOG_ERROR, "Verify: the record file %s cannot be created",
                             options_.recordPath.c_str());
    if (options_.playerThread) {
        recorder_->SetReaderActive(true);
        // Set before the thread exists, so that it cannot overwrite the false which the thread
        // stores on leaving.
        threadRunning_ = true;
        thread_ = std::thread([this] { PlayerLoop(); });
    }
    return true;
}

void VerifySession::Destroy() {
    // Clearing replay_ ends a running batch at its next record; taking and releasing the lock then
    // waits for that step.
    StopReplay(false);
    { std::lock_guard guard(lock_); }
    forget_hooks_session(this);
    // The loop uses the recorder even after its last wait, so the thread is joined before anything
    // is released.
    if (thread_.joinable()) {
        quit_.set();
        thread_.join();
    }
    if (recorder_) recorder_->SetReaderActive(false);
    // The recorder holds a plain pointer to the player, which is cut before the player is
    // destroyed.
    if (recorder_) recorder_->SetPlayer(nullptr);
    player_.reset();
    recorder_.reset();
}

bool VerifySession::SetPlayerType(int type) {
    if (type == settings_.playerType && player_) return true;
    StopReplay(true);
    {
        std::lock_guard guard(lock_);
        auto player = MakePlayer(type);
        if (!player) return false;
        // The recorder gets the new player before the assignment below deletes the old one; the
        // lock keeps a replay step from using either meanwhile.
        if (recorder_) recorder_->SetPlayer(player.get());
        player_ = std::move(player);
    }
    settings_.playerType = type;
    RequestReplay();
    return true;
}

void VerifySession::StopReplay(bool restartPending) {
    // A pending restart keeps ReplayStep from setting replay_ again when it finds new records at
    // the end.
    restartPending_.store(restartPending);
    replay_.reset();
}

void VerifySession::RequestReplay() {
    StopReplay(true);
    if (postReplayRequest) postReplayRequest();
}

void VerifySession::ResumeReplay() {
    // Goes on from the current offset; nothing is rewound or reopened.
    restartPending_.store(false);
    replay_.set();
}

void VerifySession::ApplySettingsToPlayer() {
    std::lock_guard guard(lock_);
    if (player_) ConfigurePlayer();
}

bool VerifySession::RunStartToolPosition(Vec3& position) const {
    std::lock_guard guard(lock_);
    // Outside a real run `position` is left untouched, which SaveSettings relies on.
    if (!hooksInstalled_.load() || !realRun_) return false;
    position = savedInitialPos_;
    return true;
}

void VerifySession::ConfigurePlayer() {
    player_->CopySetup(settings_);
    // The player's class decides, not settings_.playerType: without a solid engine a solid setting
    // still has a centre line player. The caller holds lock_ and has checked player_.
    if (auto* cline = dynamic_cast<CCenterLinePlayer*>(player_.get()))
        cline->SetCLineSetup(cline_);
    else
        player_->GetSetup() = solid_;
    player_->SetInitialTool(initial_tool_of_library());
}

void VerifySession::OnReplayRequest() {
    bool opened = false;
    {
        std::lock_guard guard(lock_);
        if (!recorder_ || !player_) return;
        // Offset and position are rewound together: records name only the axes that moved, so the
        // others must start from the initial tool position.
        replayOffset_ = recorder_->BeginOffset();
        for (int i = 0; i < 3; ++i) replayPos_[i] = settings_.initialToolPos[i];
        ConfigurePlayer();
        restartPending_.store(false);
        opened = player_->Open(window_) != 0;
        if (opened) replay_.set();
    }
    // Shown after the lock is released, so that a message left open does not hold up the player
    // thread.
    if (!opened && showMessage) showMessage(IDS_VERIFY_PLAYER_RESET_ERROR);
}

void VerifySession::Redraw(bool start) {
    if (start) {
        RequestReplay();
        return;
    }
    std::lock_guard guard(lock_);
    StopReplay(false);
    // Skips to the end of the recording: only records written from now on are drawn, and only
    // while hooks are installed.
    if (recorder_) replayOffset_ = recorder_->Tell();
    if (hooksInstalled_.load()) replay_.set();
}

void VerifySession::ResetStock() {
    StopReplay(true);
    // A hidden view defers the reset to OnShown, and the recording is kept until then.
    if (isVisible && !isVisible()) {
        resetPending_.store(true);
        return;
    }
    resetPending_.store(false);
    if (recorder_) recorder_->Start();
    RequestReplay();
}

void VerifySession::OnShown() {
    // The exchange claims the flag, so one deferred reset is carried out once.
    if (!resetPending_.exchange(false)) return;
    if (recorder_) recorder_->Start();
    RequestReplay();
}

void VerifySession::RotateView(double tilt, double turn) {
    bool changed = false;
    {
        std::lock_guard guard(lock_);
        double phi = settings_.viewPhi - tilt;
        // Tilt stops at 0 and 180: from 10, a tilt of 30 gives -20 and is held at 0. Turning wraps
        // instead: from 10, a turn of 30 gives 340.
        phi = phi < 0 ? 0 : phi > 180 ? 180 : phi;
        changed = phi != settings_.viewPhi;
        settings_.viewPhi = phi;
        if (turn != 0) {
            settings_.viewTheta = std::fmod(settings_.viewTheta - turn + 360, 360);
            changed = true;
        }
    }
    if (!changed) return;
    SaveSettings();
    RequestReplay();
}

void VerifySession::ZoomView(double factor) {
    settings_.viewScale *= factor;
    // Scaled along with viewScale, so that OnSize, which derives the scale from relativeScale,
    // keeps the zoom.
    settings_.relativeScale *= factor;
    SaveSettings();
    RequestReplay();
}

void VerifySession::SetSpeedIndex(int index) {
    settings_.speedIndex = index < kSlowestSpeed ? kSlowestSpeed : index > kFastestSpeed ? kFastestSpeed : index;
    speedIndex_.store(settings_.speedIndex);
}

void VerifySession::OnSize(int width, int height, bool emulationOwnsCentreLine) {
    const int type = settings_.playerType;
    const int autoRefresh = type == PLAYER_SOLID ? solid_.autoRefresh : cline_.autoRefresh;
    if (autoRefresh) RequestReplay();
    settings_.viewOrigin[0] = width / 2;
    settings_.viewOrigin[1] = height / 2;
    // A relative scale of 0.5, a height of 600 and a stock size of 10 give 30; a stock size of 0
    // would divide by zero.
    if (!emulationOwnsCentreLine && settings_.stockSize[0] > 0)
        settings_.viewScale = settings_.relativeScale * height / settings_.stockSize[0];
}

void VerifySession::LoadSettings(bool appStarting) {
    if (options_.profilePath.empty()) return;
    const int oldType = settings_.playerType;
    settings_.Load(options_.profilePath, options_.axisCount);
    speedIndex_.store(settings_.speedIndex);
    cline_.Load(options_.profilePath);
    solid_.Load(options_.profilePath);
    if (appStarting || !player_) return;
    if (settings_.playerType != oldType) {
        const int wanted = settings_.playerType;
        // The old type is put back because SetPlayerType returns early when the type already
        // matches, and it stores the new one only once the player exists.
        settings_.playerType = oldType;
        SetPlayerType(wanted);
    }
    RequestReplay();
}

void VerifySession::SaveSettings() {
    if (options_.profilePath.empty()) return;
    // A real run lends the initial tool position to the machine's position
    // until it ends; what is stored stays the operator's, also when the run
    // never gets to give it back.
    VerifySettings stored = settings_;
    RunStartToolPosition(stored.initialToolPos);
    bool ok = stored.Save(options_.profilePath, options_.axisCount);
    // Save stands before `&& ok`, so a failure of one group does not skip the others.
    ok = cline_.Save(options_.profilePath) && ok;
    ok = solid_.Save(options_.profilePath) && ok;
    if (!ok)
        platform::log_printf(platform::LOG_ERROR, "Verify: the settings could not be saved to %s",
                             options_.profilePath.c_str());
}

// ---- player thread ----------------------------------------------------------------

void VerifySession::ReplayStep() {
    std::lock_guard guard(lock_);
    if (!recorder_ || !player_ || !player_->IsOpened()) {
        // Nothing can be replayed into an unopened player: stop asking.
        replay_.reset();
        return;
    }
    // Outside a real run the records go to the player in batches: one wake
    // and one lock per batch, not per record, so that a long recording is
    // drawn as fast as the kernel makes it. A batch ends early when a
    // replay request or a stop arrives.
    const int batch = pauseMs_.load() ? 1 : kRecordsPerBatch;
    int64_t begin = replayOffset_;
    for (int n = 0; n < batch && replay_.is_set(); ++n) {
        // Replay reports the end by zeroing the offset, so the offset before each step is kept.
        // With records ending at 30, the step at 30 yields 0 and 30 is restored below, where the
        // next record will begin.
        begin = replayOffset_;
        if (!recorder_->Replay(replayOffset_, replayPos_)) {
            replay_.reset();
            return;
        }
        if (replayOffset_ == 0) break;
    }
    // The batch ran out before the records did: replay_ is still set, and the loop comes straight
    // back.
    if (replayOffset_ != 0) return;
    replayOffset_ = begin;
    replay_.reset();
    // A record written while this step found the end is not missed.
    if (recorder_->Tell() > replayOffset_ && !restartPending_.load()) replay_.set();
}

void VerifySession::PlayerLoop() {
    for (;;) {
        const int which = platform::wait_any({&platform::app_exit_event(), &quit_, &replay_}, platform::kInfinite);
        // Index 2 is replay_; any other result ends the thread.
        if (which != 2) break;
        ReplayStep();
        const uint32_t pause = pauseMs_.load();
        // Sleeps after ReplayStep has released the lock, so the pause blocks nobody. In a real run
        // a step is a single record, so this paces the drawing.
        if (++steps_ % kStepsPerPause == 0 && pause) platform::sleep_ms(pause);
    }
    threadRunning_ = false;
    if (recorder_) recorder_->SetReaderActive(false);
    if (onThreadEnd) onThreadEnd();
}

// ---- recording hooks --------------------------------------------------------------

void VerifySession::InstallRecordingHooks(ControlContext* ctx) {
    if (!ctx) return;
    realRun_ = !ctx->HasRunFlags(RUN_VERIFY);
    install_recording_hooks(ctx, this);
    hooksInstalled_.store(true);
    // StartRecording leaves the replay stopped with a restart pending; this request starts it on
    // the new recording.
    if (StartRecording(ctx) && postReplayRequest) postReplayRequest();
}

bool VerifySession::StartRecording(ControlContext* ctx) {
    std::lock_guard guard(lock_);
    StopReplay(false);
    if (realRun_) pauseMs_.store(kRunPauseMs);
    if (!recorder_) return false;
    double origin[4];
    for (int i = 0; i < 4; ++i) origin[i] = ctx->positionShift[i];
    // With a Z shift of 2 and a tool length of 3, the origin's Z is -1.
    if (realRun_) origin[2] -= ctl_tool_length(ctx, ctx->currentTool.load());
    recorder_->SetOrigin(origin);
    double current[4] = {0, 0, 0, 0};
    if (!realRun_) {
        Point4 start{origin[0], origin[1], origin[2], origin[3]};
        for (int i = 0; i < 3; ++i) {
            // The machine position is the shift plus the initial tool position, while the
            // recording keeps the latter: shift 5 and initial 1 put the axis at 6 and record 1.
            start[i] += settings_.initialToolPos[i];
            current[i] = settings_.initialToolPos[i];
        }
        if (ctx->engine && ctx->engine->interp) {
            ctx->engine->interp->machinePosition = start;
            ctx->engine->interp->blockStart = start;
        }
        // The verify's tool stands there too: a verify from a line moves
        // from it to where the program is at that line (the machine's own
        // position comes back when the verify ends).
        place_axes(ctx, start);
    } else {
        // Saved before the loop below overwrites it with the machine's position, from which
        // OnReplayRequest then starts the replay. RemoveRecordingHooks gives it back.
        savedInitialPos_ = settings_.initialToolPos;
        for (int i = 0; i < 3; ++i) {
            current[i] = ctx->axes[i].position - ctx->positionShift[i];
            settings_.initialToolPos[i] = current[i];
        }
    }
    recorder_->SetCurrentPosition(current);
    if (!recorder_->Start())
        platform::log_printf(platform::LOG_ERROR, "Verify: the record file %s cannot be created",
                             options_.recordPath.c_str());
    // Placed after Start, so that the new file begins with the tool in use, even if the previous
    // recording ended with the same one.
    recorder_->RecordToolChange(tool_record_for(ctx, ctx->currentTool.load()));
    StopReplay(true);
    return true;
}

void VerifySession::RemoveRecordingHooks(ControlContext* ctx) {
    if (!hooksInstalled_.load()) return;
    remove_recording_hooks(ctx);
    if (realRun_) settings_.initialToolPos = savedInitialPos_;
    pauseMs_.store(0);
    // Cleared only after the operator's position is back, so that a save in between still stores
    // the right one.
    hooksInstalled_.store(false);
}

}  // namespace verify
