// Cutter radius compensation: compensated tool paths of small programs
// against corner points worked out by hand (tool radius 0.25, compensation
// on the left unless stated), overcut handling and the messages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "control/kernel/exec/comp_stage.h"
#include "control/kernel/exec/cutter_comp.h"
#include "control/kernel/tests/exec_test_support.h"

namespace {

struct Segment {
    double x0, y0, x1, y1;
};

class CutterCompTest : public exec_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        StartMill();
        ctx->toolOffsets[1] = 0.25;
        ctx->toolOffsets[2] = 0.1;
        comp_set_depth(1);
    }
    void TearDown() override {
        comp_set_depth(1);
        EngineFixture::TearDown();
    }

    // The XY path of the moves that ran, in order (moves without XY motion left out).
    std::vector<Segment> Path() const {
        std::vector<Segment> out;
        for (const auto& s : started) {
            if (s.type != CMD_FEED_MOVE && s.type != CMD_RAPID) continue;
            const LineMoveData& l = s.copy.line;
            if (!(l.end.mask & 0x3)) continue;
            out.push_back({l.start[0], l.start[1], l.end.v[0], l.end.v[1]});
        }
        return out;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& s : StartedOf(CMD_MESSAGE)) out.push_back(s.copy.message.text);
        return out;
    }
    void ExpectPath(const std::vector<Segment>& expected, const std::string& name) {
        const std::vector<Segment> got = Path();
        ASSERT_EQ(got.size(), expected.size()) << name;
        for (size_t i = 0; i < got.size(); ++i) {
            const Segment& g = got[i];
            const Segment& e = expected[i];
            EXPECT_NEAR(g.x0, e.x0, 1e-6) << name << " segment " << i;
            EXPECT_NEAR(g.y0, e.y0, 1e-6) << name << " segment " << i;
            EXPECT_NEAR(g.x1, e.x1, 1e-6) << name << " segment " << i;
            EXPECT_NEAR(g.y1, e.y1, 1e-6) << name << " segment " << i;
        }
    }
};

const double kCut90 = 3 + 0.25 * (std::sqrt(2.0) - 1);  // 3.10355...
const double kTan15 = 0.25 * std::tan(15 * 3.14159265358979323846 / 180);
const double kC30 = std::cos(30 * 3.14159265358979323846 / 180);

TEST_F(CutterCompTest, CornersAreJoinedByTheirTurn) {
    struct Case {
        std::string name;
        std::vector<std::string> program;
        std::vector<Segment> path;
    } cases[] = {
        {"inside 90 degrees: the offset lines meet",
         {"G0 X0 Y0", "G41 D1 G1 X1 Y0 F10", "X3 Y0", "X3 Y2", "G40 X3 Y3"},
         {{0, 0, 1, 0.25}, {1, 0.25, 2.75, 0.25}, {2.75, 0.25, 2.75, 2}, {2.75, 2, 3, 3}}},
        {"outside 90 degrees: a cut line at R from the corner",
         {"G0 X0 Y0", "G41 D1 G1 X1 Y0 F10", "X3 Y0", "X3 Y-2", "G40 X3 Y-3"},
         {{0, 0, 1, 0.25},
          {1, 0.25, kCut90, 0.25},
          {kCut90, 0.25, 3.25, kCut90 - 3},
          {3.25, kCut90 - 3, 3.25, -2},
          {3.25, -2, 3, -3}}},
        {"reversal: extended R beyond the corner and joined",
         {"G0 X0 Y0", "G41 D1 G1 X1 Y0 F10", "X3 Y0", "X1 Y0", "G40 X0 Y0"},
         {{0, 0, 1, 0.25},
          {1, 0.25, 3.25, 0.25},
          {3.25, 0.25, 3.25, -0.25},
          {3.25, -0.25, 1, -0.25},
          {1, -0.25, 0, 0}}},
        {"30 degrees away from the side: extended offset lines meet",
         {"G0 X0 Y0", "G41 D1 G1 X1 Y0 F10", "X3 Y0", "X" + std::to_string(3 + 2 * kC30) + " Y-1",
          "G40 X" + std::to_string(3 + 4 * kC30) + " Y-2"},
         {{0, 0, 1, 0.25},
          {1, 0.25, 3 + kTan15, 0.25},
          {3 + kTan15, 0.25, 3 + 2 * kC30 + 0.125, -1 + 0.25 * kC30},
          {3 + 2 * kC30 + 0.125, -1 + 0.25 * kC30, 3 + 4 * kC30, -2}}},
        {"right side, inside 90 degrees",
         {"G0 X0 Y0", "G42 D1 G1 X1 Y0 F10", "X3 Y0", "X3 Y-2", "G40 X3 Y-3"},
         {{0, 0, 1, -0.25}, {1, -0.25, 2.75, -0.25}, {2.75, -0.25, 2.75, -2}, {2.75, -2, 3, -3}}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RunLines({"G40 G0 X0 Y0 Z0"}), STOP_NORMAL);
        started.clear();
        ASSERT_EQ(RunLines(c.program), STOP_NORMAL) << c.name << ": " << StopText();
        ExpectPath(c.path, c.name);
        EXPECT_TRUE(Messages().empty()) << c.name;
    }
}

