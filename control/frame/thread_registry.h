#pragma once
// The worker threads the program must see end before it exits.
//
// A thread that waits for the application-exit event gets a handle when it
// is created, registers it with the application, and marks it ended when its
// body returns (ThreadEndGuard). At exit the application sets the exit event
// and waits a bounded time for every registered thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sync/event.h"

class ThreadEndSignal {
public:
    void MarkEnded() { ended_.set(); }
    bool Ended() const { return ended_.is_set(); }
    // True when the thread ended within `timeout_ms` (platform clock).
    bool WaitEnded(uint32_t timeout_ms) { return ended_.wait(timeout_ms); }

private:
    platform::Event ended_{true, false};
};

using ThreadHandle = std::shared_ptr<ThreadEndSignal>;

inline ThreadHandle make_thread_handle() { return std::make_shared<ThreadEndSignal>(); }

// Marks the handle ended when the thread's body is left, however it is left.
class ThreadEndGuard {
public:
    explicit ThreadEndGuard(ThreadHandle handle) : handle_(std::move(handle)) {}
    ~ThreadEndGuard() {
        if (handle_) handle_->MarkEnded();
    }
    ThreadEndGuard(const ThreadEndGuard&) = delete;
    ThreadEndGuard& operator=(const ThreadEndGuard&) = delete;

private:
    ThreadHandle handle_;
};

class ThreadRegistry {
public:
    static constexpr int kMaxThreads = 15;

    // 1 when taken; 0 when kMaxThreads are held already (or no handle).
    int Register(ThreadHandle handle);
    int Count() const;
    // Waits until every registered thread has ended or `timeout_ms` have
    // passed, then forgets them all. Returns how many had not ended.
    int WaitAll(uint32_t timeout_ms);

private:
    mutable std::mutex mutex_;
    std::vector<ThreadHandle> handles_;
};
