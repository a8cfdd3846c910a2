/*
 * Runs a spindle on the last card axis, either at a speed set by an analogue value or as a
 * positioned axis that can be homed and turned to an angle. Initialize reads the settings, forces
 * velocity mode and chains into the device poll; SetPositionMode then switches between the modes
 * under the card lock. SetSpeed is refused in position mode, and a nonzero speed or leaving
 * position mode drops the homed state. The poll hook keeps the spindle-turning status bit, judging
 * rest differently in each mode. If the flags ask for it, home commands are rewritten into two
 * segments.
 */
#include "control/backends/nextmove/device/nm_spindle_xt.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cmath>
#include <mutex>
#include <string>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/core/settings_service.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

constexpr uint32_t kFinalSegment = 0x10000;
// This word contains kFinalSegment as well (0x300C8 & 0x10000 is 0x10000), so the transform lets
// the first segment through instead of converting it again.
constexpr int32_t kFirstSegmentWord = 0x300C8;
constexpr int32_t kMultiSegmentSequence = 4;
constexpr int kXtSpindleOutput = 0, kServoOutput = 106;
constexpr int kSpindleTurningBit = 113;

double read_double(const char* key, double fallback) { return app_settings().GetSettingDouble(key, fallback); }

}  // namespace

int CXTSpindle::Initialize(const NMConfig& config) {
    // The spindle is the last card axis: with 5 card axes it has index 4.
    const int axis = config.cardAxisCount - 1;
    owner->SetSpindleAxis(axis, owner->CardAxis(axis));
    {
        SettingSectionScope section(nm_spindle_section().c_str());
        homeOffset_ = read_double("HomeOffset", 0.0);
        homeOffsetFeed_ = read_double("HomeOffsetFeed", 300.0);
        // Zeroed first because sscanf leaves the numbers it does not find untouched: "0.1 0.2"
        // gives 0.1, 0.2, 0 and 0.
        double offsets[4] = {};
        const std::string text = app_settings().GetSettingString("HolderLockOffsets", "");
        std::sscanf(text.c_str(), "%lf%lf%lf%lf", &offsets[0], &offsets[1], &offsets[2], &offsets[3]);
        for (int i = 0; i < 4; ++i) holderLockOffsets_[i] = offsets[i];
        flags_ = app_settings().GetSettingInt("Flags", 0);
        const double axisSpu = read_double("AxisSPU", 0.0);
        const double scale = axis >= 0 && axis < kCardAxes ? config.spu[axis] : 0.0f;
        // With an AxisSPU of 2000 and an axis scale of 1000 the offset is 2.0 revolutions. It is
        // 1.0 when either is zero, which also covers an axis index outside the table.
        indexOffset_ = axisSpu != 0.0 && scale != 0.0 ? axisSpu / scale : 1.0;
        // A negative setting is raised to 0 before the cast, which would otherwise turn it into a
        // huge unsigned wait.
        idleTimeForStopped_ =
            static_cast<uint32_t>(std::max(0, app_settings().GetSettingInt("IdleTimeForStopped", 100)));
    }
    {
        std::lock_guard card(owner->CardLock());
        owner->CheckResultIfError(owner->Wrapper().SetSpeed(owner->SpindleCardAxis(), 50.0));
    }
    // Starting from "position mode" forces the whole switch-over to velocity.
    positionMode_ = 1;
    SetPositionMode(0);
    // A second configuration keeps the hook chain as it is: hooking again
    // would make this spindle its own saved hook.
    if (!hookInstalled_) {
        savedHook_ = owner->PreInputHook();
        owner->SetPreInputHook([this](CNM& device) { OnDevicePoll(device); });
        hookInstalled_ = true;
    }
    return 1;
}

// Has to follow Initialize(), which loads flags_ from the settings.
void CXTSpindle::InstallHooks() {
    ControlContext* ctx = owner ? owner->Context() : nullptr;
    if (ctx && (flags_.load() & FLAG_MULTI_INDEX)) ctl_set_transform(ctx, CMD_SPINDLE_HOME, xt_home_spindle_transform);
}

