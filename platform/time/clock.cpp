#include "platform/time/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {

class SteadyClock : public Clock {
public:
    uint64_t now_ms() override {
        using namespace std::chrono;
        return static_cast<uint64_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }

    void sleep_ms(uint32_t ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

    void wait_until(std::unique_lock<std::mutex>& lock, WaitWake& wake,
                    uint64_t deadline_ms) override {
        const uint64_t now = now_ms();
        if (now < deadline_ms) wake.wait_for_ms(lock, deadline_ms - now);
    }
};

SteadyClock steady_clock_instance;
std::atomic<Clock*> current_clock{&steady_clock_instance};

}  // namespace

Clock& clock() { return *current_clock.load(std::memory_order_acquire); }

void set_clock(Clock* replacement) {
    current_clock.store(replacement ? replacement : &steady_clock_instance,
                        std::memory_order_release);
}

ManualClock::ManualClock(uint64_t start_ms, bool auto_advance)
    : now_(start_ms), auto_advance_(auto_advance) {}

uint64_t ManualClock::now_ms() {
    std::lock_guard guard(mutex_);
    return now_;
}

void ManualClock::advance(uint64_t ms) {
    std::lock_guard guard(mutex_);
    now_ += ms;
}

void ManualClock::set_auto_advance(bool on) {
    std::lock_guard guard(mutex_);
    auto_advance_ = on;
}

void ManualClock::drive_from_this_thread() {
    std::lock_guard guard(mutex_);
    driver_ = std::this_thread::get_id();
}

void ManualClock::drive_from_any_thread() {
    std::lock_guard guard(mutex_);
    driver_ = std::thread::id();
}

bool ManualClock::advances_here() const {
    return auto_advance_ && (driver_ == std::thread::id() || driver_ == std::this_thread::get_id());
}

void ManualClock::sleep_ms(uint32_t ms) {
    uint64_t deadline;
    {
        std::lock_guard guard(mutex_);
        deadline = now_ + ms;
        if (advances_here()) {
            now_ = deadline;
            return;
        }
    }
    // Someone else drives the time: look again now and then, and move it
    // ourselves once that is ours to do again.
    for (;;) {
        {
            std::lock_guard guard(mutex_);
            if (now_ >= deadline) return;
            if (advances_here()) {
                now_ = deadline;
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void ManualClock::wait_until(std::unique_lock<std::mutex>& lock, WaitWake& wake,
                             uint64_t deadline_ms) {
    bool jump;
    {
        std::lock_guard guard(mutex_);
        jump = advances_here();
        if (jump) now_ = std::max(now_, deadline_ms);
    }
    // Without auto-advance, nap briefly in real time so that a set() from
    // another thread or an advance() of the clock is seen soon.
    if (!jump) wake.wait_for_ms(lock, 1);
}

ScopedClock::ScopedClock(Clock& replacement) : previous_(&clock()) {
    set_clock(&replacement);
}

ScopedClock::~ScopedClock() { set_clock(previous_); }

}  // namespace platform
