#pragma once
// Real time running faster by a factor. A simulated machine and the program
// that drives it both read it (each process its own, at the same factor), so
// a long run on simulated hardware passes in a fraction of its real time
// while every duration the two agree on keeps its meaning.

#include <chrono>
#include <thread>

#include "platform/time/clock.h"

namespace platform {

class ScaledClock : public Clock {
public:
    // Time goes on from `start_ms` (by default the installed clock's now),
    // so that installing it never sends the time backwards.
    explicit ScaledClock(double factor, uint64_t start_ms = platform::now_ms())
        : factor_(factor), startMs_(start_ms), start_(std::chrono::steady_clock::now()) {}

    uint64_t now_ms() override {
        const auto real = std::chrono::steady_clock::now() - start_;
        return startMs_ + static_cast<uint64_t>(std::chrono::duration<double, std::milli>(real).count() * factor_);
    }
    void sleep_ms(uint32_t ms) override {
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms / factor_));
    }
    void wait_until(std::unique_lock<std::mutex>& lock, WaitWake& wake, uint64_t deadline_ms) override {
        const uint64_t now = now_ms();
        if (deadline_ms > now) wake.wait_for_ms(lock, static_cast<uint64_t>((deadline_ms - now) / factor_) + 1);
    }

private:
    double factor_;
    uint64_t startMs_;
    std::chrono::steady_clock::time_point start_;
};

// The factor of a "--speed FACTOR" argument: a finite number above zero and
// at most 1000 (beyond that a millisecond of the simulation is shorter than
// a thread's wake-up), or 0 when the text is no such number.
double parse_speed_factor(const char* text);

}  // namespace platform
