// Retiring finished queue entries and carrying out the actions between
// moves (outputs, spindle speed, mode and synchronisation, dwells).
#include "control/backends/nextmove/device/cnm.h"

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/settings_service.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace nextmove {

// Takes finished entries off the front of the queue and counts them in completed_, which
// ConsumeCompletion draws down. Entries leave in queue order, so a finished one behind an
// unfinished one waits. ProcessEntries carries out the actions that have reached the front and
// marks them completed, while sent motion also passes through RetireEntry, which undoes the card
// settings made for it. A pending pause can hold back the latest completion until
// UpdatePauseBoundary hands it out.
void CNM::RetireCompleted() {
    std::lock_guard queue(queueLock_);
    while (mainQueue_.count > 0 && mainQueue_.At(0).completed) {
        // lastSent_ points into the ring, so the comparison and the copy must both come before Pop
        // gives the slot up.
        const bool wasLast = lastSent_ == &mainQueue_.At(0).message;
        const NMQueueEntry entry = mainQueue_.At(0);
        mainQueue_.Pop();
        ++completed_;
        if (wasLast) {
            lastSent_ = nullptr;
            lastSentId_ = -1;
        }
        if (entry.Motion() && entry.sent) RetireEntry(entry);
        // The completion is held back when nothing is left on the card and an unfinished entry
        // waits at the front. With an empty queue it stays counted.
        const bool pausing = pauseStatus_ == 1 || pauseRequested_;
        if (pausing && !lastSent_ && mainQueue_.count > 0 && !mainQueue_.At(0).completed) {
            // The handler of the last finished command waits until the
            // pause has reached its boundary.
            --completed_;
            pausedWithCommand_ = 1;
        }
    }
}

// Gives back the buffer place SendMotion took, so it must run once per sent motion and not for an
// unsent one.
void CNM::RetireEntry(const NMQueueEntry& entry) {
    ++bufferSpace_;
    const NMMotionMessage& m = entry.message;
    switch (m.kind) {
    case NMM_HOMING:
        // SendHoming sets field[2] after placing the hold, so the hold is released with the same
        // direction code, and not at all if none was placed.
        if (m.field[2].i) HoldAxisForHoming(m.field[0].b[0], m.field[1].i ? 2 : 1, false);
        break;
    case NMM_PROBE:
    case NMM_DIGITIZE: {
        std::lock_guard card(cardLock_);
        const int probeAxis = CardAxis(2);
        CheckResultIfError(wrapper_.SetLatchInput(probeAxis, errorInput_));
        CheckResultIfError(wrapper_.SetLatchMode(probeAxis, 0));
        // SendProbe flipped the level of one input for this kind of move; the configured levels
        // are written back.
        if (m.kind == NMM_DIGITIZE) CheckResultIfError(wrapper_.SetActiveInputLevels(config_.activeInLevel));
        break;
    }
    case NMM_SPINDLE_HOME: FinishSpindleHome(m); break;
    default: break;
    }
}

void CNM::FinishSpindleHome(const NMMotionMessage& m) {
    if (!spindle_) return;
    if (spindle_->Flags() & 2) {
        if (m.field[0].i & 0xFFFF) return;
        double value = 0.0;
        {
            std::lock_guard card(cardLock_);
            CheckResultIfError(wrapper_.GetParam189(spindleCardAxis_, &value));
        }
        // Readings such as 0.3 or 1.2 count as correct, 0.7, 1.0 or 1.8 do not. The spindle is
        // marked homed in either case.
        const bool correct = value < 0.5 || (value > 1.0 && value < 1.5);
        spindle_->SetFlag0(!correct);
        platform::log_printf(platform::LOG_DEBUG, "Home completed for MultiIndexPerRev: AtCorrectIndexPulse = %s\n",
                             correct ? "TRUE" : "FALSE");
    }
    spindle_->SetHomed(1);
}

void CNM::ProcessEntries() {
    std::lock_guard queue(queueLock_);
    if ((pauseStatus_ == 1 || pauseStatus_ == 3) && !lastSent_) return;
    for (int i = 0; i < mainQueue_.count; ++i) {
        NMQueueEntry& e = mainQueue_.At(i);
        if (e.completed) continue;
        // An unfinished move holds back the actions queued behind it, so an output after a move
        // switches once that move is done.
        if (e.type == NMQ_MOTION) return;
        if (e.type == NMQ_LINE_MARK) {
            // The mark is completed before the pause is requested, so it does not stop the run a
            // second time after the resume.
            e.completed = 1;
            if ((mode_.load() & NM_MODE_SINGLE_BLOCK) && !lastSent_) {
                pauseRequested_ = 1;
                snglStepPauseReq_ = 1;
                return;
            }
            continue;
        }
        if (!ProcessAction(e)) return;
        e.completed = 1;
    }
}

// False while the action is not finished (a dwell whose time runs).
bool CNM::ProcessAction(NMQueueEntry& e) {
    switch (e.type) {
    case NMQ_OUTPUT:
    case NMQ_OUTPUT_PLAIN:
        // An output that CanSetOutput refuses is skipped and still completes, so it cannot block
        // the queue.
        if (CanSetOutput(e.payload, e.value != 0)) SetOutput(e.payload, e.value != 0);
        return true;
    case NMQ_SPINDLE_SPEED: SetSpindleSpeed(static_cast<uint32_t>(e.payload)); return true;
    case NMQ_SPINDLE_MODE:
        if (spindle_) spindle_->SetPositionMode(e.payload);
        return true;
    case NMQ_SPINDLE_SYNC: {
        std::lock_guard card(cardLock_);
        // QueueSpindleSync packs two bytes into value: 0x0205 means card axis 2 and setting 5.
        const int axis = (e.value >> 8) & 0xFF;
        double speed = 0.0;
        if (spindle_ && spindle_->IsPositionMode()) {
            if (e.payload & 0xFF) {
                CheckResultIfError(wrapper_.SetParam261(axis, 0));
                CheckResultIfError(wrapper_.SetParam257(axis, e.value & 0xFF));
                CheckResultIfError(wrapper_.SetParam157(axis, -e.value2));
                speed = 50.0;
            } else {
                CheckResultIfError(wrapper_.CancelAxis(axis));
                CheckResultIfError(wrapper_.SetParam157(axis, 0.0));
                speed = config_.maxFeed[0] / 60.0;
            }
            CheckResultIfError(wrapper_.SetSpeed(CardAxis(0), speed));
        }
        return true;
    }
    case NMQ_DWELL: {
        // The dwell ends across cycles, so faults are still polled.
        const uint64_t now = platform::now_ms();
        // A due time of 0 means not started. A 500 ms dwell first seen at 1000 finishes on the
        // first pass at or after 1500.
        if (e.due == 0) e.due = now + static_cast<uint32_t>(e.payload & 0xFFFF);
        return now >= e.due;
    }
    default: return true;
    }
}

// Unsent entries are counted as completed too, but they skip RetireEntry because they never took a
// buffer place.
void CNM::RetireAll() {
    std::lock_guard queue(queueLock_);
    for (int i = 0; i < mainQueue_.count; ++i) mainQueue_.At(i).completed = 1;
    RetireCompleted();
}

}  // namespace nextmove
