// The worker step of the networked device: requests, progress by the
// controller's executing line, the feed into queue files, retiring, the
// non-motion entries and the run-state transitions.
#include "control/backends/networked/device/csiegctl.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/control_flags.h"
#include "platform/log/logger.h"
#include "platform/sync/app_exit.h"
#include "platform/time/clock.h"

namespace networked {

namespace {

constexpr int kWorkerPeriodMs = 20;
constexpr uint64_t kToolChangeSettleMs = 2000;
// How long the controller may refuse a home command (drives still coming on,
// say) before the run stops: an axis it does not have is refused for ever.
constexpr uint64_t kHomeRefusedMs = 5000;
// A turret turns its eight stations in a few seconds: one that has not
// reached its station in this time is stuck.
constexpr uint64_t kTurretIndexMs = 20000;
constexpr uint8_t kChannelStopped = 4;

bool is_barrier(const SCQueueEntry& e, bool singleStep) {
    if (e.type == SC_ENTRY_ITEM && e.item && e.item->kind > 10) return true;
    if (e.type == SC_ENTRY_LINE && singleStep) return true;
    return e.type > 9;
}

}  // namespace

void CSiegCtl::StartWorker() {
    if (worker_.joinable()) return;
    stopWorker_ = false;
    worker_ = std::thread([this] {
        while (!stopWorker_.load() && !platform::app_exit_event().is_set()) {
            Step();
            platform::sleep_ms(kWorkerPeriodMs);
        }
    });
}

bool CSiegCtl::WaitForReadyInputs(int timeoutMs) {
    // The bound is the link's, in real time: the program's clock may run
    // faster than real time (a simulated machine at --speed), which would cut
    // the controller's first answers short and start a run it refuses.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    while (!InputOn(511)) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kWorkerPeriodMs / 2));
    }
    return true;
}

void CSiegCtl::StopWorker() {
    stopWorker_ = true;
    if (worker_.joinable()) worker_.join();
}

void CSiegCtl::Step() {
    std::lock_guard queue(queueLock_);
    if (!queue_) return;
    // The broker serves the controller's M, S and T requests in its poll.
    broker_.Refresh();
    InputPass();
    ApplyRequests();
    FollowProgress();
    AppendWantedEndMarker();
    if (alarms_ == 0) Feed();
    RetireDone();
    RunNonMotion();
    RetireDone();
    {
        std::lock_guard state(stateLock_);
        if (state_ == SC_PAUSING && !current_ && pendingCompletions_ == 0) {
            state_ = SC_PAUSED;
            stepPausePending_ = false;
            if (completionWithheld_) {
                completionWithheld_ = false;
                pendingCompletions_ = 1;
            }
        }
    }
    StateTransitions();
    if (alarms_ == 0 && !pauseRequested_ && state_ == SC_STREAMING) Feed();
}

void CSiegCtl::ApplyRequests() {
    if (!pauseRequested_ || swapped_) return;
    if (holdRequested_ && state_ != SC_HELD) {
        state_ = SC_HELD;
        SetHold(true);
    }
    holdRequested_ = false;
    pauseRequested_ = false;
    if (state_ == SC_STREAMING) state_ = SC_PAUSING;
}

void CSiegCtl::StateTransitions() {
    std::lock_guard state(stateLock_);
    if (!resumeRequested_ || !(state_ == SC_HELD || queue_->count == 0)) return;
    resumeRequested_ = false;
    if (state_ == SC_HELD) {
        state_ = SC_STREAMING;
        SetHold(false);
        if (stepPausePending_) pauseRequested_ = true;
    } else if (swapped_) {
        LeaveManualQueue();
    }
}

void CSiegCtl::FollowProgress() {
    if (capacity_ - freeSlots_ <= 0) return;
    std::unique_lock download(downloadLock_);
    if (active_) {
        int32_t line = active_->GetCurrentLine();
        if (line <= 0) return;
        // A program the controller ran to its end leaves the executing line
        // at its last block: the file's closing line is then reached too.
        uint8_t channel = 0;
        const bool stopped = broker_.ReadByte({1, 100, 0, 0}, &channel) == 0 && channel == kChannelStopped;
        if (stopped && line >= active_->LastLine() - 1) {
            line = active_->LastLine();
        } else if (stopped && !internalError_) {
            // Stopped short of the file's end: a block the controller refused
            // while running would otherwise leave the run waiting for ever.
            if (std::optional<SCGCodeError> error = active_->RunError()) {
                SetInternalError(std::move(error));
                return;
            }
        }
        if (current_ && current_->type == SC_ENTRY_ITEM && current_->item &&
            current_->item->kind == SC_ITEM_TOOL_CHANGE && ToolChangeSettled(*current_->item))
            line = current_->sequence + 1;
        CompleteUpTo(line);
        return;
    }
    if (current_ && current_->type == SC_ENTRY_ITEM && current_->item && current_->item->kind == SC_ITEM_HOME) {
        const int device = axisMap_[current_->item->homeAxis & 3];
        // The milling broker shows 4 while the axis homes and goes back to
        // its resting state when done: a homed axis at rest has finished.
        if (wrapper_->IsAxisHomed(device) && !wrapper_->IsAxisBusy(device)) current_->done = 1;
    }
}

