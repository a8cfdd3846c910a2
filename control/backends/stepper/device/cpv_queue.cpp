// The status step and the command queue: motion entries go to the card's
// 40 slots in order, completions come back by the card's last completed
// command number, and non-motion entries run once the motion before them is
// done. Pause, hold, the manual queue, stop and abort live here too.
#include <algorithm>

#include "PravoAPI/engine/cmd_queue.h"
#include "PravoAPI/engine/stepper.h"
#include "control/backends/stepper/device/cpv.h"
#include "control/backends/stepper/device/pv_api.h"
#include "control/kernel/core/control_context.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace stepper {

namespace {

// The warning text in HaltAfterStop spells out 5000 ms, so change both together.
constexpr uint32_t kStopWaitMs = 5000;
constexpr uint32_t kIdlePollMs = 10;

// A barrier keeps later motion off the card until it is finished. Line entries are barriers only
// in single step, where each line has to stop.
bool is_barrier(const PvEntry& e, bool singleStep) {
    if (e.type == PV_ENTRY_MOTION) return e.item.kind > 10;
    if (e.type == PV_ENTRY_LINE) return singleStep;
    return e.type > 10;
}

}  // namespace

// The device lock is taken before the queue lock, as in StopMotion and Abort. Another order could
// deadlock with them.
void CPV::Step() {
    std::lock_guard device(deviceLock_);
    std::lock_guard queue(queueLock_);
    StepLocked();
}

// The caller holds the device and queue locks. Inputs come first, because they can raise faults or
// request a pause that must take effect before more motion is sent.
void CPV::StepLocked() {
    InputPass();
    // While the manual queue is active a pause request stays set and waits.
    if (pauseRequested_ && !swapped_) {
        if (holdRequested_) {
            if (state_ != PV_HELD) {
                state_ = PV_HELD;
                SetHold(true);
            }
            holdRequested_ = false;
        }
        pauseRequested_ = false;
        // A hold has already made the state PV_HELD, so only a plain pause goes on to PV_PAUSING
        // and lets the card drain.
        if (state_ == PV_FEEDING) state_ = PV_PAUSING;
    }
    if (MotionOnCard()) {
        uint32_t last = 0;
        pv_check(Card().get_LastCompletedID(&last), "LastCompletedID");
        // A last number of 0 is taken as nothing completed yet.
        if (last != 0) CompleteUpTo(last);
    }
    if (faults_ == 0) Feed();
    RetireDone();
    RunNonMotion();
    // RunNonMotion may have finished a barrier. Retiring it now lets the Feed at the end of the
    // step send the motion behind it.
    RetireDone();
    {
        std::lock_guard state(stateLock_);
        if (state_ == PV_PAUSING && !hasCurrent_ && pending_ <= 0) {
            // Drained: the completion held back so the run thread would not
            // run ahead of the pause is handed out now.
            state_ = PV_PAUSED;
            stepPausePending_ = false;
            if (completionWithheld_.exchange(false)) pending_ = 1;
        }
    }
    bool leave = false;
    {
        std::lock_guard state(stateLock_);
        // A held program resumes at once; in the other states the request waits until the active
        // queue is empty.
        if (resumeRequested_ && (state_ == PV_HELD || queue_->count == 0)) {
            resumeRequested_ = false;
            if (state_ == PV_HELD) {
                state_ = PV_FEEDING;
                SetHold(false);
                // A single-step pause that was pending when the hold came is requested again, so
                // the step still ends in a pause.
                if (stepPausePending_) pauseRequested_ = true;
            } else {
                leave = true;
            }
        }
    }
    // LeaveManualQueue takes the state lock itself, so it is called after the block above has
    // released it.
    if (leave) LeaveManualQueue();
    if (faults_ == 0 && !pauseRequested_ && state_ == PV_FEEDING) Feed();
}

// Queue operations.

bool CPV::Push(const PvEntry& entry) {
    std::lock_guard queue(queueLock_);
    return queue_->Push(entry);
}

bool CPV::EnqueueCommand(const PVQueueItem& item) {
    PvEntry e;
    e.type = PV_ENTRY_MOTION;
    e.item = item;
    return Push(e);
}

bool CPV::EnqueueOutput(int n, bool on) {
    PvEntry e;
    e.type = PV_ENTRY_OUTPUT;
    e.value = n;
    e.second = on ? 1 : 0;
    return Push(e);
}

bool CPV::EnqueueLine(int line) {
    PvEntry e;
    e.type = PV_ENTRY_LINE;
    e.value = line;
    return Push(e);
}

// When the entry retires, awaited adds one completion for TakeCompletion to hand out.
bool CPV::EnqueueSpindleSpeed(int rpm, bool awaited) {
    PvEntry e;
    e.type = PV_ENTRY_SPEED;
    e.value = rpm;
    e.awaited = awaited;
    return Push(e);
}

