// The milling interpreter (linked with the milling build's routines): the
// power-on slots from the controller's parameters, the work-offset sums
// without the work shift, and words the milling dialect does not have.
#include <algorithm>
#include <vector>

#include "Lib/Nolvex/tests/turning_fixture.h"

namespace nolvex::turning {
namespace {

using MillInterpreterTest = testing::TurningFixture;

TEST_F(MillInterpreterTest, PowerOnSlotsFollowTheParameters) {
    struct Case {
        uint8_t inch, feedParameter;
        int units, feedMode;
    };
    const Case cases[] = {{0, 0, 21, 94}, {1, 0, 20, 94}, {0, 1, 21, 95}};
    for (const Case& c : cases) {
        image->inchDefault = c.inch;
        image->feedPerMinuteDefault = c.feedParameter;
        const auto records = run("G00 X1\nM30\n");
        ASSERT_FALSE(records.empty());
        const uint16_t* g = records.back().group;
        EXPECT_EQ(g[1], 17);
        EXPECT_EQ(g[3], c.units);
        EXPECT_EQ(g[13], c.feedMode);
        EXPECT_EQ(g[17], 50);
        EXPECT_EQ(g[18], 69);
        EXPECT_EQ(g[19], 120);
    }
}

TEST_F(MillInterpreterTest, WorkShiftStaysOutOfTheOffsetSums) {
    image->workOffsets[0][0] = 100;
    image->workShift[0] = 7;
    const auto records = run("G54 G00 X1\nM30\n");
    ASSERT_GE(records.size(), 1u);
    EXPECT_DOUBLE_EQ(records[0].endPosition[0], 101);
    EXPECT_DOUBLE_EQ(records[0].workOffsetRow[0], 100);
}

TEST_F(MillInterpreterTest, ResetClearsMirrorAndRotation) {
    run("G51.1 X10\nG68 X0 Y0 R90\nM30\n");
    const auto records = run("G00 X15 Y0\nM30\n");
    ASSERT_GE(records.size(), 1u);
    EXPECT_DOUBLE_EQ(records[0].endPosition[0], 15);
    EXPECT_DOUBLE_EQ(records[0].endPosition[1], 0);
}

TEST_F(MillInterpreterTest, UvwWordsAreSkippedNeverStored) {
    const auto records = run("G00 X1 Y2 Z3\nG01 U5 V6 W7 F100\nG01 X4 U9 F100\nM30\n");
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(error(), 0);
    EXPECT_EQ(static_cast<int16_t>(records[1].moveKind), -1);
    EXPECT_DOUBLE_EQ(records[2].endPosition[0], 4);
    EXPECT_DOUBLE_EQ(records[2].endPosition[1], 2);
    EXPECT_DOUBLE_EQ(records[2].endPosition[2], 3);
}

// A line that stays put in the plane keeps the plane axes where they are;
// the arc after it must still reach its own end point.
TEST_F(MillInterpreterTest, AnArcReachesItsEndAfterALineThatStayedInThePlane) {
    struct Case {
        const char* program;
        double x, y;
    };
    const Case cases[] = {
        {"G00 X0 Y0\nG02 X10 Y0 I5 J0 F100\nM30\n", 10, 0},
        {"G01 X0 Y0 F100\nG03 X10 Y0 I5 J0\nM30\n", 10, 0},
        {"G00 X5 Y0\nG00 Z-1\nG02 X0 Y5 I-5 J0 F100\nM30\n", 0, 5},
        {"G00 X1 Y0\nG02 X11 Y0 I5 J0 F100\nM30\n", 11, 0},
    };
    for (const Case& c : cases) {
        const auto records = run(c.program);
        EXPECT_EQ(error(), 0) << c.program;
        const auto arc = std::find_if(records.begin(), records.end(),
                                      [](const auto& r) { return r.moveKind == 2 || r.moveKind == 3; });
        ASSERT_NE(arc, records.end()) << c.program;
        EXPECT_DOUBLE_EQ(arc->endPosition[0], c.x) << c.program;
        EXPECT_DOUBLE_EQ(arc->endPosition[1], c.y) << c.program;
    }
}

// Where each feed step of a program ends along one axis.
std::vector<double> feed_ends(const std::vector<InterpreterRecord>& records, int axis) {
    std::vector<double> ends;
    for (const InterpreterRecord& r : records)
        if (r.moveKind == 1) ends.push_back(r.endPosition[axis]);
    return ends;
}

// While a cycle is in force, a block with only the drilling-axis word drills
// the next hole to that depth, as a block with only R does.
TEST_F(MillInterpreterTest, LoneDrillingAxisWordDrillsAHole) {
    struct Case {
        const char* program;
        int axis;
        std::vector<double> bottoms;
    };
    const Case cases[] = {
        {"G00 X0 Y0 Z10\nG81 X1 Y1 Z-5 R1 F100\nZ-8\nG80\nM30\n", 2, {-5, -8}},
        {"G00 X0 Y0 Z10\nG81 X1 Y1 Z-5 R1 F100\nR3\nZ-8\nG80\nM30\n", 2, {-5, -5, -8}},
        {"G19 G00 X10 Y0 Z0\nG81 Y1 Z1 X-5 R1 F100\nX-8\nG80\nM30\n", 0, {-5, -8}},
        // Without a cycle the word is a plain move.
        {"G00 X0 Y0 Z10\nG81 X1 Y1 Z-5 R1 F100\nG80\nG01 Z-8\nM30\n", 2, {-5, -8}},
    };
    for (const Case& c : cases) {
        const auto records = run(c.program);
        EXPECT_EQ(error(), 0) << c.program;
        EXPECT_EQ(feed_ends(records, c.axis), c.bottoms) << c.program;
    }
}

// Under G68 every move turns about the centre from where the tool stands: a
// move along the normal leaves the plane axes alone, and a G68 given again
// starts from the rotated point.
TEST_F(MillInterpreterTest, RotatedMovesStartWhereTheToolStands) {
    struct Point {
        double x, y, z;
    };
    struct Case {
        const char* program;
        std::vector<Point> ends;
    };
    const Case cases[] = {
        {"G68 X0 Y0 R90\nG01 X10 Y0 F100\nM30\n", {{0, 10, 0}}},
        {"G00 X10 Y0 Z10\nG68 X0 Y0 R90\nG01 Z5 F100\nX10 Y0\nG91 X5\nG90 Y-5\nM30\n",
         {{10, 0, 10}, {10, 0, 5}, {0, 10, 5}, {0, 15, 5}, {5, 15, 5}}},
        // Y of the centre is the tool's.
        {"G00 X10 Y0\nG68 X5 R90\nG01 X10 Y0 F100\nX10 Y5\nM30\n", {{10, 0, 0}, {5, 5, 0}, {0, 5, 0}}},
        {"G68 X0 Y0 R90\nG01 X10 Y0 F100\nG68 X0 Y0 R180\nG01 X10 Y0\nM30\n", {{0, 10, 0}, {-10, 0, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<InterpreterRecord> moves;
        for (const InterpreterRecord& r : run(c.program))
            if (r.moveKind == 0 || r.moveKind == 1) moves.push_back(r);
        EXPECT_EQ(error(), 0) << c.program;
        ASSERT_EQ(moves.size(), c.ends.size()) << c.program;
        for (size_t i = 0; i < moves.size(); ++i) {
            EXPECT_NEAR(moves[i].endPosition[0], c.ends[i].x, 1e-9) << c.program << " move " << i;
            EXPECT_NEAR(moves[i].endPosition[1], c.ends[i].y, 1e-9) << c.program << " move " << i;
            EXPECT_NEAR(moves[i].endPosition[2], c.ends[i].z, 1e-9) << c.program << " move " << i;
        }
    }
}

}  // namespace
}  // namespace nolvex::turning
