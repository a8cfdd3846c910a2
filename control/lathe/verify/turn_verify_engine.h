#pragma once
// The turning verification window's engine, without a window system: the
// recorder on "VERIFY.NCP", the solid player, the window lock, the replay
// offset, the replay event and thread, the commands and the recording
// hooks' run start and end. The Qt view (ui/) drives it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "control/lathe/verify/turn_hooks.h"
#include "control/lathe/verify/turn_recorder.h"
#include "control/lathe/verify/turn_solid_player.h"
#include "platform/sync/event.h"

struct ControlContext;

namespace lathe_verify {

inline constexpr unsigned IDS_TURN_PLAYER_INIT_ERROR = 2192;   // "Error initializing verify player"
inline constexpr unsigned IDS_TURN_PLAYER_RESET_ERROR = 2165;  // "Error resetting the state of the verify player"

enum class Pan { Down, Up, Right, Left };

class TurnVerifyEngine : public TurnHookTarget {
public:
    static constexpr int kRecordsPerPause = 33;
    static constexpr uint32_t kLiveRunPauseMs = 20;
    static constexpr double kZoomIn = 1 / 1.1;
    static constexpr double kZoomOut = 1.1;
    static constexpr double kMinimumWidth = 0.001;

    struct Options {
        std::string recordPath;
        std::string profilePath;  // "" : settings not stored
        bool replayThread = true;
    };

    explicit TurnVerifyEngine(Options options);
    ~TurnVerifyEngine();
    TurnVerifyEngine(const TurnVerifyEngine&) = delete;
    TurnVerifyEngine& operator=(const TurnVerifyEngine&) = delete;

    // The recorder, the settings, the player and the replay thread; false
    // (after message 2192) when the player cannot be opened.
    bool Create(verify::PlayerWindow* window);
    void Destroy();

    // ---- the window's side ----
    std::function<void()> postReplayRequest;           // message 1035 to the window
    std::function<void(const std::string&)> showText;  // a message box
    std::function<void(unsigned)> showMessage;         // a string of the table
    std::function<bool()> isVisible;
    std::function<bool()> runActive;
    // The outline points (pairs) of a tool of the lathe tool library.
    std::function<std::vector<double>(int tool)> toolOutline;

    void Stop(bool byCommand, bool keepDisplay = false);
    void Resume();
    void RequestFullReplay();
    // Message 1035.
    void OnFullReplay();
    void Redraw(bool start);
    void StopRedraw();
    void ResetStock();
    void OnShown();
    void Faster();
    void Slower();
    void PanView(Pan direction);
    void CenterStock();
    // False (after "Maximum Zoom Reached") when the window would get too small.
    bool Zoom(double factor);
    void OnSize(int width, int height);
    void LoadSettings(bool appClosing = false);
    void SaveSettings();
    // The set-up took new settings: 2 rebuilds, else the replay goes on.
    void AfterSetup(int result);

    // ---- the run's side ----
    void InstallRecordingHooks(ControlContext* ctx);
    void RemoveRecordingHooks(ControlContext* ctx);
    bool HooksInstalled() const { return hooksInstalled_.load(); }
    // Records the context's current tool and wakes the replay.
    void RecordCurrentTool(ControlContext* ctx) override;
    void WakeReplay(bool verifyRun, ControlContext* ctx) override;
    // Waits (1 ms steps) until the replay is idle, or the run stops, the
    // application exits or no replay runs.
    void WaitForReplayIdle(ControlContext* ctx) override;

    // ---- shared, for the view, the hooks and the tests ----
    std::mutex& Lock() { return lock_; }
    CTurnVerifyRecorder* Recorder() const override { return recorder_.get(); }
    CTurnSolidPlayer* Player() const { return player_.get(); }
    platform::Event& ReplayEvent() { return replay_; }
    bool StoppedByCommand() const { return stopped_.load(); }
    bool ReplayRunning() const { return threadRunning_.load(); }
    int64_t ReplayOffset() const { return replayOffset_; }
    uint32_t PauseMs() const { return pauseMs_.load(); }
    bool ResetPending() const { return resetPending_.load(); }
    bool VerifyNcEnabled() const { return verifyNc_.load(); }
    // Pixels of the progress bar (-1: none).
    int Progress() const { return progress_.load(); }
    // One record, as the replay thread plays it (tests run it by hand).
    void ReplayStep();
    std::function<void()> onThreadEnd;
    // The replay thread's pause after every 33rd record (tests count them).
    std::function<void(uint32_t ms)> replayPause;
    void SetPauseMs(uint32_t ms) { pauseMs_.store(ms); }

private:
    void ReplayLoop();
    void StartRecording(ControlContext* ctx);
    // Empties the recording (caller holds the lock); a file that cannot be
    // opened is reported by the full replay that follows.
    void RestartRecorder();
    // Logs the failed start and keeps it for the full replay's message.
    void RecorderFailed();
    void ChangeView(const std::function<void()>& change);

    Options options_;
    mutable std::mutex lock_;
    std::unique_ptr<CTurnVerifyRecorder> recorder_;
    std::unique_ptr<CTurnSolidPlayer> player_;
    verify::PlayerWindow* window_ = nullptr;
    int64_t replayOffset_ = 0;
    double scratch_[4] = {0, 0, 0, 0};
    platform::Event replay_{true, false};
    platform::Event quit_{true, false};
    std::atomic<bool> stopped_{false};
    std::atomic<bool> threadRunning_{false};
    std::atomic<uint32_t> pauseMs_{0};
    std::atomic<bool> hooksInstalled_{false};
    std::atomic<bool> resetPending_{false};
    std::atomic<bool> verifyNc_{true};
    std::atomic<int> progress_{-1};
    std::atomic<bool> verifyRun_{false};  // set at run start, read at its end (either thread)
    // The last restart could not open the record file. Run start happens on
    // the run thread, so the message waits for the full replay, which the
    // window handles on its own thread.
    std::atomic<bool> recorderFailed_{false};
    double savedInitToolPos_[2] = {0, 0};
    int sincePause_ = 0;
    std::thread thread_;
};

}  // namespace lathe_verify
