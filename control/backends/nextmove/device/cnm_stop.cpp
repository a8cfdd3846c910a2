// Stopping the card: immediate and controlled stops, abort, stopping the
// motion of a run, and the end of a run.
#include <cmath>

#include "control/backends/nextmove/device/cnm.h"

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/control_flags.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {
// Brings the card's axes to rest and puts the queue and feed hold state back in order. Stop ends
// motion at once or by a controlled halt, StopMotion halts through a zero feed override, and
// EndRun clears what a run leaves behind. They share WaitAxisStopped for the wait and RetireAll
// for the queue, which must come before ResetQueue because retiring releases homing holds and
// latch settings that a plain clear would leave in place.
constexpr uint32_t kStopWaitMs = 5000;
constexpr double kVelocityEpsilon = 1e-6;
}  // namespace

// True when the axis came to rest before the deadline.
bool CNM::WaitAxisStopped(int card_axis, uint64_t deadline) {
    for (;;) {
        int32_t idle = 0;
        double velocity = 0.0;
        // A failed read counts as stopped, so a card that does not answer cannot keep the caller
        // here until the deadline.
        if (wrapper_.GetIdle(card_axis, &idle) != 0 || idle) return true;
        if (wrapper_.GetVelocity(card_axis, &velocity) != 0 || std::fabs(velocity) <= kVelocityEpsilon) return true;
        if (platform::now_ms() >= deadline) return false;
        platform::sleep_ms(1);
    }
}

void CNM::Stop(bool immediate) {
    std::lock_guard card(cardLock_);
    std::lock_guard queue(queueLock_);
    const bool run = RunActive();
    // A run in feed hold keeps its queue and its hold: this branch neither retires entries nor
    // calls SetFeedHold.
    if (inFeedHold_ && run) {
        if (KeepDrives()) CheckResultIfError(wrapper_.CancelAll());
        EnableDrives(false, true);
    } else {
        if ((mode_.load() & NM_MODE_DUMP_DEBUG) && run && !queuesSwapped_ && pauseStatus_ != 3) DumpDebugDetail();
        if (immediate) {
            CheckResultIfError(wrapper_.CancelAll());
            EnableDrives(false, true);
        } else {
            const int a0 = CardAxis(0);
            CheckResultIfError(wrapper_.SetStopState(a0, 1));
            if (run) CheckResultIfError(wrapper_.SetStopState(CardAxis(1), 1));
            if (lastSent_ && lastSent_->kind == NMM_HOMING)
                CheckResultIfError(wrapper_.ResetAxis(CardAxis(lastSent_->field[0].b[0])));
            if (lastSent_ && lastSent_->kind == NMM_SPINDLE_HOME && spindleCardAxis_ >= 0)
                CheckResultIfError(wrapper_.ResetAxis(spindleCardAxis_));
            // One deadline covers all axes, so the waits together last about five seconds and not
            // five per axis.
            const uint64_t deadline = platform::now_ms() + kStopWaitMs;
            for (int i = 0; i < motionAxes_ && i < kCardAxes; ++i) {
                if (!WaitAxisStopped(CardAxis(i), deadline)) CheckResultIfError(wrapper_.CancelAll());
                CheckResultIfError(wrapper_.CancelAxis(CardAxis(i)));
            }
            // The stop states set above are lifted again, or later moves would stay stopped.
            CheckResultIfError(wrapper_.SetStopState(a0, 0));
            if (run) CheckResultIfError(wrapper_.SetStopState(CardAxis(1), 0));
        }
        RetireAll();
        ResetQueue();
        SetFeedHold(false);
    }
    ResetOutputs(true);
}

void CNM::Abort() {
    Stop(true);
    SetOutput(105, false);
}

void CNM::StopMotion() {
    const bool run = context_ && context_->HasRunFlags(RUN_RUNNING);
    if (inFeedHold_ && RunActive()) return;
    std::lock_guard card(cardLock_);
    std::lock_guard queue(queueLock_);
    const bool verify = context_ && context_->HasRunFlags(RUN_VERIFY);
    // In a real run all motion axes are marked, so three axes give binary 111, or 7. Otherwise the
    // axes recorded as in motion are used.
    const uint8_t marked = (run && !verify) ? static_cast<uint8_t>((1u << motionAxes_) - 1) : axesInMotion_.load();
    for (int i = 0; i < motionAxes_ && i < 8; ++i) {
        if (!(marked & (1u << i))) continue;
        const int a0 = CardAxis(0);
        CheckResultIfError(wrapper_.SetFeedOverride(a0, 0.0));
        if (!WaitAxisStopped(CardAxis(i), platform::now_ms() + kStopWaitMs)) {
            CheckResultIfError(wrapper_.CancelAll());
            const char letter =
                context_ && i < context_->axisCount ? context_->axes[i].letter : static_cast<char>('X' + i);
            platform::log_printf(platform::LOG_WARNING, "%c Axis velocity failed to reach ZERO!", letter);
        }
        CheckResultIfError(wrapper_.CancelAxis(CardAxis(i)));
        break;
    }
    // Restores the override that was set to zero for the halt: factors 0.5 and 0.8 give 40
    // percent.
    const double percent = (mode_.load() & NM_MODE_NO_FEED_OVERRIDE) ? 100.0 : jogFactor_ * froFactor_ * 100.0;
    CheckResultIfError(wrapper_.SetFeedOverride(CardAxis(0), percent));
    CheckResultIfError(wrapper_.SetFeedOverride(CardAxis(1), percent));
    RetireAll();
    if (!run) ResetQueue();
    axesInMotion_ = 0;
    SetFeedHold(false);
}

void CNM::EndRun() {
    if (!output_.Test(0)) UnlockDoor();
    std::lock_guard card(cardLock_);
    std::lock_guard queue(queueLock_);
    if (stopInputsReassigned_) StopMotion();
    // The queue set aside by FlushQueue must come back before RetireAll, so that its entries are
    // retired too. RestoreQueues also zeroes completed_, which would wipe the count if it ran
    // later.
    RestoreQueues();
    RetireAll();
    ResetQueue();
    ClearPause();
    SetFeedHold(false);
    if (spindle_ && spindle_->SupportsOrientation() && spindle_->IsPositionMode()) {
        // These are the values that switching spindle synchronisation off writes, so a run that
        // ends while synchronised does not leave its speed on axis 0.
        CheckResultIfError(wrapper_.SetParam157(CardAxis(2), 0.0));
        CheckResultIfError(wrapper_.SetSpeed(CardAxis(0), config_.maxFeed[0] / 60.0));
    }
}

// Outside a run, anything queued or sent counts as moving. Within a run the card's move id
// decides, or the pause state alone while the queues are swapped; state 3, the reached pause
// boundary, counts as at rest. A failed id read gives false.
bool CNM::IsMoving() {
    std::lock_guard card(cardLock_);
    std::lock_guard queue(queueLock_);
    if (mainQueue_.count == 0 && !lastSent_) return false;
    if (!RunActive()) return true;
    if (queuesSwapped_) return pauseStatus_ != 3;
    int32_t id = 0;
    if (wrapper_.GetMoveBufferID(CardAxis(0), &id) != 0) return false;
    return id != 0 && pauseStatus_ != 3;
}

}  // namespace nextmove
