// The device's queue between the command handlers and the card: pushing
// entries, handing completions to the handlers, and the pause state that
// the run thread asks for and the poll cycle carries out.
#include "control/backends/nextmove/device/cnm.h"

namespace nextmove {

namespace {

constexpr int kStatusQueueHeld = 221;

NMQueueEntry entry_of(int32_t type, int32_t payload, int32_t value = 0) {
    NMQueueEntry entry;
    entry.type = type;
    entry.payload = payload;
    entry.value = value;
    return entry;
}

}  // namespace

// A full queue refuses at once; the handler's send is asked again on the
// next pass, so nothing here ever waits.
bool CNM::PushEntry(const NMQueueEntry& entry) {
    std::lock_guard queue(queueLock_);
    return mainQueue_.Push(entry);
}

bool CNM::QueueMotion(const NMMotionMessage& message) {
    NMQueueEntry entry = entry_of(NMQ_MOTION, 0);
    entry.message = message;
    return PushEntry(entry);
}

bool CNM::QueueOutput(int output, bool on, bool flag) {
    return PushEntry(entry_of(flag ? NMQ_OUTPUT : NMQ_OUTPUT_PLAIN, output, on ? 1 : 0));
}

bool CNM::QueueLineMark(int line) { return PushEntry(entry_of(NMQ_LINE_MARK, line)); }
bool CNM::QueueSpindleSpeed(int speed) { return PushEntry(entry_of(NMQ_SPINDLE_SPEED, speed)); }
bool CNM::QueueSpindleMode(int mode) { return PushEntry(entry_of(NMQ_SPINDLE_MODE, mode)); }

bool CNM::QueueSpindleSync(bool on, int value, int card_axis, double offset) {
    NMQueueEntry entry = entry_of(NMQ_SPINDLE_SYNC, on ? 1 : 0, (value & 0xFF) | ((card_axis & 0xFF) << 8));
    entry.value2 = static_cast<float>(offset);
    return PushEntry(entry);
}

bool CNM::QueueDwell(uint32_t ms) { return PushEntry(entry_of(NMQ_DWELL, static_cast<int32_t>(ms & 0xFFFF))); }

int CNM::QueueCount() {
    std::lock_guard queue(queueLock_);
    return mainQueue_.count;
}

bool CNM::ConsumeCompletion() {
    int32_t count = completed_.load();
    while (count > 0) {
        if (completed_.compare_exchange_weak(count, count - 1)) return true;
    }
    return false;
}

void CNM::ClearPendingCompletions() { completed_ = 0; }

void CNM::ResetQueue() {
    std::lock_guard queue(queueLock_);
    bufferSpace_ = moveBufferSize_;
    pauseRequested_ = 0;
    resumeFromPOrF_ = 0;
    pausedWithCommand_ = 0;
    faults_ = 0;
    lastSent_ = nullptr;
    lastSentId_ = -1;
    mainQueue_.Clear();
    scanIndex_ = -1;
    goPending_ = 0;
}

// Both are cleared in one hold of the queue's lock, the lock under which the
// poll cycle retires entries and counts their completions. Cleared one after
// the other, a cycle that took the lock in between would count an entry from
// before the run (the spindle speed the start-up queued) after the count was
// cleared; every node of the run would then finish on the completion of the
// entry before its own, a move as soon as it was sent.
void CNM::ResetQueueForRun() {
    std::lock_guard queue(queueLock_);
    ResetQueue();
    completed_ = 0;
}

void CNM::RequestHold(bool feed_hold) {
    std::lock_guard queue(queueLock_);
    std::lock_guard pause(pauseLock_);
    if (pauseStatus_ != 0 && !feed_hold) return;
    pauseRequested_ = 1;
    if (feed_hold) feedHoldRequested_ = 1;
}

void CNM::RequestResume() {
    std::lock_guard queue(queueLock_);
    std::lock_guard pause(pauseLock_);
    resumeFromPOrF_ = 1;
}

void CNM::ServicePauseRequest() {
    if (queuesSwapped_ || !pauseRequested_) return;
    std::lock_guard pause(pauseLock_);
    if (feedHoldRequested_) {
        if (pauseStatus_ != 2) {
            pauseStatus_ = 2;
            SetFeedHold(true);
        }
        feedHoldRequested_ = 0;
    }
    pauseRequested_ = 0;
    if (pauseStatus_ == 0) pauseStatus_ = 1;
}

void CNM::UpdatePauseBoundary() {
    std::lock_guard pause(pauseLock_);
    if (pauseStatus_ != 1 || lastSent_ || completed_ != 0) return;
    pauseStatus_ = 3;
    snglStepPauseReq_ = 0;
    if (pausedWithCommand_) {
        completed_ = 1;
        pausedWithCommand_ = 0;
    }
}

void CNM::ServiceResume() {
    if (!resumeFromPOrF_) return;
    std::lock_guard pause(pauseLock_);
    if (pauseStatus_ == 2 || mainQueue_.count == 0) {
        if (pauseStatus_ == 2) {
            pauseStatus_ = 0;
            SetFeedHold(false);
            if (snglStepPauseReq_) pauseRequested_ = 1;
        }
        if (queuesSwapped_)
            RestoreQueues();
        else if (pauseStatus_ == 3 || pauseStatus_ == 1)
            pauseStatus_ = 0;
        resumeFromPOrF_ = 0;
    }
}

void CNM::SetFeedHold(bool on) {
    if ((inFeedHold_ != 0) == on) return;
    std::lock_guard card(cardLock_);
    if (!on) SetStatusBit(kStatusQueueHeld, queuesSwapped_ != 0);
    CheckResultIfError(wrapper_.SetStopState(CardAxis(0), on));
    CheckResultIfError(wrapper_.SetStopState(CardAxis(1), on));
    const int error = errorInput_;
    if (on) {
        CheckResultIfError(wrapper_.SetStopInput(CardAxis(1), error));
        if (!(options_ & 0x210) && !KeepDrives()) CheckResultIfError(wrapper_.SetStopInput(CardAxis(0), error));
    } else {
        CheckResultIfError(wrapper_.SetStopInput(CardAxis(1), config_.inMap[0] - 1));
        CheckResultIfError(wrapper_.SetStopInput(CardAxis(0), config_.inMap[1] - 1));
    }
    inFeedHold_ = on ? 1 : 0;
    if (on) SetStatusBit(kStatusQueueHeld, true);
}

void CNM::FlushQueue() {
    {
        std::lock_guard queue(queueLock_);
        std::lock_guard pause(pauseLock_);
        if (queuesSwapped_) return;
        std::swap(mainQueue_, spareQueue_);
        mainQueue_.Clear();
        queuesSwapped_ = 1;
        pauseStatus_ = 0;
        lastSent_ = nullptr;
        lastSentId_ = -1;
        scanIndex_ = -1;
    }
    SetStatusBit(kStatusQueueHeld, true);
}

void CNM::RestoreQueues() {
    if (!queuesSwapped_) return;
    SetStatusBit(kStatusQueueHeld, inFeedHold_ != 0);
    std::lock_guard queue(queueLock_);
    std::swap(mainQueue_, spareQueue_);
    spareQueue_.Clear();
    queuesSwapped_ = 0;
    resumeFromPOrF_ = 0;
    completed_ = 0;
    scanIndex_ = -1;
}

}  // namespace nextmove