// A look-ahead hook that leaves moves as programmed, as a verify run's
// recorder does: axes that stand still stay in the move's mask.
int32_t keep_moves_as_programmed(void*, void*, int32_t) { return 1; }

TEST_F(CutterCompTest, MovesWithoutPlaneMotionRunAtTheCornerPoint) {
    // CAM output often repeats the plane words on a plunge: the tool must
    // stay at the offset corner all the same, not drop onto the contour.
    for (const bool hooked : {false, true}) {
        for (const std::string plunge : {"Z-1", "X3 Y0 Z-1"}) {
            const std::string name = plunge + (hooked ? ", moves kept as programmed" : "");
            ctl_set_message_hook(ctx, CMD_FEED_MOVE, hooked ? keep_moves_as_programmed : nullptr,
                                 handler_message_bit(HM_LOOKAHEAD));
            ASSERT_EQ(RunLines({"G40 G0 X0 Y0 Z0"}), STOP_NORMAL);
            started.clear();
            ASSERT_EQ(RunLines({"G0 X0 Y0 Z0", "G41 D1 G1 X1 Y0 F10", "X3 Y0", plunge, "X3 Y2", "G40 X3 Y3"}),
                      STOP_NORMAL)
                << name << ": " << StopText();
            bool seen = false;
            for (const auto& s : StartedOf(CMD_FEED_MOVE)) {
                if (s.copy.line.end.v[2] != -1 || s.copy.line.start[2] != 0) continue;
                seen = true;
                EXPECT_NEAR(s.copy.line.start[0], 2.75, 1e-9) << name << ": the plunge waits for the corner";
                EXPECT_NEAR(s.copy.line.start[1], 0.25, 1e-9) << name;
                EXPECT_NEAR(s.copy.line.end.v[0], 2.75, 1e-9) << name << ": the plunge stays at the corner";
                EXPECT_NEAR(s.copy.line.end.v[1], 0.25, 1e-9) << name;
                EXPECT_EQ(s.copy.line.end.mask & 0x3, 0) << name << ": nothing moves in the plane";
            }
            EXPECT_TRUE(seen) << name;
            ExpectPath({{0, 0, 1, 0.25}, {1, 0.25, 2.75, 0.25}, {2.75, 0.25, 2.75, 2}, {2.75, 2, 3, 3}}, name);
            EXPECT_NEAR(ctx->axes[2].position, -1, 1e-9) << name;
        }
    }
    ctl_set_message_hook(ctx, CMD_FEED_MOVE, nullptr, 0);
}

TEST_F(CutterCompTest, ASlotNarrowerThanTheToolDropsTheOvercuttingMove) {
    ASSERT_EQ(RunLines({"G0 X0 Y0", "G41 D1 G1 X1 Y0 F10", "X3 Y0", "X3 Y0.3", "X1 Y0.3", "G40 X0 Y0.3"}), STOP_NORMAL)
        << StopText();
    for (const Segment& s : Path())
        EXPECT_FALSE(std::fabs(s.x0 - 2.75) < 1e-9 && std::fabs(s.x1 - 2.75) < 1e-9)
            << "the move up the slot end would cut back down: dropped";
    EXPECT_TRUE(Messages().empty());
}

