/*
 * Drives homing and backlash take-up beat by beat and checks the profiles, marks and states the
 * engine passes through. A home request runs as a chain of four segments: a change of the switch,
 * set by the test before a beat, ends each of the first three, and the end of the card's move ends
 * the last. Backlash is exercised both by direct calls to doBacklash and through buffered moves,
 * where the take-up runs ahead of the move. The backlash state of an axis carries over from one
 * call to the next, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <limits>

#include "PravoAPI/tests/test_card.h"
#include "PravoAPI/tests/trace_capture.h"
#include "platform/time/clock.h"

namespace pravo {
namespace {

// Homing and backlash on the test card: moves end when the test says, the
// home switch of axis 0 is input 1 (its positive limit).
class HomingTest : public ::testing::Test {
protected:
    platform::ManualClock clock_{5000, true};
    platform::ScopedClock scoped_{clock_};
    TestCard card_;

    void SetUp() override {
        card_.finishMoves = false;
        card_.enable(0x01);
        card_.configureAxis(0, 1, 10, 1, 0, 0, 100, false, 0, 0);
        card_.setAxisInputs(0, 1, 2, 0);
        // These values reappear in the segments: feed 4 for the first approach, 2 for the second,
        // 3 for both ways back, and 5 units for the last retreat, which is 5 steps at 1 step per
        // unit.
        card_.configureAxisHoming(0, 4, 2, 3, 5, false);
    }
    void beat() {
        clock_.advance(25);
        card_.step();
    }
    // Input n is bit n of the word, so input 1 is 0x02.
    void switchActive(bool on) { card_.inputs = on ? 0x02 : 0; }
};

TEST_F(HomingTest, FourSegmentsFollowTheSwitchThenTheMarkIsCleared) {
    ASSERT_TRUE(card_.doBufferHomeAxis(7, 0));
    struct Segment {
        bool switchBefore;  // the switch as this segment starts
        std::int32_t target;
        std::int32_t stopInput;
        double feed;
    };
    // The axis runs toward the switch until it closes (stop input 1), back until it opens (-1),
    // toward it again more slowly, then 5 steps away with no input to stop it. The 65535 steps are
    // only an upper bound for the search; the switch is expected to end it earlier.
    const Segment segments[] = {{false, 65535, 1, 4}, {true, -65535, -1, 3}, {false, 65535, 1, 2}, {true, -5, 0, 3}};
    for (const Segment& s : segments) {
        // The switch has to change before the beat, since that one beat both ends the running
        // segment and starts the next.
        switchActive(s.switchBefore);
        beat();
        Profile* p = card_.current();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->TargetSteps[0], s.target);
        EXPECT_EQ(p->StopInput, s.stopInput);
        EXPECT_DOUBLE_EQ(p->Feed.toDouble(), s.feed);
        EXPECT_EQ(card_.homing(), 0x01u);
    }
    // The last segment watches no switch, so only the card finishing the move can end it. The mark
    // is cleared and the id reported after that, not between segments.
    card_.finishMoves = true;
    beat();
    EXPECT_EQ(card_.homing(), 0u);
    EXPECT_EQ(card_.lastCompleted(), 7u);
    EXPECT_TRUE(card_.isIdle());
}

TEST_F(HomingTest, MissingHomeInputOrAnOverlongMoveIsTracedAndTheEngineRunsOn) {
    TraceCapture trace;
    card_.setAxisInputs(0, 0, 0, 0);
    card_.doBufferHomeAxis(7, 0);
    beat();
    ASSERT_NE(card_.current(), nullptr);
    EXPECT_EQ(card_.current()->StopInput, 0);  // watches input 0
    EXPECT_TRUE(trace.contains("ASSERTION FAILED in CStepperEngine"));
    // The traced assertion does not end the program: the engine still takes a halt and starts
    // another move afterwards.
    card_.doStop(STOP_HALT);
    const double far[8] = {70000};  // beyond 65535 steps: buffered unchanged
    ASSERT_EQ(card_.bufferLinearTo(8, 0x01, far, 1, 0), 0);
    beat();
    ASSERT_NE(card_.current(), nullptr);
    EXPECT_EQ(card_.current()->AbsSteps[0], 70000);
}

TEST_F(HomingTest, ReversedAxisHomesTowardSmallerSteps) {
    // Negative steps per unit turn the search around: the switch and the homing settings are the
    // same as before, but the target becomes -65535.
    card_.configureAxis(0, -1, 10, 1, 0, 0, 100, false, 0, 0);
    card_.doBufferHomeAxis(7, 0);
    beat();
    ASSERT_NE(card_.current(), nullptr);
    EXPECT_EQ(card_.current()->TargetSteps[0], -65535);
}

TEST_F(HomingTest, ASwitchAlreadyActiveEndsTheFirstSegmentAtOnce) {
    switchActive(true);
    card_.doBufferHomeAxis(7, 0);
    // This beat starts the first approach with its stop condition already met, so no periods are
    // sent; the next beat goes straight on to the second segment.
    beat();
    EXPECT_TRUE(card_.sentFeeds.empty());  // started without step periods
    beat();
    ASSERT_NE(card_.current(), nullptr);
    EXPECT_EQ(card_.current()->StopInput, -1);  // backing off
}

TEST_F(HomingTest, PurgeClearsTheMarkOnlyOnceASegmentRan) {
    const double far[8] = {100};
    card_.bufferLinearTo(1, 0x01, far, 1, 0);
    card_.doBufferHomeAxis(7, 0);
    card_.homingAxes_for_test(0x10);  // another axis' mark must stay as it is
    beat();
    // Move 1 was still running, so no homing segment had started when the halt purged the request.
    // The halt takes effect within the call, without a further beat.
    card_.doStop(STOP_HALT);
    EXPECT_EQ(card_.homing(), 0x10u);
    card_.doBufferHomeAxis(8, 0);
    beat();
    // Bit 0 joins the preset bit 4 once the first homing segment runs (0x10 | 0x01 = 0x11), and
    // the halt then takes away bit 0 alone.
    EXPECT_EQ(card_.homing(), 0x11u);
    card_.doStop(STOP_HALT);
    EXPECT_EQ(card_.homing(), 0x10u);
}

// Backlash of axis 0: 10 steps.
class BacklashTest : public HomingTest {
protected:
    void configure(std::int32_t steps) {
        const std::int32_t amounts[8] = {steps};
        const std::int32_t feeds[8] = {100};
        card_.configureBacklash(0x01, amounts, feeds);
    }
    // Leaves a take-up broken off with the given number of steps still to go. The flags are reset
    // at the end so that the next doBacklash call can run to completion.
    void interruptWith(std::int32_t left, std::uint32_t dirMask) {
        card_.stillMoving = true;
        card_.interrupted = true;
        card_.remainingLeft = left;
        EXPECT_FALSE(card_.doBacklash(0x01, dirMask));
        card_.stillMoving = false;
        card_.interrupted = false;
    }
};

TEST_F(BacklashTest, SameAmountKeepsTheStateANewOneResetsIt) {
    configure(10);
    EXPECT_TRUE(card_.doBacklash(0x01, 0));
    EXPECT_EQ(card_.backlashOf(0), BacklashPositive);
    configure(10);
    EXPECT_EQ(card_.backlashOf(0), BacklashPositive);
    configure(12);
    EXPECT_EQ(card_.backlashOf(0), BacklashUnknown);
}

TEST_F(BacklashTest, InterruptedTakeUpGoesOnOrUndoesWhatWasDone) {
    struct Case {
        std::uint32_t dirMask;
        std::int32_t steps;
        std::int32_t state;
    };
    // With 3 of 10 steps left, going on in the same direction takes the missing 3. Turning round
    // only has to undo the 7 already made, not the full 10.
    for (const Case c : {Case{0, 3, BacklashPositive}, Case{1, 7, BacklashNegative}}) {
        configure(10);
        // Configuring an equal amount keeps the state, so only the detour through 11 brings the
        // second case back to BacklashUnknown.
        configure(11);  // fresh state for each case
        configure(10);
        interruptWith(3, 0);
        EXPECT_EQ(card_.backlashOf(0), BacklashInterruptedPositive);
        EXPECT_EQ(card_.backlashLeft(0), 3);
        EXPECT_TRUE(card_.doBacklash(0x01, c.dirMask));
        EXPECT_EQ(card_.startedSteps[0], c.steps) << "direction mask " << c.dirMask;
        EXPECT_EQ(card_.backlashOf(0), c.state);
    }
}

TEST_F(BacklashTest, AMoveInTheOtherDirectionTakesUpThePlayFirst) {
    configure(10);
    const double ahead[8] = {50};
    const double back[8] = {20};
    card_.bufferLinearTo(1, 0x01, ahead, 1, 0);
    card_.bufferLinearTo(2, 0x01, back, 1, 0);
    card_.finishMoves = true;
    for (int i = 0; i < 3; ++i) beat();
    // The first move needs a take-up too, because the state is still unknown after configuring.
    // The move from 50 back to 20 reverses the axis and needs another; neither take-up counts as a
    // completed move id.
    const std::vector<std::uint32_t> expected{MOTION_MODE_BACKLASH, 0, MOTION_MODE_BACKLASH, 0};
    EXPECT_EQ(card_.startedModes, expected);
    EXPECT_EQ(card_.backlashOf(0), BacklashNegative);
    EXPECT_EQ(card_.lastCompleted(), 2u);
}

TEST_F(BacklashTest, AnInterruptedTakeUpLeavesTheMoveUnstarted) {
    configure(10);
    card_.stillMoving = true;
    card_.interrupted = true;
    const double ahead[8] = {50};
    card_.bufferLinearTo(1, 0x01, ahead, 1, 0);
    beat();
    EXPECT_EQ(card_.sentFeeds.size(), 2u);  // the take-up's periods, then its stop; none for the move
    EXPECT_EQ(card_.backlashOf(0), BacklashInterruptedPositive);
}

TEST_F(BacklashTest, ATakeUpFeedThatIsNotPositiveLeavesTheSettingInForce) {
    const CPVFloat dist[8] = {CPVFloat(10)};
    const CPVFloat feed[8] = {CPVFloat(5)};
    card_.setBacklash(0x01, dist, feed);
    EXPECT_TRUE(card_.doBacklash(0x01, 0));
    const std::int32_t period = card_.sentFeeds.back()[0];
    // NaN is neither above nor below zero, so a test for feed <= 0 alone would let it through.
    for (const double bad : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) {
        // A new capture for each feed keeps a message from an earlier round from satisfying the
        // check.
        TraceCapture trace;
        // The distance differs from the 10 in force, so an accepted call would show: the state
        // would be reset and the take-up below would make 20 steps.
        const CPVFloat otherDist[8] = {CPVFloat(20)};
        const CPVFloat badFeed[8] = {CPVFloat::fromDouble(bad)};
        EXPECT_EQ(card_.setBacklash(0x01, otherDist, badFeed), kOk);  // answered 0 either way
        EXPECT_TRUE(trace.contains("ASSERTION FAILED")) << "feed " << bad;
        EXPECT_EQ(card_.backlashOf(0), BacklashPositive) << "feed " << bad;
    }
    EXPECT_TRUE(card_.doBacklash(0x01, 1));
    EXPECT_EQ(card_.startedSteps[0], 10);
    EXPECT_EQ(card_.sentFeeds.back()[0], period);
    // No play needs no feed: a zero distance with a zero feed turns the
    // compensation off, as it always did.
    const CPVFloat none[8] = {};
    TraceCapture trace;
    card_.setBacklash(0x01, none, none);
    EXPECT_FALSE(trace.contains("ASSERTION FAILED"));
    // doBacklash still answers true with compensation off, so the unchanged count of sent periods
    // is what shows that nothing moved.
    const std::size_t takeUps = card_.sentFeeds.size();
    EXPECT_TRUE(card_.doBacklash(0x01, 0));
    EXPECT_EQ(card_.sentFeeds.size(), takeUps) << "compensation is off: turning back takes nothing up";
}

}  // namespace
}  // namespace pravo
