/*
 * Checks the feed planner one beat at a time: a test buffers a move, steps the engine, then
 * compares the profile's phase and feed with the step periods sent to the card. Time passes only
 * through the manual clock, so an expected feed follows from acceleration times elapsed time. For
 * plain moves at 1 step per unit the period is 312500 divided by the feed, so a slower feed means
 * a larger number. The card is told not to finish moves, so they stay queued until a test stops
 * them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "PravoAPI/tests/test_card.h"
#include "PravoAPI/tests/trace_capture.h"
#include "platform/time/clock.h"

namespace pravo {
namespace {

// Moves that the test card never finishes on its own, stepped beat by beat on
// a manual clock. Axis 0 and 1: spu 1, accel 10, base feed 1, max feed 100.
class FeedPlanningTest : public ::testing::Test {
protected:
    // Members are built in this order and torn down in reverse, so the manual clock is in force
    // before the card exists and until after it is gone.
    platform::ManualClock clock_{5000, true};
    platform::ScopedClock scoped_{clock_};
    TraceCapture trace_;
    TestCard card_;

    void SetUp() override {
        card_.finishMoves = false;
        card_.enable(0x03);
        for (std::uint32_t a = 0; a < 2; ++a) card_.configureAxis(a, 1, 10, 1, 0, 0, 100, false, 0, 0);
    }
    // A failed ASSERT in here leaves only this helper; the calling test runs on.
    void buffer(unsigned id, std::uint32_t axes, double x, double y, double feed, unsigned long mode = 0) {
        const double positions[8] = {x, y};
        ASSERT_EQ(card_.bufferLinearTo(id, axes, positions, feed, mode), 0);
    }
    // The clock moves before the step, so the step sees these milliseconds as elapsed.
    void beat(std::uint32_t ms) {
        clock_.advance(ms);
        card_.step();
    }
    double currentFeed() { return card_.current()->CurrentFeed.toDouble(); }
    std::int32_t lastSent(int axis) { return card_.sentFeeds.back()[axis]; }
};

TEST_F(FeedPlanningTest, UnitFeedOnDefaultTimerGivesItsTickRate) {
    EXPECT_EQ(card_.getAxisFeedStepsForFeed(0, CPVFloat(1)).toInt32(CPVFloat::RoundNearest), 312500);
}

TEST_F(FeedPlanningTest, SetpointAtOrBelowTheBaseFeedIsTakenAtOnce) {
    buffer(1, 0x01, 100, 0, 0.5);
    card_.step();
    ASSERT_NE(card_.current(), nullptr);
    EXPECT_EQ(card_.current()->Phase, PHASE_SLEW);
    EXPECT_FALSE(card_.current()->Flags & PROFILE_RAMP_NEEDED);
    // The setpoint 0.5 is below the base feed 1, so no ramp is needed and the first period is
    // already the final one: 312500 / 0.5 = 625000.
    EXPECT_EQ(lastSent(0), 625000);
    beat(25);
    EXPECT_EQ(card_.sentFeeds.size(), 1u);  // nothing more to send
}

TEST_F(FeedPlanningTest, RampAddsAccelerationPerBeatAndCapsALateBeat) {
    buffer(1, 0x01, 1000, 0, 5);
    card_.step();  // starts at the base feed
    EXPECT_EQ(lastSent(0), 312500);
    struct Beat {
        std::uint32_t ms;
        double feed;
        std::int32_t period;
    };
    // Acceleration 10 adds 10 x 0.025 = 0.25 per 25 ms beat. The 300 ms beat counts as 100 ms, so
    // it adds 1.0 instead of 3.0 and 1.5 becomes 2.5.
    const Beat beats[] = {{25, 1.25, 250000}, {25, 1.5, 208333}, {300, 2.5, 125000}, {25, 2.75, 113636}};
    for (const Beat& b : beats) {
        beat(b.ms);
        EXPECT_DOUBLE_EQ(currentFeed(), b.feed) << "after " << b.ms << " ms";
        EXPECT_EQ(lastSent(0), b.period);
    }
    EXPECT_TRUE(trace_.contains(" --> Capping time for accel at 100"));
}

TEST_F(FeedPlanningTest, FinalDecelerationEndsAtTheBaseFeedAndIsSentOnce) {
    buffer(1, 0x01, 1000, 0, 2);
    card_.step();
    for (int i = 0; i < 4; ++i) beat(25);  // 1.25 .. 2.0, then slewing
    EXPECT_EQ(card_.current()->Phase, PHASE_SLEW);
    EXPECT_EQ(card_.current()->DecelSteps, 1);  // 2 x 2 / 10 / 2 = 0.2, rounded up
    // One step left is no more than DecelSteps, so the next beat turns from slewing to the final
    // deceleration.
    card_.remainingLeft = 1;
    const double expected[] = {1.75, 1.5, 1.25, 1.0};
    for (const double feed : expected) {
        beat(25);
        EXPECT_EQ(card_.current()->Phase, PHASE_FINAL_DECEL);
        EXPECT_DOUBLE_EQ(currentFeed(), feed);
    }
    // One period at the start, four while accelerating and four while decelerating make 9. The
    // beats after that hold the base feed, so there is no new period to send.
    const std::size_t sent = card_.sentFeeds.size();
    EXPECT_EQ(sent, 9u);
    for (int i = 0; i < 5; ++i) beat(25);
    EXPECT_EQ(card_.sentFeeds.size(), sent);
    EXPECT_EQ(lastSent(0), 312500);
}

TEST_F(FeedPlanningTest, ResonanceBandIsPassedBelowWhileAcceleratingAndAboveWhileSlowing) {
    card_.configureAxis(0, 1, 10, 1, 0, 0, 100, true, CPVFloat::fromDouble(2.0), CPVFloat::fromDouble(3.0));
    Profile p{};
    p.Axes = 0x01;
    p.Ratio[0] = CPVFloat(1);
    // 2.5 lies inside the band from 2.0 to 3.0 and moves to the edge that fits the direction of
    // change; 3.5 lies outside and must come back unchanged.
    for (const auto& [accelerating, want] : {std::pair{true, 2.0}, std::pair{false, 3.0}}) {
        CPVFloat f = CPVFloat::fromDouble(2.5);
        card_.tweakFeedForResonance(f, &p, accelerating);
        EXPECT_DOUBLE_EQ(f.toDouble(), want);
    }
    CPVFloat outside = CPVFloat::fromDouble(3.5);
    card_.tweakFeedForResonance(outside, &p, true);
    EXPECT_DOUBLE_EQ(outside.toDouble(), 3.5);
}

TEST_F(FeedPlanningTest, OverrideAndHoldChangeOnlyMovesThatObeyTheOverride) {
    buffer(1, 0x01, 1000, 0, 4, MOTION_MODE_ENABLE_FRO);
    buffer(2, 0x02, 0, 1000, 4, MOTION_MODE_RAPID);
    card_.step();
    // These pointers are read again after later beats, which works only because neither move
    // finishes and leaves the queue.
    std::vector<Profile*> moves = card_.queuedProfiles();
    ASSERT_EQ(moves.size(), 2u);
    card_.setFeedrateOverride(50);
    beat(25);
    EXPECT_DOUBLE_EQ(moves[0]->SetpointFeed.toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(moves[1]->SetpointFeed.toDouble(), 4.0);
    card_.setFeedhold(true);
    beat(25);
    EXPECT_DOUBLE_EQ(moves[0]->SetpointFeed.toDouble(), 0.0);
    EXPECT_EQ(moves[0]->Phase, PHASE_DECEL);
    EXPECT_DOUBLE_EQ(moves[1]->SetpointFeed.toDouble(), 4.0);
    EXPECT_EQ(card_.getFeedrateOverride(), 50);
}

TEST_F(FeedPlanningTest, ThreadAxesShareTheMastersTimeWithAWideProduct) {
    // A slow thread: the master's period times its 60000 steps exceeds 32 bits.
    buffer(1, 0x03, 60000, 15000, 0.01, MOTION_MODE_THREAD | MOTION_MODE_THREAD_AXIS0);
    card_.step();
    const std::int32_t master = lastSent(0);
    EXPECT_EQ(master, 833333);  // 50000 / 3 / 0.01 = 1666667, halved
    // Axis 1 makes 15000 steps while the master makes 60000, so its period is 833333 x 60000 /
    // 15000 = 3333332. The product is about 5 x 10^10, while 32 bits end near 4.29 x 10^9.
    EXPECT_EQ(lastSent(1), 4 * master);
    EXPECT_EQ(card_.sentRanges.back(), 0u);
    EXPECT_TRUE(trace_.contains("CalcThreadStepFeeds: FeedSteps = 833333, DistSteps = 60000"));
}

TEST_F(FeedPlanningTest, UnconfiguredAxisSaturatesAndAStopStillEndsTheMove) {
    card_.enable(0x04);  // axis 2: enabled, never configured (acceleration and limits 0)
    const double positions[8] = {0, 0, 50};
    ASSERT_EQ(card_.bufferLinearTo(1, 0x04, positions, 5, 0), 0);
    ASSERT_EQ(card_.bufferLinearTo(2, 0x04, positions, 5, 0), 0);  // nothing to move: purged with the stop
    card_.step();
    for (int i = 0; i < 3; ++i) beat(25);
    // A period that wrapped around instead of saturating would show up here as a negative number.
    for (const auto& sent : card_.sentFeeds) EXPECT_GE(sent[2], 0);
    card_.doStop(STOP_STOP);  // the card has not finished the move
    for (int i = 0; i < 3; ++i) beat(25);
    EXPECT_EQ(card_.getState(), CStepper::Idle);
    EXPECT_EQ(card_.current(), nullptr);
    EXPECT_TRUE(card_.queuedProfiles().empty());
}

}  // namespace
}  // namespace pravo