// A bump narrower than the tool: its walls would cut backwards and are
// dropped, and the path is joined again straight across to the offset of
// its top. The tool keeps its radius above the contour on both sides: it
// never stands on the contour at the bump's foot or its top corner.
TEST_F(CutterCompTest, ABumpNarrowerThanTheToolIsSteppedOverAtItsOffset) {
    ASSERT_EQ(
        RunLines({"G0 X0 Y0", "G41 D1 G1 X1 Y0 F10", "X2 Y0", "X2 Y0.1", "X2.1 Y0.1", "X2.1 Y0", "X4 Y0", "G40 X5 Y0"}),
        STOP_NORMAL)
        << StopText();
    const std::vector<Segment> path = Path();
    for (size_t i = 1; i + 1 < path.size(); ++i)
        EXPECT_GE(path[i].y1, 0.25 - 1e-9)
            << "segment " << i << " ends at (" << path[i].x1 << ", " << path[i].y1 << "): the tool cuts into the part";
    ExpectPath({{0, 0, 1, 0.25},
                {1, 0.25, 2, 0.25},
                {2, 0.25, 2, 0.35},
                {2, 0.35, 2.1, 0.35},
                {2.1, 0.35, 2.1, 0.25},
                {2.1, 0.25, 4, 0.25},
                {4, 0.25, 5, 0}},
               "the bump");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CutterCompTest, AnOvercutWithNothingBeforeItIsReported) {
    ASSERT_EQ(RunLines({"G0 X0 Y0", "G41 D1 G1 X0.1 Y0 F10", "X0.1 Y1", "G40 X0.1 Y2"}), STOP_NORMAL) << StopText();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"ERROR! Motion will cause overcutting."}));
}

TEST_F(CutterCompTest, ProgramEndWithCompensationOnWarns) {
    ASSERT_EQ(RunLines({"G0 X0 Y0", "G41 D1 G1 X1 Y0 F10", "X2 Y0"}), STOP_NORMAL) << StopText();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Warning! Cutter Comp should be cancelled before Program End"}));
    const std::vector<Segment> path = Path();
    ASSERT_FALSE(path.empty());
    EXPECT_NEAR(path.back().x1, 2, 1e-9);
    EXPECT_NEAR(path.back().y1, 0.25, 1e-9) << "the last element ends at its offset end";
}

TEST_F(CutterCompTest, ChangingTheOffsetOnAnArcIsRefused) {
    EXPECT_EQ(RunLines({"G0 X0 Y0", "G41 D1 G1 X1 Y0 F10", "D2", "G3 X2 Y1 I0 J1"}), STOP_PARSE_ERROR);
    EXPECT_EQ(StopText(), "Can't start Cutter Comp. or change offsets on arc");
}

// The refused arc ends the run at its own line: the motion before it runs,
// the last arc up to its offset end, and nothing the compensation makes
// after it (the moves that follow, or lines joining them to the path
// across the refused arc).
TEST_F(CutterCompTest, ARefusedArcStopsTheRunBeforeAnyLaterMotion) {
    EXPECT_EQ(RunLines({"G0 X0 Y0", "G41 D1 G1 X1 Y0 F10", "G3 X2 Y1 I0 J1", "D2", "G3 X3 Y2 I0 J1", "G1 X4 Y2",
                        "G40 X5 Y2"}),
              STOP_PARSE_ERROR);
    EXPECT_EQ(StopText(), "Can't start Cutter Comp. or change offsets on arc");
    ASSERT_NE(ctx->errorRecord, nullptr);
    EXPECT_EQ(ctx->errorRecord->line, 4) << "the error names the refused arc's line";
    const LineMoveData* last = nullptr;
    for (const auto& s : started) {
        if (s.type != CMD_FEED_MOVE && s.type != CMD_RAPID) continue;
        last = &s.copy.line;
        EXPECT_LE(last->end.v[0], 2 + 1e-9) << "a move beyond the last valid arc ran";
        EXPECT_LE(last->end.v[1], 1 + 1e-9) << "a move beyond the last valid arc ran";
    }
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(last->end.v[0], 1.75, 1e-9) << "the last valid arc ends at its offset end";
    EXPECT_NEAR(last->end.v[1], 1, 1e-9);
}

