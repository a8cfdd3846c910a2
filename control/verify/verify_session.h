#pragma once
// The verification window's engine, without a window system: the settings,
// the recorder on "VERIFY.NCP", the player, the view lock, the replay
// position, the replay event and the player thread. The window (Qt) and
// ncrun drive it; the recording hooks write through it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "control/verify/file_recorder_ts.h"
#include "control/verify/verify_player.h"
#include "control/verify/verify_settings.h"
#include "platform/sync/event.h"

struct ControlContext;

namespace verify {

class CCenterLinePlayer;

// Texts the window shows.
inline constexpr unsigned IDS_VERIFY_PLAYER_INIT_ERROR = 2192;   // "Error initializing verify player"
inline constexpr unsigned IDS_VERIFY_PLAYER_RESET_ERROR = 2165;  // "Error resetting the state of the verify player"

class VerifySession {
public:
    static constexpr int kStepsPerPause = 33;
    static constexpr uint32_t kRunPauseMs = 20;
    // Records replayed under one hold of the lock outside a real run.
    static constexpr int kRecordsPerBatch = 512;

    struct Options {
        std::string recordPath;    // the data folder's "VERIFY.NCP"
        std::string profilePath;   // the application profile ("" : settings not stored)
        bool playerThread = true;  // false: recording only (ncrun)
        bool pacing = true;        // verify-only runs wait for the player and the speed delay
        int axisCount = 3;
    };

    explicit VerifySession(Options options);
    ~VerifySession();
    VerifySession(const VerifySession&) = delete;
    VerifySession& operator=(const VerifySession&) = delete;

    // Creates the recorder, the player of the settings' type and the player
    // thread; false (after message 2192) when the player cannot be made.
    bool Create(PlayerWindow* window);
    void Destroy();

    // ---- window side (user-interface thread) ----
    // Called when a replay is to start from the beginning (the window posts
    // itself a request; headless, it runs at once).
    std::function<void()> postReplayRequest;
    // A message of the string table (2165, 2192).
    std::function<void(unsigned)> showMessage;
    // Whether the window is visible (Reset is kept for later while hidden).
    std::function<bool()> isVisible;

    bool SetPlayerType(int type);
    void StopReplay(bool restartPending);
    // Goes on replaying where the replay stopped.
    void ResumeReplay();
    // Copies the settings and the player type's options into the current
    // player, for drawing from now on (no new replay).
    void ApplySettingsToPlayer();
    // During a real run: the settings' initial tool position kept at its
    // start (the settings then hold the machine's position); false otherwise.
    bool RunStartToolPosition(Vec3& position) const;
    void RequestReplay();
    // The replay request: reopens the player and starts replaying.
    void OnReplayRequest();
    bool IsReplaying() const { return replay_.is_set(); }
    void Redraw(bool start);
    void ResetStock();
    void OnShown();
    void RotateView(double tilt, double turn);
    void ZoomView(double factor);
    void OnSize(int width, int height, bool emulationOwnsCentreLine = false);
    void LoadSettings(bool appStarting);
    void SaveSettings();
    void SetSpeedIndex(int index);
    // The speed index as the run thread reads it.
    int SpeedIndex() const { return speedIndex_.load(); }

    // ---- run side ----
    void InstallRecordingHooks(ControlContext* ctx);
    void RemoveRecordingHooks(ControlContext* ctx);
    bool HooksInstalled() const { return hooksInstalled_.load(); }

    // ---- shared state, for the hooks, the view and the tests ----
    std::mutex& Lock() { return lock_; }
    CFileRecorderTS* Recorder() const { return recorder_.get(); }
    CVerifyPlayer* Player() const { return player_.get(); }
    // The centre-line player, or null while the solid one is current.
    CCenterLinePlayer* CenterLine() const;
    VerifySettings& Settings() { return settings_; }
    VerifySetupCLine& CLine() { return cline_; }
    VerifySetupSolid& Solid() { return solid_; }
    platform::Event& ReplayEvent() { return replay_; }
    bool RestartPending() const { return restartPending_.load(); }
    bool Pacing() const { return options_.pacing && options_.playerThread; }
    int64_t ReplayOffset() const { return replayOffset_; }
    uint32_t PauseMs() const { return pauseMs_.load(); }
    bool ResetPending() const { return resetPending_.load(); }
    bool PlayerThreadRunning() const { return threadRunning_.load(); }
    int AxisCount() const { return options_.axisCount; }
    // The thread's end signal, for the application's list of threads that
    // shut-down waits for.
    std::function<void()> onThreadEnd;

private:
    std::unique_ptr<CVerifyPlayer> MakePlayer(int type) const;
    void ConfigurePlayer();
    void PlayerLoop();
    void ReplayStep();
    // Under the lock: origin, start position, a new recording; false without a recorder.
    bool StartRecording(ControlContext* ctx);

    Options options_;
    VerifySettings settings_;
    VerifySetupCLine cline_;
    VerifySetupSolid solid_;
    mutable std::mutex lock_;
    std::unique_ptr<CFileRecorderTS> recorder_;
    std::unique_ptr<CVerifyPlayer> player_;
    PlayerWindow* window_ = nullptr;
    int64_t replayOffset_ = 0;
    double replayPos_[3] = {0, 0, 0};
    std::atomic<bool> hooksInstalled_{false};
    std::atomic<bool> resetPending_{false};
    std::atomic<bool> restartPending_{false};
    bool realRun_ = false;
    Vec3 savedInitialPos_{};
    platform::Event replay_{true, false};
    platform::Event quit_{true, false};
    std::thread thread_;
    std::atomic<bool> threadRunning_{false};
    std::atomic<uint32_t> pauseMs_{0};
    int steps_ = 0;
    std::atomic<int> speedIndex_{5};
};

}  // namespace verify