bool CSiegCtl::ToolChangeSettled(SCQueueItem& item) {
    const uint64_t now = platform::now_ms();
    if (item.waitDeadline == 0) {
        item.waitDeadline = (now + kToolChangeSettleMs) | 1;
        return false;
    }
    return now >= item.waitDeadline && wrapper_->GetChannelState();
}

// The controller runs on past an "M6T" line while its turret still turns:
// the change is done once the turret reports its station.
bool CSiegCtl::TurretArrived(SCQueueItem& item) {
    int32_t station = 0;
    if (wrapper_->GetCurrentTool(station) && station == item.tool + 1) return true;
    const uint64_t now = platform::now_ms();
    if (item.turretDeadline == 0) {
        item.turretDeadline = (now + kTurretIndexMs) | 1;
        return false;
    }
    if (now < item.turretDeadline || internalError_) return false;
    platform::log_printf(platform::LOG_ERROR, "The turret did not reach station %d", item.tool + 1);
    SetInternalError(SCGCodeError{0, 0, "the turret did not reach station " + std::to_string(item.tool + 1)});
    return false;
}

// A refused home command is tried again on every feed; once the controller
// has refused it for kHomeRefusedMs the run stops and says which axis.
void CSiegCtl::GiveUpRefusedHome(SCQueueItem& item, int device) {
    const uint64_t now = platform::now_ms();
    if (item.waitDeadline == 0) {
        item.waitDeadline = (now + kHomeRefusedMs) | 1;
        return;
    }
    if (now < item.waitDeadline || internalError_) return;
    platform::log_printf(platform::LOG_ERROR, "The controller refuses to home the %c axis", axis_letter(device, 'X'));
    SetInternalError(SCGCodeError{
        wrapper_->HomeStatus(), 0,
        std::string("the controller refuses to home the ") + axis_letter(device, 'X') + " axis (it may not have it)"});
}

void CSiegCtl::CompleteUpTo(int32_t line) {
    std::lock_guard download(downloadLock_);
    for (int i = 0; i < queue_->count; ++i) {
        SCQueueEntry& e = queue_->At(i);
        if (is_streamed(e)) {
            if (!e.sent || e.sequence >= line) break;
            if (e.type == SC_ENTRY_ITEM && e.item && e.item->kind == SC_ITEM_TOOL_CHANGE && !TurretArrived(*e.item))
                return;
            e.done = 1;
        } else if (e.type == SC_ENTRY_LINE || e.type == SC_ENTRY_END) {
            e.done = 1;
        } else if (!e.done) {
            // Outputs, speeds and delays run in the non-motion pass: passing
            // them here would drop them unswitched.
            break;
        }
    }
    if (active_ && active_->LastLine() <= line) active_.reset();
}

void CSiegCtl::Feed() {
    if (state_ == SC_PAUSING) {
        HandOverWrittenLines();
        return;
    }
    if (state_ != SC_STREAMING) return;
    std::lock_guard download(downloadLock_);
    if (!filling_) return;
    if (freeSlots_ <= 0 || filling_->IsFinalized()) {
        if (!active_) HandOver();
        return;
    }
    while (freeSlots_ > 0) {
        bool blocked = false;
        const int index = NextUnsent(blocked);
        if (index < 0) {
            // Nothing more reaches a full ring until the controller runs what
            // it holds (line marks and outputs take entries but no slots, so
            // the slots alone never run out): the file goes as it is.
            if ((blocked || queue_->Full()) && filling_->HasBlocks() && !active_) HandOver();
            return;
        }
        SCQueueEntry& e = queue_->At(index);
        if (!Send(e)) return;
        current_ = &e;
        if (e.type == SC_ENTRY_ITEM && e.item && e.item->kind == SC_ITEM_RAPID &&
            filling_->LineCapacityUsed() >= capacity_ / 2) {
            HandOver();
            return;
        }
    }
}

