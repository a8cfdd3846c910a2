/*
 * Samples one input word on a worker thread and turns its bit changes into actions in a ring.
 * ThreadBody waits for the enable event, runs PollInputs and pauses; PollInputs compares the word
 * with the previous one and queues what changed through PushAction. The ring is guarded by
 * queueLock_, whereas the previous word, the held key and the repeat time have no lock and belong
 * to whoever polls. The busy_ flag and the enable event together let a disable wait out a poll.
 */
#include "control/panels/jog/jog_monitor.h"

#include <bit>
#include "control/kernel/machine/ctl_functions.h"

#include "platform/log/logger.h"
#include "platform/sync/app_exit.h"
#include "platform/sync/thread.h"
#include "platform/time/clock.h"

namespace {

// Function keys in the order they are looked at: speed and step up, down,
// then the direct choices.
constexpr int kFunctionKeyOrder[] = {16, 17, 25, 26, 18, 19, 20, 21, 22, 23, 24};
constexpr int kInputWord = 2;  // inputs 64..95

}  // namespace

CJogMonitor::CJogMonitor() {
    thread_ = platform::start_thread([this] { ThreadBody(); }, platform::ThreadPriority::Normal);
}

CJogMonitor::~CJogMonitor() {
    stop_.set();
    // The join comes before the members are destroyed, since the thread uses the events, the queue
    // and the word source until it returns.
    if (thread_.joinable()) thread_.join();
}

void CJogMonitor::ThreadBody() {
    for (;;) {
        const int which = platform::wait_any({&platform::app_exit_event(), &stop_, &enable_}, platform::kInfinite);
        if (which == 0 || which == 1) return;
        if (which != 2) continue;
        busy_ = 1;
        // A disable that came between the wake-up and here must not see a
        // poll queue anything after it returned.
        if (enable_.is_set()) PollInputs();
        busy_ = 0;
        // The pause between polls ends at once for a stop or the exit: a
        // plain sleep held the destructor's join until it ran out, for ever
        // on a clock that nobody moved any more.
        const int woke = platform::wait_any({&platform::app_exit_event(), &stop_}, kPollMs);
        if (woke == 0 || woke == 1) return;
    }
}

int CJogMonitor::SetEnabled(ControlContext* ctx, int enable) {
    ctx_ = ctx;
    if ((enable != 0) == (enabled_.load() != 0)) return 0;
    if (enable) {
        enable_.set();
    } else {
        // Reset before the wait: a thread that raises busy_ after this finds the event cleared and
        // skips its poll, and one already polling holds the loop until it is done.
        enable_.reset();
        while (busy_.load()) std::this_thread::yield();
    }
    enabled_ = enable ? 1 : 0;
    return 1;
}

bool CJogMonitor::PushAction(int action, int code) {
    std::lock_guard guard(queueLock_);
    const std::size_t size = ring_.size();
    // Adding size keeps the unsigned difference from wrapping: head 30 and tail 2 in 32 slots give
    // (2 + 32 - 30) % 32 = 4 waiting.
    const std::size_t count = (tail_ + size - head_) % size;
    if (count >= static_cast<std::size_t>(kQueueBound)) {
        // Logged once per overflow; the next pop that removes an action clears the flag.
        if (!boundLogged_)
            platform::log_message(platform::LOG_ERROR,
                                  "The jog action queue is full: jog keys are refused "
                                  "until the jog panel takes the waiting ones.");
        boundLogged_ = true;
        return false;
    }
    if ((tail_ + 1) % size == head_) {
        // Full: grow by a few entries, the waiting actions oldest first.
        std::vector<JogAction> grown(size + kGrowBy);
        for (std::size_t i = 0; i < count; ++i) grown[i] = ring_[(head_ + i) % size];
        ring_.swap(grown);
        head_ = 0;
        tail_ = count;
    }
    ring_[tail_] = {action, code};
    tail_ = (tail_ + 1) % ring_.size();
    return true;
}

int CJogMonitor::PopAction(int* code) {
    std::lock_guard guard(queueLock_);
    if (head_ == tail_) return 0;
    const JogAction a = ring_[head_];
    head_ = (head_ + 1) % ring_.size();
    boundLogged_ = false;
    if (code) *code = a.code;
    return a.action;
}

int CJogMonitor::PeekAction(int* code) {
    std::lock_guard guard(queueLock_);
    if (head_ == tail_) return 0;
    if (code) *code = ring_[head_].code;
    return ring_[head_].action;
}

int CJogMonitor::QueuedCount() {
    std::lock_guard guard(queueLock_);
    return static_cast<int>((tail_ + ring_.size() - head_) % ring_.size());
}

int CJogMonitor::IsJogKeyActive() {
    // A waiting action counts as active even with no key down, so a press still in the queue is
    // not taken for a released key.
    if (QueuedCount() > 0) return 1;
    return (ReadWord() & kJogKeyMask) != 0 ? 1 : 0;
}

uint32_t CJogMonitor::ReadWord() {
    if (wordSource_) return wordSource_();
    return ctl_input_word(ctx_.load(), kInputWord);
}

void CJogMonitor::PollInputs() {
    const uint32_t word = ReadWord();
    const uint64_t now = platform::now_ms();
    uint32_t changed = word ^ previous_;
    if (changed == 0) {
        // The comparison is strict: with a poll every 10 ms, a press at 0 ms repeats at 160 ms and
        // then at 320 ms.
        if (held_ >= 0 && now > nextRepeat_) {
            PushAction(JOG_REPEAT, held_);
            nextRepeat_ = now + kRepeatMs;
        }
        return;
    }
    if (changed & kJogKeyMask) {
        // A change in any jog key releases the held one and presses the lowest bit still down, so
        // at most one is held. Key 9 added to a held 5 gives release 5, press 5.
        if (held_ >= 0) {
            PushAction(JOG_RELEASE, held_);
            held_ = -1;
        }
        if (const uint32_t down = word & kJogKeyMask) {
            held_ = std::countr_zero(down);
            PushAction(JOG_PRESS, held_);
            nextRepeat_ = now + kRepeatMs;
        }
        changed &= ~kJogKeyMask;
    }
    PollFunctionKeys(word, changed);
    previous_ = word;
}

void CJogMonitor::PollFunctionKeys(uint32_t word, uint32_t changed) {
    // Bits 27 to 31 are not in the order list and queue nothing.
    for (int code : kFunctionKeyOrder) {
        if (changed == 0) return;
        const uint32_t bit = 1u << code;
        if (!(changed & bit)) continue;
        PushAction((word & bit) ? JOG_PRESS : JOG_RELEASE, code);
        changed &= ~bit;
    }
}

CJogMonitor& jog_monitor() {
    static CJogMonitor monitor;
    return monitor;
}
