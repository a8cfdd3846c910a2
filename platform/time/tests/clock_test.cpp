#include "platform/time/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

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

// A thread that sleeps in a loop must not move the time of a clock that
// another thread drives; it follows that thread's time instead.
TEST(Clock, OnlyTheDrivingThreadMovesAutoAdvancingTime) {
    ManualClock manual(1000);
    manual.drive_from_this_thread();
    std::atomic<int> naps{0};
    std::atomic<bool> stop{false};
    std::thread looping([&] {
        while (!stop.load()) {
            manual.sleep_ms(10);
            naps.fetch_add(1);
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(manual.now_ms(), 1000u) << "the looping thread's naps do not move the time";
    // The driver's own sleeps move it, until the looping thread has followed.
    uint64_t driven = 1000;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (naps.load() == 0 && std::chrono::steady_clock::now() < give_up) {
        manual.sleep_ms(25);
        driven += 25;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(naps.load(), 1);
    EXPECT_EQ(manual.now_ms(), driven) << "only the driver's sleeps count";
    stop.store(true);
    manual.drive_from_any_thread();  // the looping thread's last nap ends by itself
    looping.join();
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

// Simulated devices ask the time on threads of their own while a test
// replaces and destroys its clock; under AddressSanitizer a call that
// reached a destroyed clock is reported.
TEST(Clock, AReplacedClockMayBeDestroyedWhileOtherThreadsAskTheTime) {
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> calls{0};
    std::vector<std::thread> askers;
    for (int i = 0; i < 3; ++i)
        askers.emplace_back([&] {
            while (!stop.load()) {
                now_ms();
                sleep_ms(1);
                calls.fetch_add(1);
            }
        });
    // The askers must be asking while clocks come and go, however late a
    // loaded machine starts them.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int round = 0; round < 300 || (calls.load() < 100 && std::chrono::steady_clock::now() < give_up); ++round) {
        auto manual = std::make_unique<ManualClock>(round);
        {
            ScopedClock use(*manual);
            std::this_thread::yield();
        }
        manual.reset();
    }
    stop.store(true);
    for (auto& asker : askers) asker.join();
    EXPECT_GE(calls.load(), 100u);
}

// A thread asleep in a clock that another thread drives would never wake
// once that clock is replaced; it wakes instead of holding up the test.
TEST(Clock, ASleepInAReplacedClockEnds) {
    ManualClock manual(1000);
    std::optional<ScopedClock> use(std::in_place, manual);
    manual.drive_from_this_thread();
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        sleep_ms(2000);  // short, should the sleeper start only after the replacement
        woke.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    use.reset();
    sleeper.join();
    EXPECT_TRUE(woke.load());
    EXPECT_EQ(manual.now_ms(), 1000u) << "nobody moved the replaced clock's time";
}

// A sleep to a deadline ends at it on a manual clock and at once for one
// already passed; on the real clock it never ends before its deadline.
TEST(Clock, SleepUntilEndsAtItsDeadline) {
    {
        ManualClock manual(5000);
        ScopedClock use(manual);
        sleep_until_ms(5025);
        EXPECT_EQ(now_ms(), 5025u);
        sleep_until_ms(100);
        EXPECT_EQ(now_ms(), 5025u);
    }
    const uint64_t deadline = now_ms() + 30;
    sleep_until_ms(deadline);
    EXPECT_GE(now_ms(), deadline);
}

TEST(Clock, TickNotBeforeHandlesWrap) {
    struct Case {
        uint32_t a, b;
        bool expected;
    };
    const Case cases[] = {
        {5, 0xFFFFFFF0u, true},  // a wrapped past b
        {0xFFFFFFF0u, 5, false}, {100, 100, true},        {100, 99, true}, {99, 100, false},
        {0x7FFFFFFEu, 0, true},  {0x7FFFFFFFu, 0, false},  // half the range away counts as before
        {0, 0x80000000u, true},  {0x80000000u, 0, false},  // from half the range on the smaller count has wrapped
        {0, 0x80000001u, true},  {0x80000001u, 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(tick_not_before(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

}  // namespace
}  // namespace platform
