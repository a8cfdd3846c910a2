/*
 * Carries messages from the run to the thread that pumps them, and keeps the latest texts for
 * later reading. Send either handles a message in place or parks it in the queue and blocks. Post
 * always queues and returns at once. PumpMessages empties the queue, passes each item to Handle
 * and wakes the blocked senders. One mutex guards the queue, the answers and the recorded texts,
 * and it is free whenever Handle runs.
 */
#include "control/kernel/run/headless_run_host.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "control/kernel/run/chain.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/emulation_screen.h"
#include "control/kernel/run/run_control.h"
#include "control/kernel/run/run_thread.h"

namespace {

// Enough to see what a run showed last; a long run does not grow it.
constexpr std::size_t kKeptRecords = 64;
constexpr auto kIdleWait = std::chrono::milliseconds(5);

// Messages that must be handled on the user-interface thread.
bool needs_ui_thread(uint32_t message) { return message == UWM_RUN_FINISHED || message == UWM_RUN_CHAIN; }

const char* text_of(intptr_t lParam) { return lParam ? reinterpret_cast<const char*>(lParam) : ""; }

}  // namespace

// Only posted items are deleted here, as a sent one lies on its sender's stack. Setting closing_
// under the mutex releases senders still waiting, which then return 0 unless an answer was already
// stored.
HeadlessRunHost::~HeadlessRunHost() {
    {
        std::lock_guard guard(mutex_);
        closing_ = true;
        for (Queued* item : queue_)
            if (item->posted) delete item;
        queue_.clear();
        handled_.notify_all();
    }
    // A sender woken by the last answer may still be on its way out.
    while (senders_.load() > 0) std::this_thread::yield();
}

intptr_t HeadlessRunHost::Send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Blocking is right only on the run thread: the pumping thread would wait here for an answer
    // that it must give itself.
    if (!needs_ui_thread(message) || !run_thread_is_current()) return Handle(message, wParam, lParam);
    ++senders_;
    intptr_t result = 0;
    {
        Queued item{message, wParam, lParam};
        std::unique_lock lock(mutex_);
        queue_.push_back(&item);
        arrived_.notify_all();
        // All senders share handled_, so each wakes on any answer and checks its own item.
        handled_.wait(lock, [&] { return item.done || closing_; });
        result = item.result;
    }
    --senders_;
    return result;
}

// Only the numbers are copied: what lParam points to must stay valid until PumpMessages gets to
// it.
bool HeadlessRunHost::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Nothing the kernel posts needs an answer; the item lives until handled.
    auto* item = new Queued{message, wParam, lParam, true};
    std::lock_guard guard(mutex_);
    queue_.push_back(item);
    arrived_.notify_all();
    return true;
}

void HeadlessRunHost::IdleProcessing() {
    if (ControlContext* ctx = CRunThread::Instance().Context()) {
        ctl_update_positions(ctx);
        ctl_publish_positions_if_changed(ctx);
    }
    std::unique_lock lock(mutex_);
    // The condition is tested before sleeping, so a message queued during the position reading
    // above ends the wait at once.
    arrived_.wait_for(lock, kIdleWait, [this] { return !queue_.empty() || closing_; });
}

RunHost::Pumped HeadlessRunHost::PumpMessages() {
    std::vector<Queued*> waiting;
    {
        std::lock_guard guard(mutex_);
        if (queue_.empty()) return Pumped::Nothing;
        // Taking the whole batch frees the mutex for Handle, whose Record locks it again. Messages
        // arriving meanwhile wait for the next call.
        waiting.swap(queue_);
    }
    for (Queued* item : waiting) {
        const intptr_t result = Handle(item->message, item->wParam, item->lParam);
        if (item->posted) {
            delete item;
            continue;
        }
        std::lock_guard guard(mutex_);
        item->result = result;
        // Set after the result and under the lock; once the lock is released the sender may return
        // and the item is gone.
        item->done = true;
        handled_.notify_all();
    }
    return Pumped::Handled;
}

intptr_t HeadlessRunHost::Handle(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case UWM_RUN_STATUS: {
        const std::string text = text_of(lParam);
        if (emulation_screen().IsOpen()) emulation_screen().ShowStatusText(static_cast<int>(wParam), text);
        Record(statuses_, text);
        // Called without the mutex, so the callback may itself read Statuses().
        if (onStatus) onStatus(static_cast<int>(wParam), text);
        return 0;
    }
    case UWM_RUN_PAUSE: {
        const std::string text = text_of(lParam);
        Record(pauses_, text);
        if (onPause) onPause(text);
        return 0;
    }
    case UWM_RUN_FINISHED:
        emulation_screen().RunFinished();
        run_finished(reinterpret_cast<ControlContext*>(lParam));
        return 0;
    case UWM_RUN_QUERY: return RUN_QUERY_ANSWER;
    case UWM_RUN_CHAIN: {
        const ControlContext* running = CRunThread::Instance().Context();
        chain_handle_request(reinterpret_cast<ChainHandOver*>(lParam), running && running->HasRunFlags(RUN_RUNNING));
        return 0;
    }
    default: return 0;
    }
}

void HeadlessRunHost::ShowProgramMessage(const std::string& text) { Record(messages_, text); }

// The caller must not hold the mutex. With 64 texts kept, a 65th drops the first.
void HeadlessRunHost::Record(std::vector<std::string>& list, const std::string& text) {
    std::lock_guard guard(mutex_);
    if (list.size() >= kKeptRecords) list.erase(list.begin());
    list.push_back(text);
}

std::vector<std::string> HeadlessRunHost::Statuses() const {
    std::lock_guard guard(mutex_);
    return statuses_;
}

std::vector<std::string> HeadlessRunHost::Pauses() const {
    std::lock_guard guard(mutex_);
    return pauses_;
}

std::vector<std::string> HeadlessRunHost::ProgramMessages() const {
    std::lock_guard guard(mutex_);
    return messages_;
}

void HeadlessRunHost::ClearRecords() {
    std::lock_guard guard(mutex_);
    statuses_.clear();
    pauses_.clear();
    messages_.clear();
}

namespace {

std::atomic<RunHost*>& installed_host() {
    static std::atomic<RunHost*> host{nullptr};
    return host;
}

}  // namespace

RunHost& run_host() {
    static HeadlessRunHost headless;
    RunHost* host = installed_host().load();
    return host ? *host : headless;
}

// The host is not owned and must outlive its use; null brings back the headless one.
void run_set_host(RunHost* host) { installed_host() = host; }
