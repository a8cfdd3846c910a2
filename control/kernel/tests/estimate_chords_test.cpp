// The estimate's sum of an arc's chords at once against the walk of them
// one by one: the same time and distance, far below a millisecond, on every
// plane and direction, near the origin and far from it, and a walk wherever
// a chord is short enough for the look-ahead to trim it.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "control/kernel/core/kernel_services.h"
#include "control/kernel/interp/arc_segments.h"
#include "control/kernel/run/estimate_chords.h"
#include "control/kernel/tests/exec_test_support.h"

namespace estimate_chords_test {

using exec_test::ArcListFixture;
constexpr double kPi = std::numbers::pi;
constexpr double kFeed = 20;
constexpr double kTolerance = 1e-9;
constexpr double kMicrosecond = 1e-6 / 60.0;  // in minutes
constexpr double kDistanceBefore = 4567.5;

using EstimateChordsTest = ArcListFixture;

TEST_F(EstimateChordsTest, SummedChordsCountAsTheWalkCountsThem) {
    int summed = 0, walked = 0;
    for (const int plane : {PLANE_XY, PLANE_ZX, PLANE_YZ})
        for (const double far : {0.0, 900.0})
            for (const double resolution : {10.0, 1.0, 0.01})
                for (const double sweep : {0.3, kPi / 2, -kPi, -5.0})
                    for (double radius = 1e-5; radius < 60; radius *= 3.7)
                        for (const bool trimmedFirst : {true, false}) {
                            SCOPED_TRACE(testing::Message() << plane << " " << far << " " << resolution << " " << sweep
                                                            << " " << radius << " " << trimmedFirst);
                            CommandBlock* arc = MarkedArc(plane, radius, 0.7, sweep, far, resolution);
                            if (!arc || !arc_seg_cuttable(arc->arc)) continue;
                            ArcSegState state;
                            arc_seg_state_init(state, arc);
                            const bool trimmed[2] = {trimmedFirst, true};
                            // Totals already under way, as in a long program.
                            ChordTotals walk{123.25, kDistanceBefore}, sum = walk;
                            walk_plane_chords(state, trimmed, kFeed, kTolerance, walk);
                            if (!sum_plane_chords(state, trimmed, kFeed, kTolerance, sum)) {
                                ++walked;
                                continue;
                            }
                            ++summed;
                            EXPECT_NEAR(sum.minutes, walk.minutes, kMicrosecond);
                            // The walk trims a change below the smallest distance off a
                            // chord: a billionth of the path at most.
                            const double path = walk.distance - kDistanceBefore;
                            EXPECT_NEAR(sum.distance, walk.distance, 1e-9 * path + 1e-12);
                        }
    EXPECT_GT(summed, 300);
    EXPECT_GT(walked, 20);  // arcs of a few chords, and chords near the trimming
}

TEST_F(EstimateChordsTest, NoFeedCountsNothing) {
    CommandBlock* arc = MarkedArc(PLANE_XY, 2.0, 0.0, kPi, 0.0, 1.0);
    ASSERT_TRUE(arc);
    ArcSegState state;
    arc_seg_state_init(state, arc);
    const bool trimmed[2] = {true, true};
    ChordTotals walk{1.5, 2.5}, sum = walk;
    walk_plane_chords(state, trimmed, 0.0, kTolerance, walk);
    ASSERT_TRUE(sum_plane_chords(state, trimmed, 0.0, kTolerance, sum));
    EXPECT_EQ(sum.minutes, walk.minutes);
    EXPECT_EQ(sum.distance, walk.distance);
    EXPECT_EQ(walk.minutes, 1.5);
}

// Each chord is a move: the mill adds its fixed time per move to the chord's
// time at its feed, the lathe adds nothing; walked or summed alike.
TEST_F(EstimateChordsTest, EachChordCostsTheDialectsTimePerMove) {
    struct Dialect {
        bool lathe;
        double perMove;
    };
    struct DialectReset {
        ~DialectReset() { kernel_services().latheDialect = false; }
    } reset;
    for (const Dialect d : {Dialect{false, kMinutesPerMove}, Dialect{true, 0.0}}) {
        SCOPED_TRACE(d.lathe ? "lathe" : "mill");
        kernel_services().latheDialect = d.lathe;
        CommandBlock* arc = MarkedArc(PLANE_XY, 2.0, 0.0, kPi, 0.0, 1.0);
        ASSERT_TRUE(arc);
        ArcSegState state;
        arc_seg_state_init(state, arc);
        const int chords = state.remaining;
        ASSERT_GT(chords, 10);
        const bool trimmed[2] = {true, true};
        ChordTotals walk, sum;
        walk_plane_chords(state, trimmed, kFeed, kTolerance, walk);
        ASSERT_TRUE(sum_plane_chords(state, trimmed, kFeed, kTolerance, sum));
        for (const ChordTotals& t : {walk, sum}) {
            EXPECT_NEAR(t.distance, 2.0 * kPi, 0.05);
            EXPECT_NEAR(t.minutes, t.distance / kFeed + chords * d.perMove, kMicrosecond);
        }
    }
}

}  // namespace estimate_chords_test
