/*
 * Pins the engine's numeric and bookkeeping helpers without a card: float conversion and
 * comparison, wrapping tick arithmetic, beat pacing, trace formatting, the command queue and the
 * choice of master axis. Expected values are exact, mostly bit patterns or whole numbers, since
 * motion planning builds on them. Only the pacing test needs a clock, and it installs a manual one
 * for its own scope. The trace tests read the program log through a capture object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PravoAPI/engine/cmd_queue.h"
#include "PravoAPI/engine/pv_float.h"
#include "PravoAPI/engine/pv_timing.h"
#include "PravoAPI/engine/pv_trace.h"
#include "PravoAPI/tests/trace_capture.h"
#include "platform/time/clock.h"

namespace pravo {
namespace {

TEST(CPVFloatTest, DecimalTextsMatchTheirQuotients) {
    // Bit patterns are compared, not doubles, so a text must parse to the very value its quotient
    // gives, down to the last bit.
    EXPECT_EQ(CPVFloat(".16666666").bits().v, (CPVFloat(16666666) / CPVFloat(100000000)).bits().v);
    EXPECT_EQ(CPVFloat("0.00001").bits().v, (CPVFloat(1) / CPVFloat(100000)).bits().v);
    EXPECT_EQ(CPVFloat("12.5").toDouble(), 12.5);
}

TEST(CPVFloatTest, ToInt32RoundsPerKindAndSaturates) {
    struct Case {
        double value;
        std::int32_t nearest, down, up, zero;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Ties go to the even neighbour under RoundNearest: 2.5 gives 2 and 3.5 gives 4. Values out of
    // range stop at the nearer limit in each rounding kind, and NaN counts as too large.
    const Case cases[] = {
        {2.5, 2, 2, 3, 2},
        {-2.5, -2, -3, -2, -2},
        {3.5, 4, 3, 4, 3},
        {1e10, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {-1e10, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
        {2147483647.4, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {-2147483648.9, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
        {nan, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {std::numeric_limits<double>::infinity(), INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        const CPVFloat v = CPVFloat::fromDouble(c.value);
        EXPECT_EQ(v.toInt32(CPVFloat::RoundNearest), c.nearest) << c.value;
        EXPECT_EQ(v.toInt32(CPVFloat::RoundDown), c.down) << c.value;
        EXPECT_EQ(v.toInt32(CPVFloat::RoundUp), c.up) << c.value;
        EXPECT_EQ(v.toInt32(CPVFloat::RoundTowardZero), c.zero) << c.value;
    }
}

TEST(CPVFloatTest, SignZeroAndComparisonsFollowTheBitPattern) {
    // Negative zero has its sign bit set, so it reads as negative and not as zero, unlike the
    // default value.
    const CPVFloat negZero = CPVFloat::fromDouble(-0.0);
    EXPECT_EQ(negZero.getSign(), -1);
    EXPECT_FALSE(negZero.isZero());
    EXPECT_TRUE(CPVFloat().isZero());
    EXPECT_EQ(CPVFloat().getSign(), 0);
    const CPVFloat nan = CPVFloat::fromDouble(std::nan(""));
    // a > b is "not a <= b": with NaN it holds, though no ordered comparison does.
    EXPECT_TRUE(nan > CPVFloat(1));
    EXPECT_FALSE(nan < CPVFloat(1));
    EXPECT_EQ(CPVFloat(-4).Abs().toDouble(), 4.0);
    EXPECT_EQ(CPVFloat(9).Sqrt().toDouble(), 3.0);
}

TEST(TickTest, DifferencesAndExpiryReadWrapsAsTheyShould) {
    // The expected difference over the wrap is 9, where plain 32-bit subtraction would give 10;
    // replacing the function by a subtraction changes this result.
    EXPECT_EQ(TickCountDiff(5, 0xFFFFFFFB), 9);
    EXPECT_EQ(TickCountDiff(100, 40), 60);
    EXPECT_EQ(TickCountDiff(40, 100), -60);
    EXPECT_EQ(TickCountDiff(0x7FFFFFFE, 0), 0x7FFFFFFE);
    // The arguments are the present tick, then the deadline. Tick 10 lies 26 ticks past 0xFFFFFFF0
    // once the wrap is counted, and a deadline equal to the present has expired.
    EXPECT_TRUE(isTickCountExpired(10, 0xFFFFFFF0));
    EXPECT_FALSE(isTickCountExpired(10, 20));
    EXPECT_TRUE(isTickCountExpired(20, 20));
}

TEST(PaceMakerTest, ALateBeatIsNotCaughtUp) {
    platform::ManualClock clock(1000, true);
    platform::ScopedClock scoped(clock);
    CPVPaceMaker pace(25);
    pace.waitForBeat();
    EXPECT_EQ(currentTickCount(), 1025u);
    clock.advance(300);  // 300 ms late
    pace.waitForBeat();
    EXPECT_EQ(currentTickCount(), 1325u);  // returns at once
    pace.waitForBeat();
    EXPECT_EQ(currentTickCount(), 1350u);  // one period after, not bunched
}

TEST(TraceTest, LinesCarryTickAndCategoryAndAreCutWithANewline) {
    EXPECT_EQ(CPVTrace::FormatLine(TRACE_DEBUG, 42, "hello"), "       42 PV:Debug\thello\n");
    // A text that is cut must still end in its newline, or the next line of the log would run on
    // from it.
    const std::string line = CPVTrace::FormatLine(TRACE_VERBOSE, 1, std::string(2000, 'x'));
    EXPECT_LT(line.size(), CPVTrace::kLineBuffer);
    EXPECT_EQ(line.back(), '\n');
}

TEST(TraceTest, AssertionsAreTracedAsErrorsAndFilteredByLevel) {
    TraceCapture errors_only(platform::log_level_bit(platform::LOG_ERROR));
    CPVTrace::Trace(TRACE_VERBOSE, "not %s", "kept");
    CPVTrace::AssertFailed("CCmdQueue", 77);
    const auto texts = errors_only.texts();
    // The verbose line must be dropped by the capture's level mask, so only the assertion is left;
    // the check also guards the index below.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("PV:Error\tASSERTION FAILED in CCmdQueue at line 77"), std::string::npos);
}

TEST(QueueTest, FiftySlotsHoldFortyNineWalkedOldestFirst) {
    CCmdQueue queue;
    ASSERT_EQ(queue.CreateBuffer(50), 1);
    EXPECT_EQ(queue.GetFirstPos(), CCmdQueue::kNoPos);
    for (unsigned i = 1; i <= 49; ++i) {
        BUFCMD* cmd = queue.GetNextCommand();
        ASSERT_NE(cmd, nullptr) << i;
        cmd->cmdId = i;
    }
    EXPECT_EQ(queue.GetNextCommand(), nullptr);
    unsigned seen = 0;
    // Walking only reads: GetNext moves pos on and sets kNoPos after the newest entry, and the
    // removal loop below still finds all 49.
    for (unsigned pos = queue.GetFirstPos(); pos != CCmdQueue::kNoPos;) EXPECT_EQ(queue.GetNext(pos)->cmdId, ++seen);
    EXPECT_EQ(seen, 49u);
    for (unsigned i = 1; i <= 49; ++i) EXPECT_EQ(queue.RemoveNextCommand()->cmdId, i);
    EXPECT_EQ(queue.PeekNextCommand(), nullptr);
    EXPECT_EQ(queue.RemoveNextCommand(), nullptr);
    EXPECT_NE(queue.GetNextCommand(), nullptr);
}

TEST(ProfileTest, MasterIsTheFirstLargestAndThrottleNeedsAnAxis) {
    Profile p;
    p.Reset();
    p.Axes = 0x07;
    p.AbsSteps[0] = 100;
    p.AbsSteps[1] = 300;
    p.AbsSteps[2] = 300;
    // Axes 1 and 2 tie at 300 steps; the lower one must win, so a later equal count may not
    // replace the master.
    p.DetermineMasterAxis();
    EXPECT_EQ(p.MasterAxis, 1u);

    Profile none;
    none.Reset();
    CPVFloat accel[8], base[8];
    none.DetermineThrottleAxis(accel, base);
    EXPECT_EQ(none.BaseFeed.toDouble(), 99999.0);
}

}  // namespace
}  // namespace pravo