// G39 turns around the corner on the side the tool is on: with a negative
// offset G41 puts the tool on the right, where G42 with the positive one
// puts it, and the corner arc is the same short one.
TEST_F(CutterCompTest, ACornerArcTurnsOnTheSideTheToolIsOn) {
    ctx->toolOffsets[3] = -0.25;
    for (const std::string start : {"G42 D1", "G41 D3"}) {
        ASSERT_EQ(RunLines({"G40 G0 X0 Y0 Z0"}), STOP_NORMAL);
        started.clear();
        ASSERT_EQ(RunLines({"G0 X0 Y0", start + " G1 X1 Y0 F10", "G39 X1 Y1", "G1 X1 Y1", "G40 X1 Y2"}), STOP_NORMAL)
            << start << ": " << StopText();
        std::vector<Segment> chords;
        for (const auto& st : StartedOf(CMD_FEED_MOVE))
            if (st.copy.line.flags & LINE_CHORD_MARK)
                chords.push_back(
                    {st.copy.line.start[0], st.copy.line.start[1], st.copy.line.end.v[0], st.copy.line.end.v[1]});
        ASSERT_FALSE(chords.empty()) << start;
        EXPECT_NEAR(chords.front().x0, 1, 1e-9) << start;
        EXPECT_NEAR(chords.front().y0, -0.25, 1e-9) << start;
        EXPECT_NEAR(chords.back().x1, 1.25, 1e-9) << start;
        EXPECT_NEAR(chords.back().y1, 0, 1e-9) << start;
        for (const Segment& c : chords) {
            EXPECT_NEAR(std::hypot(c.x1 - 1, c.y1), 0.25, 1e-9) << start;
            EXPECT_TRUE(c.x1 >= 1 - 1e-9 && c.y1 <= 1e-9)
                << start << ": the quarter outside the corner, not the long way";
        }
    }
}

// An outside corner that turns by a hair: its arc would be shorter than
// the least move, which an arc takes for a full circle; the tool must not
// circle the corner into the part.
TEST_F(CutterCompTest, AnOutsideCornerThatHardlyTurnsIsJoinedByALine) {
    const struct {
        const char* side;
        const char* corner;
        double offsetY;  // where the tool runs, beside the X axis
    } corners[] = {{"G41 D1", "G39 X2 Y-0.0002", 0.25}, {"G42 D1", "G39 X2 Y0.0002", -0.25}};
    for (const auto& c : corners) {
        ASSERT_EQ(RunLines({"G40 G0 X0 Y0 Z0"}), STOP_NORMAL);
        started.clear();
        ASSERT_EQ(RunLines({"G0 X0 Y0", std::string(c.side) + " G1 X1 Y0 F10", c.corner, "G1 X2 Y0", "G40 X3 Y0"}),
                  STOP_NORMAL)
            << c.corner << ": " << StopText();
        for (const auto& st : StartedOf(CMD_FEED_MOVE)) {
            const double x = st.copy.line.end.v[0], y = st.copy.line.end.v[1];
            if (x > 2.5) continue;  // the cancelling move back to the path
            EXPECT_NEAR(y, c.offsetY, 0.001)
                << c.side << " " << c.corner << ": the tool went round to (" << x << ", " << y << ")";
        }
    }
}

