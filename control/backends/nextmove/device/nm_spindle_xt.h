#pragma once
// The spindles of the serial-turret and high-speed machines.
//
// `CXTSpindle` is a card axis that switches between velocity mode (turning
// at speed, stopped when its speed stays below 0.01 for "IdleTimeForStopped")
// and servo position mode (orienting and synchronised moves); it reports its
// angle and, with an index pulse that comes more than once a revolution,
// homes in several segments. `CXT45KSpindle` drives the high-speed spindle
// through run-forward and run-reverse outputs, open or closed loop.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "control/backends/nextmove/device/cnm.h"
#include "control/backends/nextmove/device/nm_spindle.h"
#include "control/backends/nextmove/device/spindle_warmup.h"
#include "control/kernel/core/command_records.h"

namespace nextmove {

class CXTSpindle : public CSpindle {
public:
    // Flags bits of the spindle section.
    enum : int { FLAG_ADD_INDEX_OFFSET = 0x1, FLAG_MULTI_INDEX = 0x2 };

    int Initialize(const NMConfig& config) override;
    void InstallHooks() override;
    int SetSpeed(int value, int forward) override;
    int SupportsOrientation() override { return 1; }
    int SetPositionMode(int on) override;
    int IsPositionMode() override { return positionMode_.load(); }
    void SetHomed(int on) override { homed_ = on ? 1 : 0; }
    int IsHomed() override { return homed_.load(); }
    int GetAngle(double* angle, int degrees) override;
    double HomeSpeed() const override { return homeSpeed_; }
    double HomeRatioDivisor() const override { return homeRatioDivisor_; }
    double IndexOffset() const override { return indexOffset_; }
    double HomeOffset() const override { return homeOffset_.load(); }
    // The operator's new zero (revolutions); the card's thread reads it for
    // every angle and orienting move, so it takes effect at once.
    void SetHomeOffset(double revolutions) { homeOffset_ = revolutions; }
    // The speed of orienting moves ("HomeOffsetFeed").
    double OrientSpeed() const { return homeOffsetFeed_; }
    int Flags() const override { return flags_.load(); }
    void SetFlag0(bool on) override;

    // Revolutions from the home mark.
    int ReadPosition(double* revolutions);
    void ReadSpeed(double* speed);
    // The angle (degrees) at which the turret locks holder `holder`.
    double HolderLockAngle(int holder) const;
    // The speed the spindle orients at ("HomeOffsetFeed").
    double HomeOffsetFeed() const { return homeOffsetFeed_; }
    // The device's pre-input hook: the spindle-turning status bit.
    void OnDevicePoll(CNM& device);

    // How long leaving position mode waits for the axis to stand still.
    static constexpr uint64_t kStopWaitMs = 5000;

private:
    void EnterPositionMode(const NMConfig& config);
    void LeavePositionMode();
    bool IsStoppedForPoll();

    std::atomic<double> homeOffset_{0.0};
    double homeOffsetFeed_ = 300.0;
    std::array<double, 4> holderLockOffsets_{};
    double homeSpeed_ = 120.0, homeRatioDivisor_ = 120.0;
    std::atomic<int> positionMode_{0}, homed_{0}, flags_{0};
    double indexOffset_ = 1.0;
    uint32_t idleTimeForStopped_ = 100;
    CNM::Hook savedHook_;
    bool hookInstalled_ = false;
    // The stop timer of the poll hook.
    std::atomic<bool> stopTimerArmed_{false};
    std::atomic<uint64_t> stopDeadline_{0};
};

// Replaces a spindle home without the "final segment" bit by the homing in
// segments of a spindle whose index pulse comes more than once a revolution.
CommandBlock* xt_home_spindle_transform(ExecEngine* engine, CommandBlock* block);
int32_t xt_home_spindle_steps(ExecEngine* engine, CommandBlock* sequence);

class CXT45KSpindle : public CLoopSpindle {
public:
    // Device status bits of the warm-up.
    enum : int { BIT_WARMED = 130, BIT_AT_WARMING_SPEED = 132, BIT_HANDLED = 133 };
    // Options word bits ("WarmupOptions").
    enum : int { OPT_NO_RESTORE = 0x1, OPT_CONTINUE = 0x10, OPT_PAUSE_AFTER = 0x20, OPT_ALLOW_CLOSE = 0x100 };

    explicit CXT45KSpindle(bool closed_loop);
    ~CXT45KSpindle() override;
    int Initialize(const NMConfig& config) override;
    void InstallHooks() override;
    int SetSpeed(int value, int forward) override;

    // The warm-up (`tracking` only with a nonzero "MinWarmingSpeed").
    bool Tracking() const { return tracking_; }
    WarmupAccount& Account() { return account_; }
    // The drive value of "MaxSafeColdSpeed".
    int MaxSafeColdValue() const;
    // One status-poll evaluation of the account.
    void EvaluateWarmup();
    // Writes the account to the spindle section (user-interface thread).
    void SaveWarmupState();
    // Asks how a cold spindle goes on: 1 go on, 0 refused.
    int PromptWarmup(ControlContext* ctx);
    // The timed warm-up run: 1 warmed, 0 aborted.
    int WarmUp();
    // The options window; OK (1) keeps the prompt mode and the option bits
    // and writes "SuppressPrompt". Without a window: 0.
    int EditWarmupOptions();
    int promptMode = 0;  // "SuppressPrompt": 0 ask, 1 speed-limited, 2 warm up
    int options = 0;

    // The hooks reach the one high-speed spindle through this.
    static CXT45KSpindle* Current();

private:
    void ReadWarmupSettings();
    bool AtOrBeyond(int value, int limit) const;

    int minOutput_ = 0;  // the drive value at the lowest speed
    bool tracking_ = false;
    int maxSafeCold_ = 5000, minWarming_ = 0;  // revolutions per minute
    WarmupAccount account_;
};

// The dialog of a timed warm-up: shown by the user interface, it watches the
// spindle until it is warm (1) or the operator stops it (0). Without one
// (no user interface) a warm-up cannot be run.
struct WarmupWindowModel {
    uint32_t requiredMs = 0;
    uint64_t startTick = 0;
    bool showPauseBox = false, pauseBoxTicked = false, allowClose = false;
    bool pauseAfter = false;  // out: the box was ticked at OK
};
using WarmupWindow = int (*)(WarmupWindowModel& model);
void xt45k_set_warmup_window(WarmupWindow window);
// The options window: it edits the prompt mode and the options word in
// place and answers 1 for OK.
struct WarmupOptionsModel {
    int promptMode = 0;
    int options = 0;
};
using WarmupOptionsWindow = int (*)(WarmupOptionsModel& model);
void xt45k_set_options_window(WarmupOptionsWindow window);
// The question for a cold spindle: 6 warm up now, 7 continue speed limited,
// 2 cancel. Without a window a message box asks.
using WarmupPromptWindow = int (*)();
void xt45k_set_prompt_window(WarmupPromptWindow window);
// The spindle set-up window that shows and starts the warm-up (ControllerOps
// slot 73 while the warm-up is tracked).
using SpindleSetupWindow = int (*)(ControlContext* ctx);
void xt45k_set_spindle_setup_window(SpindleSetupWindow window);
// The save as posted to the user-interface thread.
void xt45k_save_warmup_state(uintptr_t);

}  // namespace nextmove
