/*
 * Holds a limited, mutex-guarded list of thread handles and waits for them all against one shared
 * deadline.
 */
#include "control/frame/thread_registry.h"

#include "platform/time/clock.h"

int ThreadRegistry::Register(ThreadHandle handle) {
    std::lock_guard guard(mutex_);
    if (!handle || static_cast<int>(handles_.size()) >= kMaxThreads) return 0;
    handles_.push_back(std::move(handle));
    return 1;
}

int ThreadRegistry::Count() const {
    std::lock_guard guard(mutex_);
    return static_cast<int>(handles_.size());
}

int ThreadRegistry::WaitAll(uint32_t timeout_ms) {
    std::vector<ThreadHandle> handles;
    {
        std::lock_guard guard(mutex_);
        // Swapped out so that the lock is not held during the waits; the registry is empty from
        // here on.
        handles.swap(handles_);
    }
    const uint64_t deadline = platform::now_ms() + timeout_ms;
    int running = 0;
    for (const ThreadHandle& handle : handles) {
        const uint64_t now = platform::now_ms();
        // With 1000 ms allowed and 700 used, the next handle gets 300.
        const uint32_t left = now < deadline ? static_cast<uint32_t>(deadline - now) : 0;
        if (!handle->WaitEnded(left)) ++running;
    }
    return running;
}