TEST_F(CutterCompTest, AnArcKeepsItsCentreAndGrowsByTheRadius) {
    // Left of a counter-clockwise arc is its inside: the offset radius shrinks by 0.25.
    ASSERT_EQ(RunLines({"G0 X0 Y0", "G41 D1 G1 X1 Y0 F10", "G3 X2 Y1 I0 J1", "G1 X2 Y3", "G40 X2 Y4"}), STOP_NORMAL)
        << StopText();
    // The simulation cuts the arc as chords: every chord point lies on the offset circle.
    std::vector<Segment> chords;
    for (const auto& st : StartedOf(CMD_FEED_MOVE))
        if (st.copy.line.flags & LINE_CHORD_MARK)
            chords.push_back(
                {st.copy.line.start[0], st.copy.line.start[1], st.copy.line.end.v[0], st.copy.line.end.v[1]});
    ASSERT_GE(chords.size(), 2u);
    EXPECT_NEAR(chords.front().x0, 1, 1e-9);
    EXPECT_NEAR(chords.front().y0, 0.25, 1e-9);
    EXPECT_NEAR(chords.back().x1, 1.75, 1e-9);
    EXPECT_NEAR(chords.back().y1, 1, 1e-9);
    for (const Segment& c : chords) EXPECT_NEAR(std::hypot(c.x1 - 1, c.y1 - 1), 0.75, 1e-9);
}

TEST_F(CutterCompTest, ArcsJoinLinesSmoothlyAndAroundOutsideCorners) {
    struct Case {
        std::string name;
        std::vector<std::string> program;
        std::vector<Segment> lines;  // the moves that are not arc chords
        Segment arc;                 // first chord start, last chord end
        double cx, cy, r;            // every chord point on this circle
    } cases[] = {
        {"tangent line into the outside of an arc",
         {"G0 X0 Y0", "G41 D1 G1 X1 Y0 F10", "X3 Y0", "G2 X4 Y-1 I0 J-1", "G1 G40 X4 Y-2"},
         {{0, 0, 1, 0.25}, {1, 0.25, 3, 0.25}, {4.25, -1, 4, -2}},
         {3, 0.25, 4.25, -1},
         3,
         -1,
         1.25},
        {"outside corner into an arc: cut line, then onto the arc",
         {"G0 X0 Y0", "G41 D1 G1 X1 Y0 F10", "X3 Y0", "G2 X2 Y-1 I-1 J0", "G1 G40 X1 Y-1"},
         {{0, 0, 1, 0.25},
          {1, 0.25, kCut90, 0.25},
          {kCut90, 0.25, 3.25, kCut90 - 3},
          {3.25, kCut90 - 3, 3.25, 0},
          {2, -1.25, 1, -1}},
         {3.25, 0, 2, -1.25},
         2,
         0,
         1.25},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RunLines({"G40 G0 X0 Y0 Z0"}), STOP_NORMAL);
        started.clear();
        ASSERT_EQ(RunLines(c.program), STOP_NORMAL) << c.name << ": " << StopText();
        std::vector<Segment> lines, chords;
        for (const auto& st : started) {
            if (st.type != CMD_FEED_MOVE && st.type != CMD_RAPID) continue;
            const LineMoveData& l = st.copy.line;
            if (!(l.end.mask & 0x3)) continue;
            const Segment seg{l.start[0], l.start[1], l.end.v[0], l.end.v[1]};
            ((l.flags & LINE_CHORD_MARK) ? chords : lines).push_back(seg);
        }
        ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_NEAR(lines[i].x0, c.lines[i].x0, 1e-6) << c.name << " line " << i;
            EXPECT_NEAR(lines[i].y0, c.lines[i].y0, 1e-6) << c.name << " line " << i;
            EXPECT_NEAR(lines[i].x1, c.lines[i].x1, 1e-6) << c.name << " line " << i;
            EXPECT_NEAR(lines[i].y1, c.lines[i].y1, 1e-6) << c.name << " line " << i;
        }
        ASSERT_FALSE(chords.empty()) << c.name;
        EXPECT_NEAR(chords.front().x0, c.arc.x0, 1e-6) << c.name;
        EXPECT_NEAR(chords.front().y0, c.arc.y0, 1e-6) << c.name;
        EXPECT_NEAR(chords.back().x1, c.arc.x1, 1e-6) << c.name;
        EXPECT_NEAR(chords.back().y1, c.arc.y1, 1e-6) << c.name;
        for (const Segment& ch : chords) EXPECT_NEAR(std::hypot(ch.x1 - c.cx, ch.y1 - c.cy), c.r, 1e-6) << c.name;
    }
}

