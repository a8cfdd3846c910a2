/*
 * Scales steady real time since construction into card milliseconds: readings multiply by the
 * factor and waits divide by it, so the factor must be above zero.
 */
#pragma once
// Real time running faster by a factor: the standalone card's clock.

#include <chrono>
#include <thread>

#include "platform/time/clock.h"

namespace nmcard {

class ScaledClock : public platform::Clock {
public:
    explicit ScaledClock(double factor) : factor_(factor), start_(std::chrono::steady_clock::now()) {}

    uint64_t now_ms() override {
        const auto real = std::chrono::steady_clock::now() - start_;
        return static_cast<uint64_t>(std::chrono::duration<double, std::milli>(real).count() * factor_);
    }
    void sleep_ms(uint32_t ms) override {
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms / factor_));
    }
    void wait_until(std::unique_lock<std::mutex>& lock, platform::WaitWake& wake,
                    uint64_t deadline_ms) override {
        const uint64_t now = now_ms();
        // The cast drops the fraction, so one real millisecond is added to keep the wait from
        // falling short: at factor 50, 120 ms left gives 2 + 1.
        if (deadline_ms > now) wake.wait_for_ms(lock, static_cast<uint64_t>((deadline_ms - now) / factor_) + 1);
    }

private:
    double factor_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace nmcard