bool CPV::TakeCompletion() {
    std::lock_guard queue(queueLock_);
    if (pending_ <= 0) return false;
    --pending_;
    return true;
}

void CPV::ClearCompletions() { pending_ = 0; }

// Counts the card slots in use, not the queue entries, and rounds to the nearest percent. With 40
// slots and 27 free, (1300 + 20) / 40 gives 33.
int CPV::QueueFillPercent() const {
    std::lock_guard queue(queueLock_);
    if (capacity_ <= 0) return 0;
    return ((capacity_ - freeSlots_) * 100 + capacity_ / 2) / capacity_;
}

int CPV::QueueCount() const {
    std::lock_guard queue(queueLock_);
    return queue_->count;
}

// Clear drops entries without counting their completions, so Abort and LeaveRunMode call RetireAll
// first. The state and pending_ stay as they are.
void CPV::ResetQueue() {
    std::lock_guard queue(queueLock_);
    freeSlots_ = capacity_;
    pauseRequested_ = resumeRequested_ = completionWithheld_ = false;
    hasCurrent_ = false;
    queue_->Clear();
}

// Marks sent motion from the oldest on and stops at the first other entry. With commands 5, line,
// 6 and id 6, only 5 is marked now; 6 follows in a later step, once the line has been retired.
void CPV::CompleteUpTo(uint32_t id) {
    for (int i = 0; i < queue_->count; ++i) {
        PvEntry& e = queue_->At(i);
        if (e.type != PV_ENTRY_MOTION || !e.sent || e.item.command > id) break;
        e.done = 1;
    }
}

// Sends until the card slots are used up or NextUnsent finds nothing it may send.
void CPV::Feed() {
    if (state_ != PV_FEEDING) return;
    while (freeSlots_ > 0) {
        const int at = NextUnsent();
        if (at < 0) return;
        Send(queue_->At(at));
    }
}

// The index (from the oldest) of the next motion entry to send, or -1. The
// scan always starts at the oldest entry: the ring holds at most 63, and a
// remembered position could step past a barrier that has not run yet.
int CPV::NextUnsent() {
    const bool single = (mode_.load() & PV_MODE_SINGLE_STEP) != 0;
    for (int i = 0; i < queue_->count; ++i) {
        const PvEntry& e = queue_->At(i);
        if (is_barrier(e, single)) {
            // A motion barrier may be sent only from the front, when everything before it has been
            // retired.
            if (e.type != PV_ENTRY_MOTION || i != 0) return -1;
        }
        if (e.type == PV_ENTRY_MOTION && !e.sent) return i;
        if (e.type == PV_ENTRY_MOTION && e.item.kind > 10) return -1;  // a running home search holds the rest
    }
    return -1;
}

void CPV::Send(PvEntry& entry) {
    PVQueueItem& item = entry.item;
    if (item.kind == PV_ITEM_HOME) {
        const uint16_t bit = static_cast<uint16_t>(item.homeNegative ? (1u << item.axis) : (0x100u << item.axis));
        // The bit uses the layout of limitBits_: axis 1 is 0x002 negative and 0x200 positive. It
        // is set before the move is sent, so that CheckFaults ignores the switch the search runs
        // onto. latched records whether this entry set the bit, and only then does RetireOldest
        // clear it.
        item.latched = (homingLatches_ & bit) ? 0 : 1;
        homingLatches_ |= bit;
    }
    SendItem(item);
    // These follow the card call, so if it throws, the entry stays unsent and no slot is counted
    // as used.
    entry.sent = 1;
    --freeSlots_;
    hasCurrent_ = true;
}

void CPV::SendItem(const PVQueueItem& item) {
    pravo::IPravo& card = Card();
    switch (item.kind) {
    case PV_ITEM_ATC:
        // A negative target means the home position.
        if (item.end[0] >= 0)
            pv_check(card.bufferATCAbsolute(item.command, item.end[0]), "bufferATCAbsolute");
        else
            pv_check(card.bufferATCHome(item.command), "bufferATCHome");
        return;
    case PV_ITEM_TURRET_SEEK:
        if (item.end[0] == 0) {
            pv_check(card.bufferATCHome(item.command), "bufferATCHome");
            return;
        }
        [[fallthrough]];
    case PV_ITEM_TURRET_MOVE: pv_check(card.bufferATCRelative(item.command, item.end[0]), "bufferATCRelative"); return;
    case PV_ITEM_HOME: pv_check(card.bufferHomeAxis(item.command, CardAxis(item.axis)), "bufferHomeAxis"); return;
    default: break;
    }
    double position[8] = {};
    uint32_t axes = 0;
    for (int i = 0; i < axisCount_; ++i) {
        // Targets are stored by card axis, not by machine axis. An axis mapped to card axis 3
        // fills position[3] and sets 0x8 in the mask.
        const uint8_t k = CardAxis(i);
        position[k] = item.end[i];
        axes |= 1u << k;
    }
    int32_t mode = item.kind == PV_ITEM_RAPID    ? pravo::MOTION_MODE_RAPID
                   : item.kind == PV_ITEM_THREAD ? pravo::MOTION_MODE_THREAD
                                                 : pravo::MOTION_MODE_LINEAR;
    if (!(item.flags & kPvItemNoOverride) && !(mode_.load() & PV_MODE_NO_OVERRIDES))
        mode |= pravo::MOTION_MODE_ENABLE_FRO;
    // Thread feeds pass unchanged; the others are divided by 60, so 120 becomes 2.0.
    const double feed = item.kind == PV_ITEM_THREAD ? item.feed : item.feed / 60.0;
    pv_check(card.bufferLinearX(item.command, axes, feed, mode, position), "bufferLinearX");
}

