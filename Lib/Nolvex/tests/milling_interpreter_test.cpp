// The milling interpreter (linked with the milling build's routines): the
// power-on slots from the controller's parameters, the work-offset sums
// without the work shift, and words the milling dialect does not have.
#include <algorithm>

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

}  // namespace
}  // namespace nolvex::turning