// The end marker the run thread asked for while a file was running, once
// that file is done (and nothing was queued since).
void CSiegCtl::AppendWantedEndMarker() {
    if (!endMarkerWanted_) return;
    std::lock_guard download(downloadLock_);
    if (active_) return;
    endMarkerWanted_ = false;
    AppendEndMarker();
}

// A pause sends nothing new, yet it waits for everything sent to execute:
// the lines already written to the filling file must still run.
void CSiegCtl::HandOverWrittenLines() {
    std::lock_guard download(downloadLock_);
    if (filling_ && filling_->HasBlocks() && !active_) HandOver();
}

int CSiegCtl::NextUnsent(bool& blocked) {
    if (current_ && current_->inFlight && !current_->done) return -1;
    const bool singleStep = (mode_ & SC_MODE_SINGLE_STEP) != 0;
    for (int i = scanIndex_ < 0 ? 0 : scanIndex_; i < queue_->count; ++i) {
        scanIndex_ = i;
        const SCQueueEntry& e = queue_->At(i);
        if (is_barrier(e, singleStep) && (!is_streamed(e) || i != 0)) {
            blocked = true;
            return -1;
        }
        if (e.inFlight && !e.done) {
            blocked = true;
            return -1;
        }
        if (is_streamed(e) && !e.sent) return i;
    }
    return -1;
}

bool CSiegCtl::Send(SCQueueEntry& e) {
    std::string line;
    if (e.type == SC_ENTRY_ITEM && e.item && e.item->kind == SC_ITEM_HOME) {
        const int device = axisMap_[e.item->homeAxis & 3];
        const int bit = e.item->homeDirection ? device : 8 + device;
        if (!e.item->latched && !(homeLatch_ & (1u << bit))) {
            e.item->latched = 1 << bit;
            homeLatch_ |= static_cast<uint16_t>(1u << bit);
        }
        e.inFlight = 1;
        if (!wrapper_->HomeAxis(device)) {
            // Not in flight after all: the scan would wait for it for ever.
            e.inFlight = 0;
            GiveUpRefusedHome(*e.item, device);
            return false;
        }
    } else if (e.type == SC_ENTRY_ITEM && e.item && e.item->kind == SC_ITEM_THREAD) {
        // The controller's thread cycle takes its set-up line first; the
        // item is tracked by its cycle line.
        int32_t setupLine = 0;
        if (!filling_->WriteBlock(format_thread_setup_line(*e.item), setupLine)) return false;
        if (!filling_->WriteBlock(format_thread_line(*e.item, axisMap_), e.sequence)) return false;
    } else {
        line = e.type == SC_ENTRY_ITEM ? format_item_line(*e.item, axisMap_, config_.axisCount, config_.latheBlocks)
                                       : format_spindle_line(e.value != 0, e.second != 0, spindleSpeed_);
        if (!filling_->WriteBlock(line, e.sequence)) return false;
    }
    e.sent = 1;
    --freeSlots_;
    return true;
}

void CSiegCtl::RetireOldest() {
    SCQueueEntry& e = queue_->At(0);
    if (scanIndex_ == 0)
        scanIndex_ = -1;
    else if (scanIndex_ > 0)
        --scanIndex_;
    if (e.type != SC_ENTRY_END) ++pendingCompletions_;
    if (is_streamed(e) && e.sent) ++freeSlots_;
    if (e.type == SC_ENTRY_ITEM && e.item && e.item->kind == SC_ITEM_HOME) homeLatch_ &= ~e.item->latched;
    if (current_ == &e) current_ = nullptr;
    queue_->Pop();
    while ((state_ == SC_PAUSING || pauseRequested_) && !current_ && pendingCompletions_ > 0) {
        if (queue_->count > 0 && queue_->At(0).done) break;
        --pendingCompletions_;
        completionWithheld_ = true;
        break;
    }
}

void CSiegCtl::RetireDone() {
    while (queue_->count > 0 && queue_->At(0).done) RetireOldest();
}

void CSiegCtl::RetireAll() {
    while (queue_ && queue_->count > 0) RetireOldest();
}

