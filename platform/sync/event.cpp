#include "platform/sync/event.h"

#include <condition_variable>
#include <mutex>

#include "platform/time/clock.h"

namespace platform {
namespace {

// All events share one lock and one condition variable. Events are set a
// few times a second at most, so waking every waiter costs nothing that
// matters, and it makes waiting for any of several events simple and exact.
struct EventHub : WaitWake {
    std::mutex mutex;
    std::condition_variable changed;

    void wait(std::unique_lock<std::mutex>& lock) override { changed.wait(lock); }
    void wait_for_ms(std::unique_lock<std::mutex>& lock, uint64_t ms) override {
        changed.wait_for(lock, std::chrono::milliseconds(ms));
    }
};

// Never destroyed: a thread that outlives main (a detached reader ending its
// last wait) may still set an event while the program's statics are torn down.
EventHub& hub() {
    static EventHub* const instance = new EventHub;
    return *instance;
}

}  // namespace

Event::Event(bool manual_reset, bool initially_set) : manual_reset_(manual_reset), signalled_(initially_set) {}

void Event::set() {
    auto& h = hub();
    {
        std::lock_guard guard(h.mutex);
        signalled_.store(true);
    }
    h.changed.notify_all();
}

void Event::reset() {
    std::lock_guard guard(hub().mutex);
    signalled_.store(false);
}

bool Event::try_take() {
    if (!signalled_.load()) return false;
    if (!manual_reset_) signalled_.store(false);
    return true;
}

bool Event::wait(uint32_t timeout_ms) {
    Event* self = this;
    return wait_any(std::span<Event* const>(&self, 1), timeout_ms) == 0;
}

int wait_any(std::span<Event* const> events, uint32_t timeout_ms) {
    auto& h = hub();
    const bool forever = timeout_ms == kInfinite;
    const uint64_t deadline = forever ? 0 : now_ms() + timeout_ms;
    std::unique_lock lock(h.mutex);
    for (;;) {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i]->try_take()) return static_cast<int>(i);
        if (forever) {
            h.wait(lock);
            continue;
        }
        if (now_ms() >= deadline) return kWaitTimeout;
        wait_until(lock, h, deadline);
    }
}

}  // namespace platform
