#pragma once
// Millisecond time for the whole program, through one replaceable clock.
//
// Everything that waits or measures time (tick counts, sleeps, timed waits on
// events) asks `clock()`, so a test can install a ManualClock and let a
// 600-second wait pass in microseconds.

#include <cstdint>
#include <mutex>
#include <thread>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since an arbitrary start; never goes backwards.
    virtual uint64_t now_ms() = 0;
    virtual void sleep_ms(uint32_t ms) = 0;

    // Called by a timed wait whose condition is not met yet. Returns once the
    // deadline has passed or it is worth checking the condition again; the
    // caller holds `lock` and the waiters of `lock` are woken through `wake`.
    // The real clock waits on the condition variable; a manual clock may move
    // its time forward instead.
    virtual void wait_until(std::unique_lock<std::mutex>& lock, class WaitWake& wake, uint64_t deadline_ms) = 0;
};

// What a timed wait blocks on: the condition variable of its lock's owner.
class WaitWake {
public:
    virtual ~WaitWake() = default;
    virtual void wait(std::unique_lock<std::mutex>& lock) = 0;
    virtual void wait_for_ms(std::unique_lock<std::mutex>& lock, uint64_t ms) = 0;
};

// The installed clock, to compare against. Call time through the functions
// below: they keep a replaced clock alive until the calls already in it
// have returned, which a call through this reference does not.
Clock& clock();
// Installs a clock for the whole process; nullptr restores the real one.
// Returns once no thread is inside a call to the clock it replaced (or after
// a second, should one be stuck there), so that clock may be destroyed.
void set_clock(Clock* replacement);

uint64_t now_ms();
void sleep_ms(uint32_t ms);
// Sleeps until the installed clock reads `deadline_ms` (returns at once when
// it already does). On the real clock that is one sleep to an absolute
// deadline on the system's monotonic clock, so a periodic waker neither
// drifts with the overshoot of short sleeps nor wakes a timer tick late;
// another clock is slept through its own sleep_ms.
void sleep_until_ms(uint64_t deadline_ms);
// A timed wait's step through the installed clock (see Clock::wait_until).
void wait_until(std::unique_lock<std::mutex>& lock, WaitWake& wake, uint64_t deadline_ms);

// Milliseconds as a 32-bit count that wraps after 49.7 days, as the
// controller code and stored timings expect.
inline uint32_t tick_count() { return static_cast<uint32_t>(now_ms()); }

// For 32-bit tick counts that wrap: true when `a` is at or after `b`. A
// smaller count half the range or more below the other has wrapped past it.
inline bool tick_not_before(uint32_t a, uint32_t b) {
    return a >= b ? static_cast<uint32_t>(a - b) <= 0x7FFFFFFEu : static_cast<uint32_t>(b - a) >= 0x80000000u;
}

// A clock that only moves when told to. In auto-advance mode (the default),
// sleeping and timed waits that are not satisfied move time forward at once;
// otherwise they block until another thread calls advance() far enough.
class ManualClock : public Clock {
public:
    explicit ManualClock(uint64_t start_ms = 0, bool auto_advance = true);

    uint64_t now_ms() override;
    void sleep_ms(uint32_t ms) override;
    void wait_until(std::unique_lock<std::mutex>& lock, WaitWake& wake, uint64_t deadline_ms) override;

    void advance(uint64_t ms);
    void set_auto_advance(bool on);
    // From now on only this thread's sleeps and waits move time forward in
    // auto-advance mode; the others wait until it has moved far enough. A
    // background thread that sleeps in a loop (a scan thread) would otherwise
    // race the time ahead of the thread under test. `drive_from_any_thread`
    // ends it.
    void drive_from_this_thread();
    void drive_from_any_thread();

private:
    bool advances_here() const;  // with mutex_ held

    std::mutex mutex_;
    uint64_t now_;
    bool auto_advance_;
    std::thread::id driver_;
};

// Installs a clock for the lifetime of a scope (a test) and restores the
// previous one afterwards.
class ScopedClock {
public:
    explicit ScopedClock(Clock& replacement);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

}  // namespace platform
