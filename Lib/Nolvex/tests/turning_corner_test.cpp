// Chamfers, fillets and angle lines: the errors each request can meet, and
// the shortened and inserted moves of the corner geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "Lib/Nolvex/tests/turning_fixture.h"
#include "Lib/Nolvex/turning/corner_hooks.h"

namespace nolvex::turning::testing {
namespace {

class CornerTest : public TurningFixture {};

// Each program starts from X0 Z0, so the lengths can be read straight from the words. The expected
// code is the table's number plus 1000.
TEST_F(CornerTest, RequestsThatCannotBeResolvedEndTheRun) {
    struct Case {
        const char* name;
        const char* program;
        int code;
    };
    // A line at 90 degrees keeps its Z and so cannot reach Z-10, just as one at 0 degrees cannot
    // reach X10. A chamfer must fit on both neighbours: C5 is too long for the 4 of Z-4 in its own
    // block, and for the 3 of X3 in the next. Two lines at 180 degrees are parallel and have no
    // corner point.
    const Case cases[] = {
        {"angle along X with Z given", "G0 X0 Z0\nG1 Z-10 ,A90 F0.1\nM30\n", 26},
        {"angle along Z with X given", "G0 X0 Z0\nG1 X10 ,A0 F0.1\nM30\n", 25},
        {"angle in an arc block", "G0 X0 Z0\nG2 X10 ,A30 F0.1\nM30\n", 28},
        {"chamfer longer than its move", "G0 X0 Z0\nG1 Z-4 ,C5 F0.1\nX20\nM30\n", 22},
        {"chamfer longer than the next move", "G0 X0 Z0\nG1 Z-10 ,C5 F0.1\nX3\nM30\n", 23},
        {"next move without length", "G0 X0 Z0\nG1 Z-10 ,C2 F0.1\nX0\nM30\n", 24},
        {"negative chamfer", "G0 X0 Z0\nG1 Z-10 ,C-1 F0.1\nX3\nM30\n", 32},
        {"two parallel angle lines", "G0 X0 Z0\nG1 ,A180 F0.1\nG1 X20 Z-20 ,A180\nM30\n", 27},
        {"angle-only block before a block without angle", "G0 X0 Z0\nG1 ,A180 F0.1\nG1 X20 Z-20\nM30\n", 29},
        {"next angle line without both words", "G0 X0 Z0\nG1 ,A180 F0.1\nG1 X20 ,A135\nM30\n", 30},
    };
    for (const Case& c : cases) {
        run(c.program);
        EXPECT_EQ(error(), 1000 + c.code) << c.name;
    }
}

TEST(CornerGeometryTest, ShortensTheMoveAndShapesTheInsertedOne) {
    struct Case {
        const char* name;
        int kind;
        double size;
        double current[2], next[2];  // increments on (Z, X) under G18
        int result;
        // These pairs are in (Z, X) order too. The two ends are absolute, but the centre is
        // measured from the start of the inserted arc: from Z-18 X0 an offset of (0, 2) gives Z-18
        // X2, which is 2 from both arc ends.
        double end[2], inserted[2], centre[2];
        int insertedKind;
    };
    // Corner point Z-20 X0 in every case.
    const Case cases[] = {
        {"chamfer at a right angle", 1, 2, {-20, 0}, {0, 20}, 0, {-18, 0}, {-20, 2}, {0, 0}, 1},
        {"fillet at a right angle turning right", 2, 2, {-20, 0}, {0, 20}, 0, {-18, 0}, {-20, 2}, {0, 2}, 2},
        {"fillet turning left", 2, 2, {-20, 0}, {0, -20}, 0, {-18, 0}, {-20, -2}, {0, -2}, 3},
        {"chamfer on a 45 degree turn",
         1,
         2,
         {-20, 0},
         {-10, 10},
         0,
         {-18, 0},
         {-20 - std::sqrt(2.0), std::sqrt(2.0)},
         {0, 0},
         1},
        {"collinear moves insert nothing", 1, 2, {-20, 0}, {-10, 0}, -1, {}, {}, {}, 0},
    };
    const double e[6] = {0, 0, -20, 0, 0, 0};
    for (const Case& c : cases) {
        // Turns the (Z, X) pairs into axis order, X at index 0 and Z at index 2; the checks below
        // swap them back the same way.
        const double current[6] = {c.current[1], 0, c.current[0], 0, 0, 0};
        const double next[6] = {c.next[1], 0, c.next[0], 0, 0, 0};
        CornerShape shape{};
        ASSERT_EQ(CornerGeometry(1, 1, current, next, c.kind, c.size, e, 18, 0.01, shape), c.result) << c.name;
        // With -1 there is no corner to insert, so the shape is not compared.
        if (c.result != 0) continue;
        EXPECT_NEAR(shape.currentEnd[2], c.end[0], 1e-9) << c.name;
        EXPECT_NEAR(shape.currentEnd[0], c.end[1], 1e-9) << c.name;
        EXPECT_NEAR(shape.insertedEnd[2], c.inserted[0], 1e-9) << c.name;
        EXPECT_NEAR(shape.insertedEnd[0], c.inserted[1], 1e-9) << c.name;
        EXPECT_NEAR(shape.arcCentre[2], c.centre[0], 1e-9) << c.name;
        EXPECT_NEAR(shape.arcCentre[0], c.centre[1], 1e-9) << c.name;
        EXPECT_EQ(shape.insertedKind, c.insertedKind) << c.name;
    }
    CornerShape shape{};
    const double line[6] = {0, 0, -20, 0, 0, 0}, up[6] = {20, 0, 0, 0, 0, 0};
    EXPECT_EQ(CornerGeometry(1, 2, line, up, 1, 2, e, 18, 0.01, shape), -1) << "a chamfer before an arc is ignored";
}

}  // namespace
}  // namespace nolvex::turning::testing