// Also used for entries that never finished, so slots, completions and homing bits are given back
// on a stop as well.
void CPV::RetireOldest() {
    if (queue_->count == 0) return;
    // The entry is copied, because it is still needed after Pop has released its place in the
    // ring.
    const PvEntry e = queue_->At(0);
    queue_->Pop();
    if (e.awaited) ++pending_;
    if (e.type == PV_ENTRY_MOTION && e.sent) {
        ++freeSlots_;
        if (freeSlots_ >= capacity_) hasCurrent_ = false;
        if (e.item.kind == PV_ITEM_HOME && e.item.latched)
            homingLatches_ &=
                static_cast<uint16_t>(~(e.item.homeNegative ? (1u << e.item.axis) : (0x100u << e.item.axis)));
    }
    const bool nextDone = queue_->count > 0 && queue_->At(0).done;
    // During a pause the last awaited completion is kept back once the card is empty and no
    // finished entry follows. StepLocked hands it out when it reaches PV_PAUSED.
    if (e.awaited && (state_ == PV_PAUSING || pauseRequested_) && !hasCurrent_ && !nextDone) {
        --pending_;
        completionWithheld_ = true;
    }
}

void CPV::RetireDone() {
    while (queue_->count > 0 && queue_->At(0).done) RetireOldest();
}

void CPV::RetireAll() {
    std::lock_guard queue(queueLock_);
    while (queue_->count > 0) RetireOldest();
}

// Runs entries from the oldest up to the first unfinished motion, so an output never switches
// ahead of a move queued before it. While pausing, paused or on the manual queue, it does nothing
// once no motion is on the card.
void CPV::RunNonMotion() {
    const bool quiet = state_ == PV_PAUSING || state_ == PV_PAUSED || swapped_;
    if (quiet && !MotionOnCard()) return;
    for (int i = 0; i < queue_->count; ++i) {
        PvEntry& e = queue_->At(i);
        if (e.done) continue;
        if (e.type == PV_ENTRY_MOTION) return;
        if (e.type == PV_ENTRY_LINE) {
            e.done = 1;
            // The line is marked done before the return, so the same line does not stop the
            // program again after the resume.
            if (!MotionOnCard() && (mode_.load() & PV_MODE_SINGLE_STEP)) {
                pauseRequested_ = true;
                stepPausePending_ = true;
                return;
            }
            continue;
        }
        if (e.type == PV_ENTRY_OUTPUT) {
            // A refused output is still marked done below; it is dropped, not tried again.
            if (IsFunctionAllowed(e.value, e.second != 0)) SetOutput(e.value, e.second != 0);
        } else if (e.type == PV_ENTRY_SPEED) {
            SetSpindleSpeed(e.value);
        }
        e.done = 1;
    }
}

// Pause and the manual queue.

int CPV::RequestPause(bool hold) {
    std::lock_guard queue(queueLock_);
    std::lock_guard state(stateLock_);
    if (state_ == PV_FEEDING || hold) {
        pauseRequested_ = true;
        if (hold) holdRequested_ = true;
    }
    return 1;
}

int CPV::RequestResume() {
    std::lock_guard queue(queueLock_);
    std::lock_guard state(stateLock_);
    resumeRequested_ = true;
    return 1;
}

// The program counts as paused while the manual queue is active, although state_ is PV_FEEDING
// then.
bool CPV::IsPaused() const { return swapped_ || state_ == PV_PAUSED; }

void CPV::EnterManualQueue() {
    {
        std::lock_guard queue(queueLock_);
        std::lock_guard state(stateLock_);
        // The program's queue is parked in manual_ with its entries intact, and the other one
        // starts empty.
        std::swap(queue_, manual_);
        queue_->Clear();
        hasCurrent_ = false;
        swapped_ = true;
        state_ = PV_FEEDING;
    }
    SetInputLocked(kPvInputHold, true);
}

