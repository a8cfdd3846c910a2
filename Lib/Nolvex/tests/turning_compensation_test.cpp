// Nose-radius compensation: the corner computation on hand-worked corners,
// and the look-ahead that finds the deciding block and leaves the reader
// where it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Lib/Nolvex/tests/turning_fixture.h"
#include "Lib/Nolvex/turning/block_decoder.h"
#include "Lib/Nolvex/turning/block_output.h"
#include "Lib/Nolvex/turning/compensation_hooks.h"

namespace nolvex::turning::testing {
namespace {

class CompensationCornerTest : public TurningFixture {};

struct V2 {
    double x, y;
};

TEST_F(CompensationCornerTest, CornersOfLinesAndArcsUnderG17) {
    struct Case {
        const char* name;
        int side;
        double radius;
        int currentKind, nextKind;
        V2 move, next;          // increments of the current and the next block
        V2 centre, nextCentre;  // arc centres from each block's start
        bool startPending, cancel;
        int cornerMode, singleCycle;
        V2 start;  // compensated start of the current block
        int result;
        V2 end;
        int points;
        V2 point;  // the first inserted point
    };
    // Every corner lies at T = (10, 10); r = 1 unless the case says otherwise.
    const Case cases[] = {
        {"inside corner, G41 +X then +Y",
         41,
         1,
         1,
         1,
         {5, 0},
         {0, 5},
         {},
         {},
         false,
         false,
         0,
         0,
         {5, 11},
         0,
         {9, 11},
         0,
         {}},
        {"the same with start pending",
         41,
         1,
         1,
         1,
         {5, 0},
         {0, 5},
         {},
         {},
         true,
         false,
         0,
         0,
         {5, 10},
         0,
         {9, 10},
         0,
         {}},
        {"outside corner, G42", 42, 1, 1, 1, {5, 0}, {0, 5}, {}, {}, false, false, 0, 0, {5, 9}, 0, {11, 9}, 0, {}},
        {"outside corner, G42, cancel next",
         42,
         1,
         1,
         1,
         {5, 0},
         {0, 5},
         {},
         {},
         false,
         true,
         0,
         0,
         {5, 9},
         0,
         {11, 9},
         1,
         {11, 10}},
        {"outside corner, cancel, plain corner mode",
         42,
         1,
         1,
         1,
         {5, 0},
         {0, 5},
         {},
         {},
         false,
         true,
         1,
         0,
         {5, 9},
         0,
         {10, 9},
         0,
         {}},
        {"a negative radius swaps the side",
         41,
         -1,
         1,
         1,
         {5, 0},
         {0, 5},
         {},
         {},
         false,
         false,
         0,
         0,
         {5, 9},
         0,
         {11, 9},
         0,
         {}},
        {"straight on", 41, 1, 1, 1, {5, 0}, {5, 0}, {}, {}, false, false, 0, 0, {5, 11}, 0, {10, 11}, 0, {}},
        {"reversal", 41, 1, 1, 1, {5, 0}, {-5, 0}, {}, {}, false, false, 0, 0, {5, 11}, 0, {11, 11}, 1, {11, 9}},
        {"inside a turning cycle the corner is T",
         41,
         1,
         1,
         1,
         {5, 0},
         {0, 5},
         {},
         {},
         false,
         false,
         0,
         77,
         {5, 11},
         0,
         {10, 10},
         0,
         {}},
        {"line into a tangent arc",
         41,
         1,
         1,
         3,
         {5, 0},
         {5, 5},
         {},
         {0, 5},
         false,
         false,
         0,
         0,
         {5, 11},
         0,
         {10, 11},
         0,
         {}},
        {"the compensated line runs backwards",
         41,
         1,
         1,
         1,
         {1, 0},
         {0, 5},
         {},
         {},
         false,
         false,
         0,
         0,
         {9.5, 11},
         21,
         {},
         0,
         {}},
        {"a nose larger than the arc before a line",
         41,
         2,
         3,
         1,
         {0, 0},
         {5, 0},
         {0, 1},
         {},
         false,
         false,
         0,
         0,
         {10, 10},
         20,
         {},
         0,
         {}},
        {"the next compensated arc shrinks to nothing",
         41,
         1,
         3,
         3,
         {0, 0},
         {0, 0},
         {0, 3},
         {0, 1},
         false,
         false,
         0,
         0,
         {10, 10},
         5,
         {},
         0,
         {}},
    };
    for (const Case& c : cases) {
        Interpreter& in = interp();
        OutputStage& o = in.out;
        o = OutputStage{};
        in.image->cornerMode = static_cast<uint8_t>(c.cornerMode);
        in.modal->group[kSingleCycle] = c.singleCycle;
        in.modal->group[kCompensation] = c.side;
        o.compensationStartPending = c.startPending;
        const double t[6] = {10, 10, 0, 0, 0, 0};
        std::memcpy(o.targetPosition, t, sizeof t);
        o.moveIncrement[0] = c.move.x;
        o.moveIncrement[1] = c.move.y;
        o.nextMoveIncrement[0] = c.next.x;
        o.nextMoveIncrement[1] = c.next.y;
        o.arcCentreOffset[0] = c.centre.x;
        o.arcCentreOffset[1] = c.centre.y;
        o.nextArcCentreOffset[0] = c.nextCentre.x;
        o.nextArcCentreOffset[1] = c.nextCentre.y;
        in.machinePosition[0] = c.start.x;
        in.machinePosition[1] = c.start.y;
        ASSERT_EQ(ComputeCompensatedCorner(c.currentKind, c.nextKind, 17, c.side, c.cancel, c.radius), c.result)
            << c.name;
        if (c.result != 0) continue;
        EXPECT_NEAR(in.machinePosition[0], c.end.x, 1e-9) << c.name;
        EXPECT_NEAR(in.machinePosition[1], c.end.y, 1e-9) << c.name;
        ASSERT_EQ(o.cornerPointCount, c.points) << c.name;
        if (c.points > 0) {
            EXPECT_NEAR(o.cornerPoints[0][0], c.point.x, 1e-9) << c.name;
            EXPECT_NEAR(o.cornerPoints[0][1], c.point.y, 1e-9) << c.name;
        }
    }
}

TEST(CompensationVectorTest, UnitNormalPointsLeftUnderG41AndRightUnderG42) {
    PlaneVector n{};
    ASSERT_TRUE(UnitNormal(41, 3, 0, n));
    EXPECT_DOUBLE_EQ(n.x, 0);
    EXPECT_DOUBLE_EQ(n.y, 1);
    ASSERT_TRUE(UnitNormal(42, 0, 2, n));
    EXPECT_DOUBLE_EQ(n.x, 1);
    EXPECT_DOUBLE_EQ(n.y, 0);
    EXPECT_FALSE(UnitNormal(41, 0.000000001, 0, n));
    EXPECT_FALSE(UnitDirection(0, 0, n));
}

class CompensationLookAheadTest : public TurningFixture {
protected:
    void SetUp() override {
        TurningFixture::SetUp();
        image->tools[0].radiusGeometry = 0.5;
    }
    // End points (X, Z) of the moves of a program.
    std::vector<V2> ends(const std::string& program) {
        std::vector<V2> points;
        for (const InterpreterRecord& r : run(program))
            if (r.moveKind == 0 || r.moveKind == 1 || r.moveKind == 2 || r.moveKind == 3)
                points.push_back({r.endPosition[0], r.endPosition[2]});
        return points;
    }
};

TEST_F(CompensationLookAheadTest, CompensationSwitchedOnInAnArcFails) {
    run("G0 X0 Z0 T1\nG41 G2 X10 Z-10 R10 F0.1\nM30\n");
    EXPECT_EQ(error(), 1007);
}

TEST_F(CompensationLookAheadTest, DwellsAndNormalAxisMovesDoNotDecideTheCorner) {
    const std::string head = "G18 G0 X20 Z5 T1\nG42 G1 X20 Z0 F0.1\nG1 Z-20\n";
    const std::string tail = "X30\nG40 G0 X40 Z5\nM30\n";
    const auto plain = ends(head + tail);
    const auto dwell = ends(head + "G4 P100\n" + tail);
    const auto normal = ends(head + "Y5\n" + tail);
    ASSERT_EQ(plain.size(), 5u);
    EXPECT_DOUBLE_EQ(plain[2].x, 20.5);
    EXPECT_DOUBLE_EQ(plain[2].y, -19.5) << "the inside corner of Z-20 and X30";
    for (const auto* other : {&dwell, &normal}) {
        ASSERT_GE(other->size(), 3u);
        EXPECT_DOUBLE_EQ((*other)[2].x, plain[2].x);
        EXPECT_DOUBLE_EQ((*other)[2].y, plain[2].y);
    }
}

TEST_F(CompensationLookAheadTest, CoordinateSettingAheadLeavesTheProgrammedPoint) {
    const auto records = run("G18 G0 X20 Z5 T1\nG42 G1 X20 Z0 F0.1\nG1 Z-20\nG92 X0\nG1 X5\nM30\n");
    ASSERT_GE(records.size(), 4u);
    EXPECT_DOUBLE_EQ(records[2].endPosition[0], 20) << "no offset: the G92 block stops the look-ahead";
    EXPECT_DOUBLE_EQ(records[2].endPosition[2], -20);
    EXPECT_EQ(records[3].moveKind, 92) << "and no corner record follows";
}

TEST_F(CompensationLookAheadTest, ABlockBeforeTheProgramEndKeepsItsProgrammedPoint) {
    const auto records = run("G18 G0 X20 Z5 T1\nG42 G1 X20 Z0 F0.1\nM30\n");
    ASSERT_EQ(error(), 0);
    ASSERT_EQ(records.size(), 3u) << "the look-ahead does not read on past the end";
    EXPECT_DOUBLE_EQ(records[1].endPosition[0], 20);
    EXPECT_DOUBLE_EQ(records[1].endPosition[2], 0);
}

TEST_F(CompensationLookAheadTest, CornerRecordsCarryTheBlocksFeedInMillimetres) {
    image->inchDefault = 1;
    image->tools[0].radiusGeometry = 0.02;
    const auto records = run("G20 G18 G0 X1 Z0.2 T1\nG42 G1 X1 Z0 F0.004\nG1 Z-1\nG40 G1 X0.5 Z-1.5\nM30\n");
    ASSERT_EQ(error(), 0);
    ASSERT_GE(records.size(), 6u);
    // Z-1 turns outwards into the cancel: a corner record of the same block
    // follows it.
    EXPECT_NEAR(records[2].feed, 0.1016, 1e-12);
    EXPECT_EQ(records[3].moveKind, 1);
    EXPECT_EQ(records[3].lineNumber, records[2].lineNumber);
    EXPECT_EQ(records[4].lineNumber, records[2].lineNumber + 1);
    EXPECT_NEAR(records[3].feed, records[2].feed, 1e-12);
}

// The controller positions the tool's tip: every compensated point is the
// nose centre moved once by the tip direction, also where a block keeps the
// point of the block before it.
TEST_F(CompensationLookAheadTest, EveryCompensatedPointIsShiftedOnceByItsTipDirection) {
    struct Point {
        double x, z;
        bool compensated;
    };
    struct Case {
        const char* name;
        const char* program;
        std::vector<Point> moves;  // nose-centre end points, worked out by hand
    };
    // G18 G42 with r = 0.5: Z is the abscissa, X the ordinate, and the nose
    // sits on the right of the travel (X+0.5 along -Z, X-0.5 along +Z). The
    // start block ends on the offset of the block after it; a corner into
    // the cancel that turns left ends at T + r x nu.
    const Case cases[] = {
        // Z0 stays put: it keeps the point before it (X15.5 Z0); Z-20 turns
        // left into the cancel: X15.5 Z-20.
        {"zero-length move",
         "G18 G0 X15 Z5 T1\nG42 G1 X15 Z0 F0.1\nG1 Z0\nG1 Z-20\nG40 G0 X30 Z5\nM30\n",
         {{15, 5, false}, {15.5, 0, true}, {15.5, 0, true}, {15.5, -20, true}, {30, 5, false}}},
        // A straight continuation ends on both offsets at once: T + r x nw.
        {"collinear moves",
         "G18 G0 X15 Z5 T1\nG42 G1 X15 Z0 F0.1\nG1 Z-10\nG1 Z-20\nG40 G0 X30 Z5\nM30\n",
         {{15, 5, false}, {15.5, 0, true}, {15.5, -10, true}, {15.5, -20, true}, {30, 5, false}}},
        // Z-10 then back to Z-5 (a reversal, below 1 degree): the move ends
        // at T + r x nu + r x u = X15.5 Z-10.5 and a corner record goes to
        // T + r x nw - r x w = X14.5 Z-10.5; Z-5 turns left into the cancel
        // towards X5 Z0: X14.5 Z-5.
        {"reversing moves",
         "G18 G0 X15 Z5 T1\nG42 G1 X15 Z0 F0.1\nG1 Z-10\nG1 Z-5\nG40 G0 X5 Z0\nM30\n",
         {{15, 5, false}, {15.5, 0, true}, {15.5, -10.5, true}, {14.5, -10.5, true}, {14.5, -5, true}, {5, 0, false}}},
    };
    // The tip shift (X, Z) per direction, in units of the nose radius.
    const int shift[10][2] = {{0, 0}, {-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {0, -1}, {-1, 0}, {0, 1}, {1, 0}, {0, 0}};
    for (int tip = 0; tip <= 9; ++tip) {
        image->tools[0].tipDirection = static_cast<uint8_t>(tip);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", tip " + std::to_string(tip));
            const auto moves = ends(c.program);
            EXPECT_EQ(error(), 0);
            ASSERT_EQ(moves.size(), c.moves.size());
            for (size_t k = 0; k < moves.size(); ++k) {
                const Point& p = c.moves[k];
                EXPECT_NEAR(moves[k].x, p.x + (p.compensated ? 0.5 * shift[tip][0] : 0), 1e-9) << "move " << k;
                EXPECT_NEAR(moves[k].y, p.z + (p.compensated ? 0.5 * shift[tip][1] : 0), 1e-9) << "move " << k;
            }
        }
    }
}

TEST_F(CompensationLookAheadTest, TheLookAheadLeavesTheReaderWhereItWas) {
    load("G18 G0 X20 Z5 T1\nG42 G1 X20 Z0 F0.1\nG1 Z-20\n#1=#1+1\nX30\nG40 G0 X40 Z5\nM30\n");
    Interpreter& in = interp();
    std::vector<int> lines;
    for (int k = 0; k < 7; ++k) {
        ASSERT_EQ(DecodeNextBlock(in.channelProgramPath).code, 0);
        const long offset = in.reader.fileOffset;
        const int line = in.modal->lineNumber;
        const double feed = in.modal->feed;
        ASSERT_EQ(FillBlockBuffer(0).code, 0);
        EXPECT_EQ(in.reader.fileOffset, offset) << "block " << k;
        EXPECT_EQ(in.modal->lineNumber, line) << "block " << k;
        EXPECT_EQ(in.modal->feed, feed) << "block " << k;
        lines.push_back(in.output->records[0].lineNumber);
        if (in.block->programEnd) break;
    }
    EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 5, 6, 7}));
}

}  // namespace
}  // namespace nolvex::turning::testing
