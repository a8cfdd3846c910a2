#include "platform/time/clock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <ctime>
#include <thread>

namespace platform {
namespace {

class SteadyClock : public Clock {
public:
    uint64_t now_ms() override {
        using namespace std::chrono;
        return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }

    void sleep_ms(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    void wait_until(std::unique_lock<std::mutex>& lock, WaitWake& wake, uint64_t deadline_ms) override {
        const uint64_t now = now_ms();
        if (now < deadline_ms) wake.wait_for_ms(lock, deadline_ms - now);
    }
};

SteadyClock steady_clock_instance;
std::atomic<Clock*> current_clock{&steady_clock_instance};

// A test clock lives on a test's stack while the threads of a simulated
// device keep asking the time, so a thread may have reached the clock just
// as the test replaces and destroys it. Calls into any clock but the real
// one (which is never destroyed) count themselves in one of two slots; a
// replacement moves new calls to the other slot and waits until the old one
// is empty.
std::atomic<uint64_t> generation{0};
std::atomic<int> calls_in_generation[2];
std::mutex replacing;

class ClockCall {
public:
    ClockCall() {
        for (;;) {
            const uint64_t seen = generation.load();
            slot_ = &calls_in_generation[seen & 1];
            slot_->fetch_add(1);
            // A replacement that began meanwhile may not wait for this slot.
            if (generation.load() == seen) break;
            slot_->fetch_sub(1);
        }
        clock_ = current_clock.load();
    }
    ~ClockCall() { slot_->fetch_sub(1); }
    ClockCall(const ClockCall&) = delete;
    ClockCall& operator=(const ClockCall&) = delete;
    Clock& clock() { return *clock_; }

private:
    std::atomic<int>* slot_;
    Clock* clock_;
};

template <class Call>
auto call_clock(Call call) {
    Clock* installed = current_clock.load();
    if (installed == &steady_clock_instance) return call(*installed);
    ClockCall guarded;
    return call(guarded.clock());
}

void wait_for_calls_into_the_replaced_clock() {
    const uint64_t old = generation.fetch_add(1);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (calls_in_generation[old & 1].load() != 0 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}

}  // namespace

Clock& clock() { return *current_clock.load(std::memory_order_acquire); }

void set_clock(Clock* replacement) {
    std::lock_guard guard(replacing);
    current_clock.store(replacement ? replacement : &steady_clock_instance);
    wait_for_calls_into_the_replaced_clock();
}

uint64_t now_ms() {
    return call_clock([](Clock& c) { return c.now_ms(); });
}

void sleep_ms(uint32_t ms) {
    call_clock([ms](Clock& c) { c.sleep_ms(ms); });
}

void wait_until(std::unique_lock<std::mutex>& lock, WaitWake& wake, uint64_t deadline_ms) {
    call_clock([&](Clock& c) { c.wait_until(lock, wake, deadline_ms); });
}

namespace {

// The deadline of the steady clock as a time of CLOCK_MONOTONIC, found from
// both clocks' now rather than assuming they share their epoch.
void sleep_until_steady(uint64_t deadline_ms) {
    using namespace std::chrono;
    const auto deadline = steady_clock::time_point(milliseconds(deadline_ms));
    timespec mono{};
    clock_gettime(CLOCK_MONOTONIC, &mono);
    const auto ahead = duration_cast<nanoseconds>(deadline - steady_clock::now()).count();
    if (ahead <= 0) return;
    const long long at_ns = static_cast<long long>(mono.tv_sec) * 1000000000LL + mono.tv_nsec + ahead;
    timespec at{};
    at.tv_sec = static_cast<time_t>(at_ns / 1000000000LL);
    at.tv_nsec = static_cast<long>(at_ns % 1000000000LL);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {}
}

}  // namespace

void sleep_until_ms(uint64_t deadline_ms) {
    call_clock([deadline_ms](Clock& c) {
        if (&c == &steady_clock_instance) {
            sleep_until_steady(deadline_ms);
            return;
        }
        for (uint64_t now = c.now_ms(); now < deadline_ms; now = c.now_ms())
            c.sleep_ms(static_cast<uint32_t>(std::min<uint64_t>(deadline_ms - now, UINT32_MAX)));
    });
}

ManualClock::ManualClock(uint64_t start_ms, bool auto_advance) : now_(start_ms), auto_advance_(auto_advance) {}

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
    // ourselves once that is ours to do again. Once this clock has been
    // replaced nobody drives it any more, and the sleep ends.
    const bool installed = &clock() == this;
    for (;;) {
        if (installed && &clock() != this) return;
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

void ManualClock::wait_until(std::unique_lock<std::mutex>& lock, WaitWake& wake, uint64_t deadline_ms) {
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

ScopedClock::ScopedClock(Clock& replacement) : previous_(&clock()) { set_clock(&replacement); }

ScopedClock::~ScopedClock() { set_clock(previous_); }

}  // namespace platform