void CSiegCtl::RunNonMotion() {
    const bool inFlight = capacity_ - freeSlots_ > 0;
    if ((state_ == SC_PAUSING || state_ == SC_PAUSED || swapped_) && !inFlight) return;
    for (int i = 0; i < queue_->count; ++i) {
        SCQueueEntry& e = queue_->At(i);
        if (e.done) continue;
        if (is_streamed(e)) break;
        switch (e.type) {
        case SC_ENTRY_LINE:
            if ((mode_ & SC_MODE_SINGLE_STEP) && (!current_ || current_->done)) {
                pauseRequested_ = true;
                stepPausePending_ = true;
                e.done = 1;
                return;
            }
            break;
        case SC_ENTRY_FUNCTION_OUTPUT:
        case SC_ENTRY_OUTPUT:
            if (IsFunctionAllowed(e.value, e.second != 0)) SetOutput(e.value, e.second != 0);
            break;
        case SC_ENTRY_SPINDLE_SPEED:
            if (ctx_ && (e.value < config_.spindleMin || e.value > config_.spindleMax) && e.value != 0)
                ctx_->stopCode = STOP_BAD_SPINDLE_SPEED;
            else
                SetSpindleSpeed(e.value);
            break;
        case SC_ENTRY_DELAY:
            // Completes by its deadline: the worker never sleeps under its locks.
            if (e.deadline == 0) e.deadline = platform::now_ms() + static_cast<uint16_t>(e.value);
            if (platform::now_ms() < e.deadline) return;
            break;
        default: break;
        }
        e.done = 1;
    }
}

void CSiegCtl::ResetQueue() {
    freeSlots_ = capacity_;
    pauseRequested_ = resumeRequested_ = completionWithheld_ = endMarkerWanted_ = false;
    current_ = nullptr;
    if (queue_) queue_->Clear();
    scanIndex_ = -1;
}

// Retiring counts a completion for every entry, also for those an abort or a
// stop threw away: left over, they would let the next run's first nodes end
// before the controller ran them.
void CSiegCtl::ResetForRun() {
    std::lock_guard queue(queueLock_);
    pendingCompletions_ = 0;
    ResetQueue();
}

void CSiegCtl::ClearCompletions() {
    std::lock_guard queue(queueLock_);
    pendingCompletions_ = 0;
}

// Kept as device axes, as a jog keeps them: the stop names device axes.
void CSiegCtl::SetJoggingAxes(uint8_t axes) {
    uint8_t device = 0;
    for (int axis = 0; axis < 4; ++axis) {
        if (axes & (1u << axis)) device |= static_cast<uint8_t>(1u << axisMap_[axis]);
    }
    jogging_ = device;
}

void CSiegCtl::HandOver() {
    if (filling_ && filling_->HasBlocks()) filling_->Finalize();
    if (!active_ && filling_) {
        if (!filling_->HasBlocks()) return;
        active_ = std::move(filling_);
        int32_t next = nextBase_;
        std::optional<SCGCodeError> error;
        if (!active_->Run(next, error)) {
            active_.reset();
            SetInternalError(std::move(error));
        }
        nextBase_ = next;
        StartQueueFile(nextBase_);
    }
}

void CSiegCtl::StartQueueFile(int32_t base) {
    filling_ = std::make_unique<CSiegDownloader>(&broker_, config_.latheBlocks ? "G94" : "");
    filling_->OpenNew(base);
}

void CSiegCtl::DropQueueFiles() {
    active_.reset();
    filling_.reset();
}

void CSiegCtl::SetInternalError(std::optional<SCGCodeError> error) {
    internalError_ = std::move(error);
    alarms_ = SC_ALARM_INTERNAL;
}

bool CSiegCtl::TakeInternalError(std::string& text) {
    std::lock_guard download(downloadLock_);
    if (!internalError_) return false;
    text = "Internal error (" + std::to_string(internalError_->code) + "): " + internalError_->text;
    internalError_.reset();
    return true;
}

uint32_t CSiegCtl::TakeAlarms() { return alarms_.exchange(0); }

void CSiegCtl::RaiseAlarm(uint32_t flag) {
    if (alarms_ & flag) return;
    alarms_ |= flag;
    Abort(true);
}

void CSiegCtl::RequestPause(bool hold) {
    std::lock_guard queue(queueLock_);
    std::lock_guard state(stateLock_);
    if (state_ != SC_STREAMING && !hold) return;
    pauseRequested_ = true;
    if (hold) holdRequested_ = true;
}

void CSiegCtl::RequestResume() {
    std::lock_guard queue(queueLock_);
    std::lock_guard state(stateLock_);
    resumeRequested_ = true;
}

