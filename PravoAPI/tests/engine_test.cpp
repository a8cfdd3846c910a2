/*
 * Drives the motion engine through a test card and checks its queue, stops, driver modes and
 * positions. Tests on the manual clock call step themselves, so each state between two steps can
 * be examined. Tests of the engine thread run on the real clock, or advance a clock of their own,
 * and poll until the thread has caught up. Those tests end by setting mode 0, which stops the
 * thread before the card is destroyed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "PravoAPI/tests/test_card.h"
#include "PravoAPI/tests/trace_capture.h"
#include "platform/time/clock.h"

namespace pravo {
namespace {

// Engine steps driven by the test on a manual clock.
class EngineTest : public ::testing::Test {
protected:
    std::unique_ptr<platform::ManualClock> clock_ = std::make_unique<platform::ManualClock>(5000, true);
    // Held by pointer so that the thread tests can take the manual clock out again before they set
    // up the card.
    std::unique_ptr<platform::ScopedClock> scoped_ = std::make_unique<platform::ScopedClock>(*clock_);
    TraceCapture trace_;
    TestCard card_;

    void SetUp() override {
        card_.enable(0x07);
        for (std::uint32_t a = 0; a < 3; ++a) card_.configureAxis(a, 1, 10, 1, 0, 0, 10, false, 0, 0);
    }
    void move(unsigned id, double x) {
        const double positions[8] = {x};
        ASSERT_EQ(card_.bufferLinearTo(id, 0x01, positions, 1.0, 0), 0);
    }
    // Polls for 2000 real sleeps of 1 ms, so a condition that never holds fails after two seconds
    // or more instead of hanging the test.
    template <class Condition>
    bool eventually(Condition condition) {
        for (int i = 0; i < 2000; ++i) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

// The engine thread on the real clock: its hand-shake with mode changes
// depends on timed waits that a self-advancing clock would cut short.
class EngineThreadTest : public EngineTest {
protected:
    void SetUp() override {
        // This must come before the base set-up, so that the card is configured, and later starts
        // its thread, on the real clock.
        scoped_.reset();
        EngineTest::SetUp();
    }
};

TEST_F(EngineThreadTest, DriverModesStartRepeatAndEndTheThread) {
    EXPECT_EQ(card_.getMode(), -1);
    card_.setDriverMode(3);
    EXPECT_TRUE(card_.threadRunning());
    EXPECT_EQ(card_.getMode(), 3);
    // The count tells the two ways of asking apart: setDriverMode ignores a mode that is already
    // set, while doSetMode configures the card once more.
    const int configured = card_.configureCalls;
    card_.setDriverMode(3);  // the mode already set: nothing happens
    EXPECT_EQ(card_.configureCalls, configured);
    card_.marker(9);
    card_.doSetMode(3);  // asked again through the command: runs every step
    EXPECT_EQ(card_.configureCalls, configured + 1);
    EXPECT_TRUE(card_.isIdle());
    card_.setDriverMode(0);
    EXPECT_FALSE(card_.threadRunning());
    EXPECT_EQ(card_.getMode(), 0);
    EXPECT_GE(card_.motorsOffCalls, 1);
}

TEST_F(EngineThreadTest, BufferedCommandsRunOnTheEngineThread) {
    card_.setDriverMode(3);
    ASSERT_EQ(card_.bufferOutput(4, 2, true), kOk);
    card_.marker(5);
    EXPECT_TRUE(eventually([&] { return card_.lastCompleted() == 5; }));
    card_.setDriverMode(0);
}

TEST_F(EngineTest, OutputAndMarkerCompleteInOneStepInOrder) {
    card_.bufferOutput(7, 3, true);
    card_.marker(8);
    card_.step();
    EXPECT_EQ(card_.lastCompleted(), 8u);
    // Output 3 is bit 0x08 of the image.
    BitMap64 outputs = 0;
    card_.ScanOutputs(outputs);
    EXPECT_EQ(outputs & 0x08, 0x08u);
    EXPECT_EQ(card_.getState(), CStepper::Idle);
}

TEST_F(EngineTest, StopWithARunningMoveDeceleratesThenPurges) {
    // Keeps the move under way after the step, so that the stop finds a running move to slow down.
    // Otherwise it could already be finished.
    card_.finishMoves = false;
    move(1, 10);
    move(2, 20);
    card_.marker(3);
    card_.step();
    EXPECT_EQ(card_.getState(), CStepper::Running);
    EXPECT_EQ(card_.startedAxes, 0x01u);
    // The stop only changes the state here. The queue is purged in the next step, and the last
    // completed id then jumps to 3 although commands 2 and 3 never ran.
    card_.doStop(STOP_STOP);
    EXPECT_EQ(card_.getState(), CStepper::Stopping);
    card_.step();  // the move's feed is zero: the queue goes
    EXPECT_EQ(card_.getState(), CStepper::Idle);
    EXPECT_EQ(card_.lastCompleted(), 3u);  // the newest purged command
    EXPECT_TRUE(card_.isIdle());
}

TEST_F(EngineTest, StopWithoutAMovePurgesAtOnce) {
    card_.marker(11);
    card_.marker(12);
    // No step has run yet, so both markers are still queued and there is no move to slow down.
    card_.doStop(STOP_STOP);
    card_.step();
    EXPECT_EQ(card_.lastCompleted(), 12u);
    EXPECT_TRUE(trace_.contains("Stop Cmd Processed WITHOUT profile"));
}

TEST_F(EngineTest, EmergencyStopPurgesAndSwitchesTheMotorsOff) {
    card_.finishMoves = false;
    move(1, 10);
    card_.step();
    const int before = card_.motorsOffCalls;
    // Unlike STOP_STOP, the emergency stop does all its work inside the call: the checks below
    // pass without another step.
    card_.doStop(STOP_ESTOP);
    EXPECT_EQ(card_.motorsOffCalls, before + 1);
    EXPECT_TRUE(card_.isIdle());
    EXPECT_EQ(card_.doStop(7), kInvalidArg);
}

TEST_F(EngineThreadTest, MovesQueuedRightAfterEnteringRunModeSurviveTheFirstBeat) {
    // Set before the thread starts, so the thread never sees it change.
    card_.finishMoves = false;
    card_.setDriverMode(3);
    move(1, 10);  // before the new thread's first beat
    EXPECT_TRUE(eventually([&] { return card_.getState() == CStepper::Running; }));
    EXPECT_FALSE(card_.isIdle());
    card_.setDriverMode(0);
}

TEST_F(EngineThreadTest, ModeChangeDuringARunningMoveStopsItBeforeParking) {
    card_.finishMoves = false;
    card_.setDriverMode(3);
    move(1, 10);
    // Without this wait the mode change could meet a move that is merely queued, and the stop of a
    // running one would go untested.
    ASSERT_TRUE(eventually([&] { return card_.getState() == CStepper::Running; }));
    card_.setDriverMode(1);
    EXPECT_TRUE(trace_.contains("Estop Cmd Processed"));
    EXPECT_TRUE(card_.isIdle());
    card_.setDriverMode(0);
}

TEST_F(EngineTest, MovesAdvanceTheParsePosition) {
    move(1, 10);
    move(2, 20);
    // Three steps are enough for two moves in a row. The targets are absolute, so x ends at 20 and
    // not at 30.
    card_.step();
    card_.step();
    card_.step();
    EXPECT_EQ(card_.lastCompleted(), 2u);
    double x = 0;
    ASSERT_EQ(card_.getAxisPosition(0, x), kOk);
    EXPECT_EQ(x, 20.0);
}

TEST_F(EngineTest, ReversedAxisReportsItsPositionWithItsOwnSign) {
    card_.configureAxis(1, -200, 10, 1, 0, 0, 10, false, 0, 0);
    const double positions[8] = {0, 5};
    card_.bufferLinearTo(1, 0x02, positions, 1.0, 0);
    card_.step();
    card_.step();
    // The published count is in motor steps: 5 units * -200 steps per unit = -1000. Dividing by
    // the same negative factor gives the caller +5 again.
    EXPECT_EQ(static_cast<std::int32_t>(card_.published(1)), -1000);
    double y = 0;
    card_.getAxisPosition(1, y);
    EXPECT_EQ(y, 5.0);
}

TEST_F(EngineTest, AGapInTheEnabledAxesStillServesTheHighestAxis) {
    TestCard card;
    // Three axes are enabled but the highest is number 3, so a loop bounded by the number of
    // enabled axes would stop at axis 2 and miss it.
    card.enable(0x0B);  // axes 0, 1 and 3
    card.configureAxis(3, 1, 10, 1, 0, 0, 10, false, 0, 0);
    const double positions[8] = {0, 0, 0, 7};
    card.bufferLinearTo(1, 0x08, positions, 1.0, 0);
    card.step();
    card.step();
    double w = 0;
    ASSERT_EQ(card.getAxisPosition(3, w), kOk);
    EXPECT_EQ(w, 7.0);
}

TEST_F(EngineThreadTest, SelfTestRunsOnceInModeTwo) {
    card_.doSelfTest(0);
    std::uint32_t result = 0;
    EXPECT_TRUE(eventually([&] {
        // Each poll needs a fresh block, because the reply is written into the one that was sent.
        pravo03::StepCustomAction b;
        b.set_word(0, pravo03::STEP_CMD_GET_SELF_TEST_RESULTS);
        unsigned long reply = 0;
        card_.dispatchRequest(&b, reply);
        result = b.word(1);
        return result == 2;
    }));
    card_.setDriverMode(0);
}

TEST(EngineWakeTest, AParkedThreadStopsWaitingForItsWakeAfter120Seconds) {
    // Static: when the stop gives up waiting for the engine thread (the test
    // clock runs fast at the end), the thread may still read the clock after
    // the test returns.
    static platform::ManualClock clock(0, false);
    platform::ScopedClock scoped(clock);
    TestCard card;
    card.setDriverMode(1);
    // Moves the clock 1 ms at a time, at most 5000 ms in all, with a short real sleep after each
    // so that the engine thread gets to run and see the new time.
    auto advanceUntil = [&](auto condition) {
        for (int i = 0; i < 5000 && !condition(); ++i) {
            clock.advance(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return condition();
    };
    // Two beats show that the thread is up and looping before it is interrupted.
    ASSERT_TRUE(advanceUntil([&] { return card.beats() >= 2; }));
    card.interruptOnly();
    ASSERT_TRUE(advanceUntil([&] { return !card.interruptPending(); }));  // parked
    const std::uint64_t parkedAt = card.beats();
    // 119 seconds fall just short of the limit, so the thread must still be parked after the real
    // pause. The loop below adds up to 5 seconds, which takes the total past 120.
    clock.advance(119000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(card.beats(), parkedAt);
    EXPECT_TRUE(advanceUntil([&] { return card.beats() > parkedAt; }));
    // The timeout ends only the wait. The driver mode stays as it was.
    EXPECT_EQ(card.getMode(), 1);
    // From here nobody advances the clock by hand, so it must move by itself for the timed waits
    // of the mode change to end.
    clock.set_auto_advance(true);
    card.setDriverMode(0);
}

}  // namespace
}  // namespace pravo