// A block that holds the look-ahead until it has run (a pause that lets
// the operator jog; an input jump, in the program flow tests) cannot wait
// in the compensation for the next move, which the look-ahead may not read
// yet: the path before it ends at its offset end, as at the end of a
// program, and goes on from there. Along a straight contour the tool runs
// as without the block, and the program ends where it says.
TEST_F(CutterCompTest, ABlockThatHoldsTheLookAheadEndsTheHeldPath) {
    const std::vector<Segment> straight{{0, 0, 1, 0.25}, {1, 0.25, 2, 0.25}, {2, 0.25, 3, 0}};
    struct Case {
        std::string name;
        std::vector<std::string> program;
        std::vector<Segment> path;
    } cases[] = {
        {"pause between two moves", {"G0 X0 Y0", "G41 D1 G1 X1 F10", "M0 Q1", "G1 X2", "G40 G1 X3"}, straight},
        {"pause before the first move",
         {"G0 X0 Y0", "G41 D1", "M0 Q1", "G1 X1 Y0 F10", "X2 Y0", "G40 X3 Y0"},
         straight},
        {"pause between the end of compensation and the move that leaves it",
         {"G0 X0 Y0", "G41 D1 G1 X1 Y0 F10", "X2 Y0", "G40", "M0 Q1", "G1 X3 Y0"},
         {{0, 0, 1, 0.25}, {1, 0.25, 2, 0.25}, {2, 0.25, 2, 0}, {2, 0, 3, 0}}},
        {"pause at a corner: the first move ends at its offset end",
         {"G0 X0 Y0", "G41 D1 G1 X1 Y0 F10", "X3 Y0", "M0 Q1", "X3 Y2", "G40 X3 Y3"},
         {{0, 0, 1, 0.25}, {1, 0.25, 3, 0.25}, {3, 0.25, 2.75, 2}, {2.75, 2, 3, 3}}},
    };
    for (const int depth : {1, 5}) {
        comp_set_depth(depth);
        for (const Case& c : cases) {
            const std::string name = c.name + ", depth " + std::to_string(depth);
            ASSERT_EQ(RunLines({"G40 G0 X0 Y0 Z0"}), STOP_NORMAL);
            started.clear();
            Prepare(c.program);
            if (Run(5, 20000) != STOP_NORMAL) {
                ADD_FAILURE() << name << ": " << StopText();
                continue;
            }
            ExpectPath(c.path, name);
            EXPECT_NEAR(Position(0), c.path.back().x1, 1e-9) << name;
            EXPECT_NEAR(Position(1), c.path.back().y1, 1e-9) << name;
        }
    }
}

TEST(CompDepth, OnlyOneToThirtyTwo) {
    EXPECT_FALSE(comp_set_depth(0));
    EXPECT_FALSE(comp_set_depth(33));
    EXPECT_TRUE(comp_set_depth(32));
    EXPECT_EQ(comp_depth(), 32);
    EXPECT_TRUE(comp_set_depth(1));
}

}  // namespace

namespace {

// The look-ahead depth, with the compensation step fed directly.
class CompDepthTest : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override {
        blist_free_all(&out);
        blist_free_all(&hold);
        comp_reset();
        comp_set_depth(1);
    }
    void Feed(int moves) {
        CommandBlock* start = block_new_comp_start(CMD_COMP_START_LEFT, nullptr, 0, 1);
        comp_begin(start);
        block_free(start);
        for (int k = 0; k < moves; ++k) {
            AxisPoint end{{double(k + 1), double(k % 2), 0, 0}, POINT_MACHINE, 0x3};
            ASSERT_EQ(comp_process(nullptr, block_new_feed_move(end, 10, {double(k), double((k + 1) % 2), 0, 0}), &out,
                                   &hold),
                      0);
        }
    }
    BlockList out, hold;
};

TEST_P(CompDepthTest, FinishedElementsWaitUpToTheDepth) {
    const int depth = GetParam();
    ASSERT_TRUE(comp_set_depth(depth));
    Feed(40);
    // 40 elements: the last is pending, 39 are finished, `depth` of them wait.
    EXPECT_EQ(out.count, static_cast<uint32_t>(39 - depth));
}

INSTANTIATE_TEST_SUITE_P(Depths, CompDepthTest, ::testing::Values(1, 5, 32));

}  // namespace