void CSiegCtl::EnterManualQueue() {
    std::lock_guard queue(queueLock_);
    std::lock_guard state(stateLock_);
    if (swapped_ || !manual_) return;
    std::swap(queue_, manual_);
    queue_->Clear();
    current_ = nullptr;
    scanIndex_ = -1;
    endMarkerWanted_ = false;
    swapped_ = true;
    state_ = SC_STREAMING;
    std::lock_guard input(inputLock_);
    inputs_.Set(221, true);
}

void CSiegCtl::LeaveManualQueue() {
    {
        std::lock_guard input(inputLock_);
        inputs_.Set(221, false);
    }
    std::lock_guard queue(queueLock_);
    std::lock_guard state(stateLock_);
    if (!swapped_) return;
    std::swap(queue_, manual_);
    current_ = nullptr;
    scanIndex_ = -1;
    endMarkerWanted_ = false;
    swapped_ = false;
    pendingCompletions_ = 0;
    resumeRequested_ = false;
}

void CSiegCtl::SetHold(bool on) {
    if (held_ == on) return;
    if (!on) {
        std::lock_guard input(inputLock_);
        inputs_.Set(221, false);
    }
    held_ = on;
    if (on && wrapper_) wrapper_->SetOverrides(0, true);
    if (!on) RestoreOverride();
    if (on) {
        std::lock_guard input(inputLock_);
        inputs_.Set(221, true);
    }
}

void CSiegCtl::StopMotion() {
    if (state_ == SC_HELD && (mode_ & SC_MODE_STREAMING)) return;
    std::lock_guard queue(queueLock_);
    if (wrapper_) wrapper_->JogStop(jogging_);
    RetireAll();
    if (!ctx_ || !ctx_->HasRunFlags(RUN_RUNNING)) ResetQueue();
    SetHold(false);
    const uint64_t deadline = platform::now_ms() + 2000;
    while (wrapper_ && !wrapper_->CheckMoving()) {
        if (platform::now_ms() >= deadline) {
            wrapper_->EStop();
            break;
        }
        platform::sleep_ms(10);
    }
}

void CSiegCtl::Abort(bool estop) {
    std::lock_guard queue(queueLock_);
    if (state_ == SC_HELD && (mode_ & SC_MODE_STREAMING) && estop) {
        OutputsOff(true);
        return;
    }
    if (wrapper_) {
        wrapper_->EStop();
        if (estop) {
            SetAmpsPower(false);
        } else {
            const uint64_t deadline = platform::now_ms() + 5000;
            while (!wrapper_->CheckMoving()) {
                if (platform::now_ms() >= deadline) {
                    wrapper_->EStop();
                    break;
                }
                platform::sleep_ms(10);
            }
        }
    }
    RetireAll();
    ResetQueue();
    SetHold(false);
    OutputsOff(false);
}

void CSiegCtl::SetModeFlags(uint32_t flags) {
    const uint32_t before = mode_.exchange(flags);
    const uint32_t changed = before ^ flags;
    if ((changed & SC_MODE_NO_OVERRIDES) && !(flags & SC_MODE_NO_OVERRIDES)) SendCombinedOverride();
    if (changed & SC_MODE_SPINDLE_LOCKED) SetSpindleOverride(spindleOverride_.load());
    if (changed & SC_MODE_STREAMING) {
        if (flags & SC_MODE_STREAMING)
            BeginStreaming();
        else
            EndStreaming();
    }
}

void CSiegCtl::SetModeBit(uint32_t bit, bool on) { SetModeFlags(on ? (mode_ | bit) : (mode_ & ~bit)); }

void CSiegCtl::BeginStreaming() {
    std::lock_guard queue(queueLock_);
    {
        std::lock_guard state(stateLock_);
        state_ = SC_STREAMING;
        stepPausePending_ = holdRequested_ = false;
    }
    std::lock_guard download(downloadLock_);
    DropQueueFiles();
    nextBase_ = 1;
    StartQueueFile(1);
    internalError_.reset();
    SendCombinedOverride();
}

void CSiegCtl::EndStreaming() {
    if (state_ == SC_HELD) {
        state_ = SC_STREAMING;
        StopMotion();
    }
    std::lock_guard queue(queueLock_);
    if (swapped_) LeaveManualQueue();
    RetireAll();
    ResetQueue();
    state_ = SC_STREAMING;
    stepPausePending_ = holdRequested_ = false;
    SetHold(false);
    {
        std::lock_guard download(downloadLock_);
        DropQueueFiles();
    }
    if (wrapper_) wrapper_->EStop();
}

}  // namespace networked
