#include "platform/time/clock.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Clock, ManualClockSleepsInstantlyAndTickWraps) {
    ManualClock manual(0xFFFFFFF0ull);
    ScopedClock use(manual);
    const uint32_t before = tick_count();
    sleep_ms(600000);  // ten minutes of simulated time
    const uint32_t after = tick_count();
    EXPECT_EQ(now_ms(), 0xFFFFFFF0ull + 600000);
    EXPECT_LT(after, before);  // the 32-bit tick wrapped
    EXPECT_EQ(static_cast<uint32_t>(after - before), 600000u);
}

TEST(Clock, ScopedClockRestoresThePreviousClock) {
    Clock* real = &clock();
    {
        ManualClock manual;
        ScopedClock use(manual);
        EXPECT_EQ(&clock(), &manual);
    }
    EXPECT_EQ(&clock(), real);
}

TEST(Clock, TickNotBeforeHandlesWrap) {
    struct Case { uint32_t a, b; bool expected; };
    const Case cases[] = {
        {5, 0xFFFFFFF0u, true},   // a wrapped past b
        {0xFFFFFFF0u, 5, false},
        {100, 100, true},
        {100, 99, true},
        {99, 100, false},
        {0x7FFFFFFEu, 0, true},
        {0x7FFFFFFFu, 0, false},  // half the range away counts as before
    };
    for (const auto& c : cases)
        EXPECT_EQ(tick_not_before(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

}  // namespace
}  // namespace platform
