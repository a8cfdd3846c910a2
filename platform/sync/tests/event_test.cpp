/*
 * Checks events singly and through wait_any, in simulated and real time. The timeout tests install
 * a ManualClock, so a ten-minute wait takes no real time while auto-advance is on. The threaded
 * tests capture locals by reference, so both join their worker before those locals go out of
 * scope.
 */
#include "platform/sync/app_exit.h"
#include "platform/sync/event.h"
#include "platform/sync/thread.h"
#include "platform/time/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {

TEST(Event, LongTimeOutPassesInSimulatedTime) {
    ManualClock manual(1000);
    ScopedClock use(manual);
    Event never;
    EXPECT_FALSE(never.wait(20000));
    EXPECT_GE(now_ms(), 21000u);
    EXPECT_EQ(wait_any({&never}, 600000), kWaitTimeout);
    EXPECT_GE(now_ms(), 621000u);
}

TEST(Event, ManualResetStaysSetAutoResetLetsOneThrough) {
    Event manual(true, false), automatic(false, false);
    manual.set();
    automatic.set();
    EXPECT_TRUE(manual.wait(0));
    EXPECT_TRUE(manual.wait(0));
    EXPECT_TRUE(automatic.wait(0));
    EXPECT_FALSE(automatic.wait(0));
    manual.reset();
    EXPECT_FALSE(manual.wait(0));
}

TEST(Event, WaitAnyReportsTheLowestSignalledIndexAndTakesOnlyIt) {
    Event a(false), b(false), c(false);
    b.set();
    c.set();
    EXPECT_EQ(wait_any({&a, &b, &c}, 0), 1);
    EXPECT_FALSE(b.is_set());  // the automatic event it returned was taken
    EXPECT_TRUE(c.is_set());   // the other one was left alone
    EXPECT_EQ(wait_any({&a, &b, &c}, 0), 2);
    // The two calls above took b and then c, and a was never set, so nothing is left to return.
    EXPECT_EQ(wait_any({&a, &b, &c}, 0), kWaitTimeout);
}

TEST(Event, AnotherThreadWakesAnInfiniteWait) {
    Event go(false), done(true);
    std::atomic<int> woke{0};
    auto worker = start_thread(
        [&] {
            if (wait_any({&go, &app_exit_event()}, kInfinite) == 0) woke = 1;
            done.set();
        },
        ThreadPriority::Highest);
    // This may run before the worker waits; the event stays set until a wait takes it, so the wake
    // is not lost.
    go.set();
    EXPECT_TRUE(done.wait(kInfinite));
    worker.join();
    EXPECT_EQ(woke.load(), 1);
}

TEST(Event, WaitWithoutAutoAdvanceEndsWhenTheClockIsAdvanced) {
    ManualClock manual(0, /*auto_advance=*/false);
    ScopedClock use(manual);
    Event never;
    std::atomic<bool> timed_out{false}, finished{false};
    auto waiter = start_thread(
        [&] {
            timed_out = !never.wait(5000);
            finished = true;
        },
        ThreadPriority::Normal);
    // The waiter may start its wait before or after any one advance, so keep
    // the simulated time moving until it gives up.
    int steps = 0;
    while (!finished) {
        manual.advance(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++steps;
    }
    waiter.join();
    EXPECT_TRUE(timed_out.load());
    // A wait begun at time 0 has its deadline at 5000, which takes five advances of 1000; a later
    // start only adds steps.
    EXPECT_GE(steps, 5);
}

}  // namespace
}  // namespace platform