// Here the sign carries the direction: 500 in reverse is sent as -500. In position mode it returns
// 0 without touching the card.
int CXTSpindle::SetSpeed(int value, int forward) {
    if (positionMode_.load()) return 0;
    owner->CheckResultIfError(owner->Wrapper().SetDacOutput(owner->SpindleCardAxis(), forward ? value : -value));
    if (value != 0) SetHomed(0);
    return 1;
}

int CXTSpindle::SetPositionMode(int on) {
    const int wanted = on ? 1 : 0;
    if (positionMode_.load() == wanted) return 1;
    // Held for the whole switch-over, including the 150 ms sleep on entering and the wait for rest
    // on leaving, so other users of the card lock may be kept waiting that long.
    std::lock_guard card(owner->CardLock());
    // Set before the steps run, so SetSpeed() is already refused while the axis is being set up
    // for positioning.
    positionMode_ = wanted;
    if (wanted)
        EnterPositionMode(owner->Config());
    else
        LeavePositionMode();
    return 1;
}

void CXTSpindle::EnterPositionMode(const NMConfig& c) {
    CNM& d = *owner;
    CNMWrapper& w = d.Wrapper();
    const int a = d.SpindleCardAxis();
    // The card calls take the card axis number a, while the configuration tables are indexed by i,
    // clamped so that an odd axis index cannot read outside them.
    const int i = std::clamp(d.SpindleAxis(), 0, kCardAxes - 1);
    d.SetSpindleAxisPolled(true);
    d.CheckResultIfError(w.SetDacOutput(a, 0));
    d.CheckResultIfError(w.SetAxisConfig(a, 1));
    d.CheckResultIfError(w.ResetAxis(a));
    d.CheckResultIfError(w.SetParam368(a, c.spu[i]));
    d.CheckResultIfError(w.SetKDeriv(a, c.kd[i]));
    d.CheckResultIfError(w.SetKProp(a, c.kp[i]));
    d.CheckResultIfError(w.SetKInt(a, c.ki[i]));
    d.CheckResultIfError(w.SetKIntRange(a, c.intRange[i]));
    d.CheckResultIfError(w.SetAccel(a, c.accel[i]));
    d.CheckResultIfError(w.SetDecel(a, c.decel[i]));
    d.CheckResultIfError(w.SetFollowErrorLimit(a, c.followErr[i]));
    d.CheckResultIfError(w.SetKVel(a, c.kv[i]));
    d.CheckResultIfError(w.SetKVelFF(a, c.kvff[i]));
    d.SetOutput(kServoOutput, true);
    d.SetOutput(kXtSpindleOutput, true);
    d.SetResettableOutput(kXtSpindleOutput, false);
    d.CheckResultIfError(w.EnableAxis(a));
    platform::sleep_ms(150);
    d.CheckResultIfError(w.ResetAxis(a));
}

void CXTSpindle::LeavePositionMode() {
    CNM& d = *owner;
    CNMWrapper& w = d.Wrapper();
    const int a = d.SpindleCardAxis();
    d.SetSpindleAxisPolled(false);
    d.CheckResultIfError(w.ResetAxis(a));
    // A drive that never comes to rest must not hang the control: after the
    // deadline the switch-over goes on and the log says why.
    const uint64_t deadline = platform::now_ms() + kStopWaitMs;
    for (;;) {
        double velocity = 0.0;
        // A failed read does not count as rest, even though velocity is still 0.0 then; the loop
        // tries again until the deadline.
        if (d.CheckResultIfError(w.GetVelocity(a, &velocity)) == 0 && std::fabs(velocity) <= 1e-6) break;
        if (platform::now_ms() >= deadline) {
            platform::log_message(platform::LOG_WARNING,
                                  "Spindle velocity failed to reach ZERO leaving position mode!");
            break;
        }
        platform::sleep_ms(1);
    }
    d.CheckResultIfError(w.SetAxisConfig(a, 0));
    d.CheckResultIfError(w.SetDacOutput(a, 0));
    d.SetOutput(kServoOutput, false);
    d.SetOutput(kXtSpindleOutput, false);
    d.SetResettableOutput(kXtSpindleOutput, true);
    SetHomed(0);
}

// Changes this one bit and leaves the other flags, such as FLAG_MULTI_INDEX, as they were read.
// ReadPosition() picks it up at its next call.
void CXTSpindle::SetFlag0(bool on) {
    if (on)
        flags_ |= FLAG_ADD_INDEX_OFFSET;
    else
        flags_ &= ~FLAG_ADD_INDEX_OFFSET;
}