void CPV::LeaveManualQueue() {
    SetInputLocked(kPvInputHold, false);
    std::lock_guard queue(queueLock_);
    std::lock_guard state(stateLock_);
    resumeRequested_ = false;
    if (swapped_) std::swap(queue_, manual_);
    hasCurrent_ = false;
    swapped_ = false;
    // Completions left over from manual entries must not reach the run thread as if they were the
    // program's.
    pending_ = 0;
}

// The hold input goes off before the card is released and comes on only after the card has
// accepted the hold. Calls that change nothing do not reach the card.
void CPV::SetHold(bool on) {
    std::lock_guard device(deviceLock_);
    if (held_ == on) return;
    if (!on) SetInputLocked(kPvInputHold, false);
    held_ = on;
    pv_check(Card().put_Feedhold(on ? pravo::VARIANT_TRUE : pravo::VARIANT_FALSE), "Feedhold");
    if (on) SetInputLocked(kPvInputHold, true);
}

// Stop and abort.

void CPV::HaltAfterStop() {
    pravo::IPravo& card = Card();
    pv_check(card.stopMotion(pravo::STOP_STOP), "stopMotion");
    const uint64_t deadline = platform::now_ms() + kStopWaitMs;
    for (;;) {
        pravo::VARIANT_BOOL idle = pravo::VARIANT_FALSE;
        pv_check(card.get_Idle(&idle), "Idle");
        if (idle) return;
        if (platform::now_ms() >= deadline) break;
        platform::sleep_ms(kIdlePollMs);
    }
    platform::log_message(platform::LOG_WARNING, "Stepper card still moving 5000 ms after a stop; halted");
    pv_check(card.stopMotion(pravo::STOP_HALT), "stopMotion");
}

int CPV::StopMotion() {
    // In run mode a held program is left alone, with its queue kept for the resume.
    if (state_ == PV_HELD && (mode_.load() & PV_MODE_RUN)) return 1;
    std::lock_guard device(deviceLock_);
    std::lock_guard queue(queueLock_);
    uint8_t moving = movingAxes_.load();
    // A real run, as opposed to a verify run, counts as moving whatever movingAxes_ says.
    if (ctx_ && ctx_->HasRunFlags(RUN_RUNNING) && !ctx_->HasRunFlags(RUN_VERIFY)) moving = 0xFF;
    if (moving) HaltAfterStop();
    RetireAll();
    if (!(ctx_ && ctx_->HasRunFlags(RUN_RUNNING))) ResetQueue();
    // The hold is released only after the queue has been emptied, so no queued motion is left here
    // to continue.
    SetHold(false);
    return 1;
}

int CPV::Abort(bool estop) {
    std::lock_guard device(deviceLock_);
    std::lock_guard queue(queueLock_);
    // An emergency stop during a held run drops power and the reset outputs but keeps the queue
    // and the hold.
    if (state_ == PV_HELD && (mode_.load() & PV_MODE_RUN) && estop) {
        SetAmpsPower(false);
        OutputsOff(false);
        return 1;
    }
    if (estop) {
        pv_check(Card().stopMotion(pravo::STOP_ESTOP), "stopMotion");
        SetAmpsPower(false);
    } else {
        HaltAfterStop();
    }
    RetireAll();
    ResetQueue();
    SetHold(false);
    OutputsOff(false);
    return 1;
}

// Run mode.

void CPV::EnterRunMode() {
    std::lock_guard device(deviceLock_);
    std::lock_guard queue(queueLock_);
    state_ = PV_FEEDING;
    stepPausePending_ = false;
    holdRequested_ = false;
}

void CPV::LeaveRunMode() {
    std::lock_guard device(deviceLock_);
    std::lock_guard queue(queueLock_);
    // The order matters: the stop empties the active queue, the swap brings the program's queue
    // back, and RetireAll then empties that one.
    if (held_) StopMotion();
    if (swapped_) LeaveManualQueue();
    RetireAll();
    ResetQueue();
    state_ = PV_FEEDING;
    stepPausePending_ = false;
    holdRequested_ = false;
    SetHold(false);
}

// Queued motion counts only while feeding; in the other states the card's idle flag alone decides.
// The queue lock is released before the device lock is taken, which keeps the lock order of Step.
bool CPV::IsAtRest() {
    {
        std::lock_guard queue(queueLock_);
        if (state_ == PV_FEEDING) {
            for (int i = 0; i < queue_->count; ++i) {
                if (queue_->At(i).type == PV_ENTRY_MOTION) return false;
            }
        }
    }
    std::lock_guard device(deviceLock_);
    pravo::VARIANT_BOOL idle = pravo::VARIANT_FALSE;
    pv_check(Card().get_Idle(&idle), "Idle");
    return idle != 0;
}

}  // namespace stepper
