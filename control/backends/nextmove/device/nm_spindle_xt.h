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

#include "control/backends/nextmove/device/cnm.h"
#include "control/backends/nextmove/device/nm_spindle.h"
#include "control/kernel/command_records.h"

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
    double HomeOffset() const override { return homeOffset_; }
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

    double homeOffset_ = 0.0, homeOffsetFeed_ = 300.0;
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
    using CLoopSpindle::CLoopSpindle;
    int Initialize(const NMConfig& config) override;
    int SetSpeed(int value, int forward) override;

private:
    int minOutput_ = 0;  // the drive value at the lowest speed
};

}  // namespace nextmove
