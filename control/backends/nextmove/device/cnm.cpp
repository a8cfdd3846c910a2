// The device object's life, its modes and overrides, and its polling thread.
#include "control/backends/nextmove/device/cnm.h"

#include "control/backends/nextmove/device/nm_host_access.h"
#include "control/kernel/core/control_context.h"
#include "platform/sync/app_exit.h"
#include "platform/sync/thread.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {
constexpr uint32_t kPollPeriodMs = 20;
}

CNM::CNM(ControlContext* context) : context_(context) {
    spindle_ = nm_create_spindle(*this);
    if (spindle_) spindle_->owner = this;
    hostAccess_ = std::make_unique<NMHostAccess>(*this);
    mainQueue_.Clear();
    shell::set_nextmove_host_access(hostAccess_.get());
}

CNM::~CNM() {
    // Withdraws the shell's pointer only if it is still this device's, so another device's stays
    // in place.
    if (shell::nextmove_host_access() == hostAccess_.get()) shell::set_nextmove_host_access(nullptr);
    stopThread_.set();
    // The thread must be gone before anything below is freed, as a running PollCycle works on the
    // queues.
    if (pollThread_.joinable()) pollThread_.join();
    spindle_.reset();
    inputTimers_.clear();
    ring_free(mainQueue_);
    ring_free(spareQueue_);
}

bool CNM::StartPollThread() {
    if (pollThread_.joinable()) return true;
    threadRunning_ = true;
    pollThread_ = platform::start_thread([this] { PollThreadBody(); }, platform::ThreadPriority::Highest);
    return pollThread_.joinable();
}

// Runs a cycle every 20 ms until "MivoAppExit" is set (or the device goes).
void CNM::PollThreadBody() {
    platform::Event& exit = platform::app_exit_event();
    while (!exit.is_set() && !stopThread_.is_set()) {
        PollCycle();
        // Either event ends the wait early; otherwise the 20 ms are a pause after each cycle, on
        // top of the time it took.
        platform::wait_any({&exit, &stopThread_}, kPollPeriodMs);
    }
    threadRunning_ = false;
}

void CNM::PollCycle() {
    // Card before queue; ClearPause goes on from queue to pause. Code that takes several of these
    // locks must keep this order or it can deadlock with the polling thread.
    std::lock_guard card(cardLock_);
    std::lock_guard queue(queueLock_);
    PollInputs();
    ServicePauseRequest();
    CheckMoveBuffer();
    if (faults_.load() == 0) SendPending();
    RetireCompleted();
    ProcessEntries();
    RetireCompleted();
    UpdatePauseBoundary();
    ServiceResume();
    // A latched fault stops all sending until the queue is reset.
    if (faults_.load() == 0 && pauseRequested_ == 0 && pauseStatus_ == 0) {
        if (goPending_) {
            CheckResultIfError(wrapper_.Go(CardAxis(0)));
            // Cleared whatever Go returned, so a failed Go is not repeated every cycle.
            goPending_ = 0;
        }
        SendPending();
    }
    ++cycles_;
}

void CNM::GetConfig(NMConfig& out) const {
    std::lock_guard card(cardLock_);
    out = config_;
}

void CNM::SetConfig(const NMConfig& in) {
    // PollCycle holds this lock for its whole cycle, so it never sees a half-copied configuration.
    std::lock_guard card(cardLock_);
    config_ = in;
}

void CNM::SetModeFlag(uint32_t mask, bool on) {
    const uint32_t flags = mode_.load();
    SetModeFlags(on ? flags | mask : flags & ~mask);
}

void CNM::SetModeFlags(uint32_t flags) {
    // Side effects follow only from bits that change, so setting a flag that is already set does
    // nothing.
    const uint32_t changed = flags ^ mode_.load();
    if (changed & NM_MODE_NO_FEED_OVERRIDE) {
        mode_ = (mode_.load() & ~NM_MODE_NO_FEED_OVERRIDE) | (flags & NM_MODE_NO_FEED_OVERRIDE);
        std::lock_guard card(cardLock_);
        // With jog 0.5 and feed override 1.2 the card gets 60 percent; the flag pins it at 100.
        const double percent = (flags & NM_MODE_NO_FEED_OVERRIDE) ? 100.0 : jogFactor_ * froFactor_ * 100.0;
        CheckResultIfError(wrapper_.SetFeedOverride(CardAxis(0), percent));
        CheckResultIfError(wrapper_.SetFeedOverride(CardAxis(1), percent));
    }
    if (changed & NM_MODE_NO_SPINDLE_OVERRIDE) {
        mode_ = (mode_.load() & ~NM_MODE_NO_SPINDLE_OVERRIDE) | (flags & NM_MODE_NO_SPINDLE_OVERRIDE);
        SetSpindleOverride(ssoFactor_);
    }
    mode_ = flags;
    // Comes after the full word is stored, so ClearPause and EndRun already run under the new
    // mode.
    if (changed & NM_MODE_RUN) {
        if (flags & NM_MODE_RUN)
            ClearPause();
        else
            EndRun();
    }
}

void CNM::SetFeedOverride(double factor) {
    // Kept even while the flag blocks it; SetModeFlags sends it once the flag is cleared.
    froFactor_ = factor;
    if (mode_.load() & NM_MODE_NO_FEED_OVERRIDE) return;
    std::lock_guard card(cardLock_);
    const double percent = jogFactor_ * froFactor_ * 100.0;
    CheckResultIfError(wrapper_.SetFeedOverride(CardAxis(0), percent));
    CheckResultIfError(wrapper_.SetFeedOverride(CardAxis(1), percent));
}

void CNM::SetJogFactor(double factor) {
    jogFactor_ = factor;
    SetFeedOverride(froFactor_);
}

void CNM::ClearPause() {
    // Waits for a running PollCycle to finish, so all pause states drop together between two
    // cycles.
    std::lock_guard queue(queueLock_);
    std::lock_guard pause(pauseLock_);
    pauseStatus_ = pauseRequested_ = snglStepPauseReq_ = feedHoldRequested_ = 0;
    resumeFromPOrF_ = pausedWithCommand_ = 0;
}

void CNM::AddDetailInfo(const char* text) {
    std::lock_guard guard(detailLock_);
    // The break comes first, so the collected text starts with one; null adds a bare line break.
    detail_ += "\r\n";
    detail_ += text ? text : "";
}

std::string CNM::DetailText() const {
    std::lock_guard guard(detailLock_);
    return detail_;
}

void CNM::SetADC(int channel, int value) {
    if (channel < 0 || channel >= 8) return;
    std::lock_guard image(inputLock_);
    analog_[channel] = static_cast<uint16_t>(value);
}

// Computed from numAxes_ each time, so repeated calls do not add up.
void CNM::SetSpindleAxisPolled(bool polled) { motionAxes_ = numAxes_ + (polled ? 1 : 0); }

void CNM::SetStatusBit(int bit, bool on) {
    std::lock_guard image(inputLock_);
    status_.Set(bit, on);
}

int CNM::LogicalAxis(int card_axis) const {
    for (int i = 0; i < kCardAxes; ++i) {
        // The first match wins; a card axis that is not in the map keeps its own number.
        if (axisMap_[i] == card_axis) return i;
    }
    return card_axis;
}

}  // namespace nextmove
