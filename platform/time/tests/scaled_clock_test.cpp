#include "platform/time/scaled_clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace platform {
namespace {

TEST(ScaledClock, SpeedFactorsAreNumbersAboveZeroUpToAThousand) {
    const struct {
        const char* text;
        double factor;
    } cases[] = {{"10", 10},  {"2.5", 2.5}, {"1000", 1000}, {"0.5", 0.5}, {"0", 0},  {"-4", 0},
                 {"1001", 0}, {"inf", 0},   {"nan", 0},     {"", 0},      {"4x", 0}, {nullptr, 0}};
    for (const auto& c : cases) EXPECT_EQ(parse_speed_factor(c.text), c.factor) << (c.text ? c.text : "null");
}

// Installed over the running clock, time goes on from where it stood and
// moves at least FACTOR times as far as the real time slept.
TEST(ScaledClock, GoesOnFromTheInstalledTimeAtItsFactor) {
    ManualClock manual(5'000'000);
    ScopedClock useManual(manual);
    ScaledClock fast(20);
    ScopedClock useFast(fast);
    const uint64_t start = now_ms();
    EXPECT_GE(start, 5'000'000u);
    const auto realStart = std::chrono::steady_clock::now();
    sleep_ms(400);
    const auto real = std::chrono::steady_clock::now() - realStart;
    EXPECT_GE(now_ms() - start, 400u);
    EXPECT_GE(now_ms() - start,
              static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(real).count()) * 19);
}

}  // namespace
}  // namespace platform