int CXTSpindle::ReadPosition(double* revolutions) {
    double position = 0.0;
    {
        std::lock_guard card(owner->CardLock());
        owner->CheckResultIfError(owner->Wrapper().GetPosition(owner->SpindleCardAxis(), &position));
    }
    // Makes up for homing on the wrong index pulse. With a position of 3.25, an index offset of
    // 1.0 and a home offset of 0.25 the result is 4.0 revolutions.
    if (flags_.load() & FLAG_ADD_INDEX_OFFSET) position += indexOffset_;
    if (revolutions) *revolutions = position - homeOffset_.load();
    return 1;
}

int CXTSpindle::GetAngle(double* angle, int degrees) {
    double revolutions = 0.0;
    const int result = ReadPosition(&revolutions);
    // The angle is not reduced to one turn: 1.5 revolutions give 540 degrees.
    if (angle) *angle = degrees ? revolutions * 360.0 : revolutions;
    return result;
}

void CXTSpindle::ReadSpeed(double* speed) {
    double value = 0.0;
    owner->CheckResultIfError(owner->Wrapper().GetParam118(owner->SpindleCardAxis(), &value));
    if (speed) *speed = std::fabs(value);
}

double CXTSpindle::HolderLockAngle(int holder) const {
    if (holder >= 0 && holder <= 2) return holderLockOffsets_[holder] * 360.0;
    // The last holder's offset is counted from the first one's: 0.5 for holder 3 and 0.1 for
    // holder 0 give 0.6 of a turn, or 216 degrees.
    if (holder == 3) return (holderLockOffsets_[3] + holderLockOffsets_[0]) * 360.0;
    return 0.0;
}

bool CXTSpindle::IsStoppedForPoll() {
    if (positionMode_.load()) {
        int32_t idle = 0;
        owner->CheckResultIfError(owner->Wrapper().GetIdle(owner->SpindleCardAxis(), &idle));
        return idle != 0;
    }
    double speed = 0.0;
    ReadSpeed(&speed);
    owner->SetDisplayedSpindleSpeed(static_cast<uint16_t>(speed));
    if (speed >= 0.01) {
        stopTimerArmed_ = false;
        return false;
    }
    const uint64_t now = platform::now_ms();
    if (!stopTimerArmed_.exchange(true)) {
        stopDeadline_ = now + idleTimeForStopped_;
        return false;
    }
    return now >= stopDeadline_.load();
}

void CXTSpindle::OnDevicePoll(CNM& device) {
    device.StatusImage().Set(kSpindleTurningBit, !IsStoppedForPoll());
    // The hook found at Initialize() still gets each poll, after the status bit has been set.
    if (savedHook_) savedHook_(device);
}

CommandBlock* xt_home_spindle_transform(ExecEngine*, CommandBlock* block) {
    if (!block || (static_cast<uint32_t>(block->intValue) & kFinalSegment)) return block;
    CommandBlock* sequence = block_new_sequence(kMultiSegmentSequence, nullptr, xt_home_spindle_steps);
    if (!sequence) return block;
    // The old block is freed only once its replacement exists; if the allocation fails, the
    // original goes back and homes in one piece.
    block_free(block);
    platform::log_message(platform::LOG_VERBOSE, "Converting HomeSpindle Command into MultiSeg Proc");
    return sequence;
}

// Called repeatedly, with the place kept in the sequence block: step 0 adds the first segment,
// step 1 lets one call pass, step 2 adds the final segment, and at -1 further calls add nothing.
int32_t xt_home_spindle_steps(ExecEngine* engine, CommandBlock* sequence) {
    if (!engine || !sequence) return 1;  // freeing: no state
    int32_t& step = sequence->sequence.step;
    switch (step) {
    case 0:
        exec_add_command(engine, block_new_int(CMD_SPINDLE_HOME, kFirstSegmentWord));
        step = 1;
        break;
    case 1: step = 2; break;
    case 2:
        exec_add_command(engine, block_new_int(CMD_SPINDLE_HOME, static_cast<int32_t>(kFinalSegment)));
        step = -1;
        break;
    default: break;
    }
    return 1;
}

}  // namespace nextmove
