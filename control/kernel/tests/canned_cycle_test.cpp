// Canned cycles: the interpreter's set-up (levels, words, the rapid over the
// hole) and the executed third-axis moves, hole by hole, against fixtures
// worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "control/kernel/interp/canned_cycles.h"
#include "control/kernel/tests/exec_test_support.h"
#include "control/kernel/tests/nc_test_support.h"

namespace {

// --- set-up ------------------------------------------------------------------------

class CycleSetupTest : public ::testing::Test {
protected:
    // Cycle blocks reach their handler through this pointer, so it is set before a test runs any
    // line.
    void SetUp() override { m.interp->cannedCycle = interp_canned_cycle; }
    NcMachine m;
};

TEST_F(CycleSetupTest, TheFirstCycleBlockNeedsRThenZ) {
    EXPECT_EQ(m.run("G81 X1 Z-1"), IERR_CYCLE_NEEDS_R);
    EXPECT_TRUE(m.take_types().empty()) << "nothing is appended before the error";
    // Drops what the failed block left behind, so that the next line is judged as a first cycle
    // block again.
    interp_reset(m.interp);
    EXPECT_EQ(m.run("G81 X1 R0.1"), IERR_CYCLE_NEEDS_Z);
    EXPECT_TRUE(m.take_types().empty());
}

TEST_F(CycleSetupTest, LaterBlocksReuseTheStoredLevels) {
    ASSERT_EQ(m.run("G0 Z2"), 0);
    ASSERT_EQ(m.run("G81 G99 X1 Y1 R0.1 Z-0.5 F5"), 0);
    // The first rapid is the G0 Z2; the cycle block itself adds the rapid over the hole and the
    // cycle. Taking the types also empties the list, so the counts below start from zero.
    EXPECT_EQ(m.take_types(), (std::vector<uint32_t>{CMD_RAPID, CMD_RAPID, CMD_CANNED_CYCLE}));
    // The initial level is the height at which the cycle was called, here the 2 from G0 Z2.
    EXPECT_DOUBLE_EQ(m.interp->cycle.initialLevel, 2.0);
    EXPECT_DOUBLE_EQ(m.interp->cycle.rLevel, 0.1);
    EXPECT_DOUBLE_EQ(m.interp->cycle.bottom, -0.5);

    ASSERT_EQ(m.run("X3 Y1"), 0) << "R and Z are not needed again";
    // The rapid over the hole and the cycle, as for the first block, though this line names
    // neither a cycle nor a level.
    ASSERT_EQ(m.out.count, 2u);
    const CannedCycleData& c = m.out.last->cycle;
    EXPECT_EQ(c.kind, CYCLE_DRILL);
    EXPECT_EQ(c.returnInitial, 0u) << "G99 returns to R";
    EXPECT_DOUBLE_EQ(c.hole.v[0], 3.0);
    // Bits 0 and 1 are X and Y. The depth comes from the stored levels, not from the hole.
    EXPECT_EQ(c.hole.mask, 0x3) << "the hole carries no Z";
    EXPECT_EQ(c.repeat, 1);
    EXPECT_DOUBLE_EQ(c.feed, 5.0);
    m.take_types();
    ASSERT_EQ(m.run("F7"), 0);
    EXPECT_TRUE(m.take_types().empty()) << "a block without axis words drills nothing";
}

TEST_F(CycleSetupTest, AMotionWordCancelsTheCycle) {
    ASSERT_EQ(m.run("G81 X1 R0.1 Z-0.5"), 0);
    m.take_types();
    ASSERT_EQ(m.run("G0 X2"), 0);
    EXPECT_EQ(m.take_types(), (std::vector<uint32_t>{CMD_RAPID}));
    EXPECT_EQ(m.interp->cycle.kind, 0);
    ASSERT_EQ(m.run("X3"), 0);
    EXPECT_EQ(m.take_types(), (std::vector<uint32_t>{CMD_RAPID})) << "a plain move now";
    // The marks for given levels go with the cycle, so old R and Z values cannot pass as given for
    // a later one.
    EXPECT_EQ(m.interp->cycle.words & (CYCLE_R_SET | CYCLE_BOTTOM_SET), 0);
}

TEST_F(CycleSetupTest, IncrementalLevelsAndRepeatCounts) {
    ASSERT_EQ(m.run("G0 Z10"), 0);
    ASSERT_EQ(m.run("G91 G81 X1 R-2 Z-5 L3"), 0);
    // An incremental R counts from the initial level: 10 - 2 = 8. The incremental Z then counts
    // from R, not from the initial level: 8 - 5 = 3.
    EXPECT_DOUBLE_EQ(m.interp->cycle.rLevel, 8.0);
    EXPECT_DOUBLE_EQ(m.interp->cycle.bottom, 3.0) << "5 below the R level";
    EXPECT_EQ(m.out.last->cycle.repeat, 3);
    EXPECT_EQ(point_kind(m.out.last->cycle.hole), static_cast<uint32_t>(POINT_INCREMENTAL));
    m.take_types();
    ASSERT_EQ(m.run("X1 K2"), 0);
    EXPECT_EQ(m.out.last->cycle.repeat, 2) << "K stands in for L";
    m.take_types();
    // The rapid over the hole is still made, but no cycle block follows it.
    ASSERT_EQ(m.run("X1 L0"), 0);
    EXPECT_EQ(m.take_types(), (std::vector<uint32_t>{CMD_RAPID})) << "L0 positions without drilling";
}

TEST_F(CycleSetupTest, MetricPeckAndDwellWordsAreKept) {
    ASSERT_EQ(m.run("G21 G83 X0 R0 Z-25.4 Q2.54 P0.5"), 0);
    // Lengths given in millimetres are stored in inches: 2.54 / 25.4 = 0.1, and the depth of -25.4
    // becomes -1. The dwell is a time, so it stays 0.5.
    EXPECT_NEAR(m.interp->cycle.peck, 0.1, 1e-12);
    EXPECT_NEAR(m.interp->cycle.bottom, -1.0, 1e-12);
    EXPECT_DOUBLE_EQ(m.interp->cycle.dwell, 0.5);
    EXPECT_TRUE(m.interp->cycle.words & CYCLE_P_SET);
    EXPECT_EQ(m.run("G21 G80"), 0);
    EXPECT_EQ(m.interp->cycle.kind, 0);
    EXPECT_EQ(m.interp->cycle.words & (CYCLE_P_SET | CYCLE_Q_SET), 0) << "a cancel forgets P and Q";
}

TEST(CycleWords, TheFirstMissingWordIsReportedInTheOrderZRQP) {
    // The check reads the marks in cycle.words, so a zeroed context with just that field filled in
    // is enough.
    InterpreterContext ctx{};
    // With all four words required, each case adds the mark whose absence the case before
    // reported, which fixes the order of the reports.
    const uint8_t all = CYCLE_NEEDS_Z | CYCLE_NEEDS_R | CYCLE_NEEDS_Q | CYCLE_NEEDS_P;
    struct Case {
        uint8_t words;
        int32_t expected;
    } cases[] = {
        {0, IERR_Z_REQUIRED},
        {CYCLE_BOTTOM_SET, IERR_R_REQUIRED},
        {CYCLE_BOTTOM_SET | CYCLE_R_SET, IERR_Q_REQUIRED},
        {CYCLE_BOTTOM_SET | CYCLE_R_SET | CYCLE_Q_SET, IERR_P_REQUIRED},
        {CYCLE_BOTTOM_SET | CYCLE_R_SET | CYCLE_Q_SET | CYCLE_P_SET, 0},
    };
    for (const Case& c : cases) {
        ctx.cycle.words = c.words;
        EXPECT_EQ(cycle_check_words(all, &ctx), c.expected) << int(c.words);
    }
    // With Z and R given, the drill cycle lacks nothing, while the other two kinds each still need
    // a word of their own.
    ctx.cycle.words = CYCLE_BOTTOM_SET | CYCLE_R_SET;
    EXPECT_EQ(cycle_check_words(cycle_required_words(CYCLE_DRILL), &ctx), 0);
    EXPECT_EQ(cycle_check_words(cycle_required_words(CYCLE_BORE_DWELL), &ctx), IERR_P_REQUIRED);
    EXPECT_EQ(cycle_check_words(cycle_required_words(CYCLE_PECK), &ctx), IERR_Q_REQUIRED);
}

// --- execution ------------------------------------------------------------------------

struct ZMove {
    uint32_t type;
    double z;
    // Stays 0 for a rapid, and ExpectZ compares no feed when 0 is expected.
    double feed;
};

class CycleRunTest : public exec_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        StartMill();
    }
    void TearDown() override {
        // The tapper is set outside the fixture, so it is cleared here to keep one test's tapper
        // from serving the next.
        cycle_set_rigid_tapper(nullptr);
        EngineFixture::TearDown();
    }
    // The third-axis moves of the run, in the order they started.
    std::vector<ZMove> ZMoves() const {
        std::vector<ZMove> out;
        for (const auto& s : started) {
            if (s.type != CMD_RAPID && s.type != CMD_FEED_MOVE) continue;
            // The mask must be exactly the Z bit: a move that also carries X or Y, such as the
            // rapid over a hole, is not a cycle move.
            if (s.copy.line.end.mask != 0x4) continue;
            out.push_back({s.type, s.copy.line.end.v[2], s.type == CMD_FEED_MOVE ? s.copy.line.feed : 0});
        }
        return out;
    }
    // X of every rapid that positions over a hole.
    std::vector<double> HoleXs() const {
        std::vector<double> out;
        for (const auto& s : StartedOf(CMD_RAPID))
            if (s.copy.line.end.mask & 0x1) out.push_back(s.copy.line.end.v[0]);
        return out;
    }
    void ExpectZ(const std::vector<ZMove>& expected, const char* name) {
        const std::vector<ZMove> got = ZMoves();
        // Stops before the loop could index past the shorter list. A failed ASSERT leaves only
        // this helper, so the calling test goes on to its next case.
        ASSERT_EQ(got.size(), expected.size()) << name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, expected[i].type) << name << " move " << i;
            EXPECT_NEAR(got[i].z, expected[i].z, 1e-9) << name << " move " << i;
            if (expected[i].feed) {
                EXPECT_NEAR(got[i].feed, expected[i].feed, 1e-9) << name << " move " << i;
            }
        }
    }
};

constexpr uint32_t R = CMD_RAPID;
constexpr uint32_t F = CMD_FEED_MOVE;

TEST_F(CycleRunTest, EachKindMovesTheThirdAxisAsWorkedOutByHand) {
    // In the peck case Q0.4 gives depths of -0.4 and -0.8, and the third is held at the bottom of
    // -1 instead of -1.2. After each peck the drill goes up to R, and all but the last are
    // followed by a rapid back to 0.0005 above the depth reached: -0.4 + 0.0005 = -0.3995. With
    // G98 the last move ends at 1, the height set before each case.
    struct Case {
        const char* name;
        std::vector<std::string> program;
        std::vector<ZMove> moves;
    } cases[] = {
        {"drill, back to R", {"G81 G99 R0.1 Z-0.5 F10 X2"}, {{R, 0.1, 0}, {F, -0.5, 10}, {R, 0.1, 0}}},
        {"drill, back to the initial level", {"G81 G98 R0.1 Z-0.5 F10 X2"}, {{R, 0.1, 0}, {F, -0.5, 10}, {R, 1, 0}}},
        {"peck",
         {"G83 G99 R0 Z-1 Q0.4 F10 X2"},
         {{R, 0, 0},
          {F, -0.4, 10},
          {R, 0, 0},
          {R, -0.3995, 0},
          {F, -0.8, 10},
          {R, 0, 0},
          {R, -0.7995, 0},
          {F, -1, 10},
          {R, 0, 0}}},
        {"feed out to R, then up",
         {"G85 G98 R0.1 Z-0.5 F10 X2"},
         {{R, 0.1, 0}, {F, -0.5, 10}, {F, 0.1, 10}, {R, 1, 0}}},
        {"dwell, feed out", {"G89 G99 R0.1 Z-0.5 P0.2 F10 X2"}, {{R, 0.1, 0}, {F, -0.5, 10}, {F, 0.1, 10}}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RunLines({"G80 G0 Z1"}), STOP_NORMAL);  // every case starts at the same height
        // The G0 Z1 of the preparing run is a Z-only move too and would otherwise count as the
        // first move of the case.
        started.clear();
        ASSERT_EQ(RunLines(c.program), STOP_NORMAL) << c.name << ": " << StopText();
        ExpectZ(c.moves, c.name);
    }
}

TEST_F(CycleRunTest, ADwellWaitsAtTheBottomBeforeTheMoveOut) {
    ASSERT_EQ(RunLines({"G0 Z1", "G82 G99 R0.1 Z-0.5 P0.2 F10 X2"}), STOP_NORMAL) << StopText();
    // Line and end blocks are left out, so that the neighbours of the dwell in this list are the
    // moves around it.
    const auto types = StartedTypes({CMD_LINE, CMD_END});
    const auto dwell = std::find(types.begin(), types.end(), CMD_DWELL);
    ASSERT_NE(dwell, types.end());
    // Makes sure there is an entry before the dwell to read; the assertion further down does the
    // same for the one after it.
    ASSERT_GE(dwell - types.begin(), 2);
    EXPECT_EQ(*(dwell - 1), CMD_FEED_MOVE) << "after the feed to the bottom";
    ASSERT_NE(dwell + 1, types.end());
    EXPECT_EQ(*(dwell + 1), CMD_RAPID) << "before the rapid out";
}

TEST_F(CycleRunTest, BoringStopsTheSpindleAtTheBottomAndRestartsItAfterTheRetract) {
    ASSERT_EQ(RunLines({"M3 S1000", "G0 Z1", "G86 G99 R0.1 Z-0.5 P0.1 F10 X2"}), STOP_NORMAL) << StopText();
    // Spindle, dwell and Z moves go into one list because the test is about their order relative
    // to each other.
    std::vector<std::string> seen;
    for (const auto& s : started) {
        if (s.type == CMD_SPINDLE) seen.push_back("S" + std::to_string(s.copy.intValue));
        if (s.type == CMD_DWELL) seen.push_back("dwell");
        if ((s.type == CMD_RAPID || s.type == CMD_FEED_MOVE) && s.copy.line.end.mask == 0x4)
            seen.push_back((s.type == CMD_RAPID ? "R" : "F") + std::to_string(s.copy.line.end.v[2]));
    }
    // S1 and R1 come from the M3 and G0 Z1 lines. The cycle then feeds down, stops the spindle
    // (S0), dwells, leaves by rapid and only then starts the spindle again. The heights have six
    // decimals because std::to_string writes them so.
    const std::vector<std::string> expected = {"S1", "R1.000000", "R0.100000", "F-0.500000",
                                               "S0", "dwell",     "R0.100000", "S1"};
    EXPECT_EQ(seen, expected);
}

TEST_F(CycleRunTest, FeedOutOfKindSevenRunsAtOnePointSixTimesTheFeed) {
    // No program runs here: the test prepares the engine, sets the levels by hand and calls the
    // step function itself, so it can look at the blocks before they are executed.
    Prepare({});
    InterpreterContext* in = engine->interp;
    in->machinePosition = {0, 0, 1, 0};
    interp_set_cycle_r(in, 0.1);
    interp_set_cycle_initial(in, 1);
    interp_set_cycle_bottom(in, -0.5);
    AxisPoint hole{};
    CommandBlock* cycle = block_new_canned_cycle(CYCLE_FEED_OUT_FAST, true, hole, in->machinePosition, 1, 10);
    // Turns the cycle block into a sequence block. The test goes on with the returned block only,
    // and that is the one it frees.
    CommandBlock* seq = transform_canned_cycle(engine, cycle);
    ASSERT_EQ(seq->type, CMD_SEQUENCE);
    // Step -1 marks the end of the sequence. The limit of ten calls lets a sequence that never
    // ends fail the test instead of hanging it.
    for (int i = 0; i < 10 && seq->sequence.step != -1; ++i) cycle_step(engine, seq);
    std::vector<ZMove> got;
    for (CommandBlock* b = engine->interpretList.first; b; b = b->next)
        got.push_back({b->type, b->line.end.v[2], b->type == CMD_FEED_MOVE ? b->line.feed : 0});
    // Emitted one step per call, each at the front: the list reads backwards.
    const std::vector<ZMove> expected = {{R, 1, 0}, {F, 0.1, 16}, {F, -0.5, 10}, {R, 0.1, 0}};
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].type, expected[i].type) << i;
        EXPECT_NEAR(got[i].z, expected[i].z, 1e-12) << i;
        EXPECT_NEAR(got[i].feed, expected[i].feed, 1e-12) << i;
    }
    block_free(seq);
}

TEST_F(CycleRunTest, BoringWithoutADwellPausesForTheOperatorAtTheBottom) {
    Prepare({});
    InterpreterContext* in = engine->interp;
    in->machinePosition = {0, 0, 1, 0};
    in->spindleDirection = 1;
    interp_set_cycle_r(in, 0.1);
    interp_set_cycle_initial(in, 1);
    interp_set_cycle_bottom(in, -0.5);
    AxisPoint hole{};
    CommandBlock* seq = transform_canned_cycle(
        engine, block_new_canned_cycle(CYCLE_BORE_SPINDLE_STOP, false, hole, in->machinePosition, 1, 10));
    ASSERT_EQ(seq->type, CMD_SEQUENCE);
    std::vector<uint32_t> types;  // in the order of execution, taken as the engine would after each call
    // Unlike the test before, the list is emptied after every call, so the types come out in the
    // order of execution and need no reversing.
    for (int i = 0; i < 10 && seq->sequence.step != -1; ++i) {
        cycle_step(engine, seq);
        while (CommandBlock* b = engine->interpretList.first) {
            // The block is taken off the list before it is freed, and its type is read in between,
            // while it still exists.
            blist_remove(&engine->interpretList, b);
            types.push_back(b->type);
            block_free(b);
        }
    }
    // With no dwell given, a pause stands where the dwell would be. There is one rapid out and not
    // two, since the cycle returns to R and not to the initial level.
    EXPECT_EQ(types, (std::vector<uint32_t>{CMD_RAPID, CMD_FEED_MOVE, CMD_SPINDLE, CMD_PAUSE, CMD_RAPID, CMD_SPINDLE}));
    block_free(seq);
}

TEST_F(CycleRunTest, IncrementalRepeatsDrillOneHoleAfterTheOther) {
    // R is 1 - 0.9 = 0.1 and the bottom 0.1 - 0.6 = -0.5. X1 is incremental and applies to every
    // repeat, so the holes lie at 1, 2 and 3.
    ASSERT_EQ(RunLines({"G0 X0 Y0 Z1", "G91 G81 G99 X1 R-0.9 Z-0.6 L3 F10", "G90 G80"}), STOP_NORMAL) << StopText();
    const std::vector<double> xs = HoleXs();
    ASSERT_EQ(xs.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(xs[i], i + 1.0, 1e-12) << "hole " << i;
    int feeds = 0;
    for (const ZMove& z : ZMoves())
        if (z.type == F) {
            ++feeds;
            // The depth must be the same at each hole: the incremental Z may not add up over the
            // repeats as X does.
            EXPECT_NEAR(z.z, -0.5, 1e-12);
        }
    EXPECT_EQ(feeds, 3);
    EXPECT_NEAR(ctx->axes[0].position, 3.0, 1e-9);
}

// Returning to the initial level, the drill must cross to the next hole up
// there: the rapid down to the R level comes after the move over.
TEST_F(CycleRunTest, IncrementalRepeatsMoveOverAtTheInitialLevel) {
    ASSERT_EQ(RunLines({"G0 X0 Y0 Z1", "G91 G81 G98 X1 R-0.9 Z-0.6 L3 F10", "G90 G80"}), STOP_NORMAL) << StopText();
    std::vector<double> zAtMoveOver, startZ;
    // The height the last Z move led to, followed through the run.
    double z = 1.0;
    for (const auto& s : started) {
        if (s.type != CMD_RAPID && s.type != CMD_FEED_MOVE) continue;
        const AxisPoint& end = s.copy.line.end;
        // Looked at before z is updated, so the noted height is the one the drill crosses at. Had
        // it returned only to R, the second and third entries would be 0.1.
        if (end.mask & 0x1) {
            zAtMoveOver.push_back(z);
            startZ.push_back(s.copy.line.start[2]);
        }
        if (end.mask & 0x4) z = end.v[2];
    }
    EXPECT_EQ(zAtMoveOver, (std::vector<double>{1.0, 1.0, 1.0}));
    // The move over starts where the drill is, not where its last step began.
    EXPECT_EQ(startZ, (std::vector<double>{1.0, 1.0, 1.0}));
}

TEST_F(CycleRunTest, MissingOrSmallWordsStopTheRunWithTheirText) {
    struct Case {
        std::vector<std::string> program;
        const char* text;
    } cases[] = {
        {{"G0 Z1", "G83 R0 Z-1 F10 X1"}, "'Q' CODE Required."},
        {{"G0 Z1", "G83 R0 Z-1 Q0.0004 F10 X1"}, "'Q' Value is too small."},
        {{"G0 Z1", "G82 R0 Z-1 F10 X1"}, "'P' CODE Required."},
        {{"G0 Z1", "G81 Z-1 F10 X1"}, "Specified cycle requires R Code"},
        {{"G0 Z1", "G81 R0 F10 X1"}, "Specified cycle requires Z Code"},
        {{"G0 Z1", "G84 R0 Z-1 F10 X1"}, "Error: Tapping Cycle Not Supported"},
    };
    for (const Case& c : cases) {
        started.clear();
        EXPECT_EQ(RunLines(c.program), STOP_PARSE_ERROR) << c.text;
        EXPECT_EQ(StopText(), c.text);
        // The G0 Z1 line may account for one Z move; a second would mean that the cycle had begun
        // to move before its words were checked.
        EXPECT_TRUE(ZMoves().size() <= 1u) << "no cycle move of " << c.text;
    }
}

// Records what the machine is asked to tap and taps in two steps.
class RecordingTapper : public RigidTapper {
public:
    int32_t TapStep(CommandBlock* cycle, ExecEngine* engine) override {
        // The step is noted before it is changed, so the list shows what the engine passed in: 0
        // at the start of a hole, then the value left by the call before.
        steps.push_back(cycle->cycle.holeStep);
        bottoms.push_back(engine->interp->cycle.bottom);
        // Goes 0, 1, -1: the first call feeds to the bottom, the second adds no move and ends the
        // hole.
        cycle->cycle.holeStep = cycle->cycle.holeStep == 0 ? 1 : -1;
        if (cycle->cycle.holeStep == 1) cycle_emit_z(engine, CMD_FEED_MOVE, engine->interp->cycle.bottom, 1);
        return 1;
    }
    std::vector<int32_t> steps;
    std::vector<double> bottoms;
};

TEST_F(CycleRunTest, RigidTappingIsLeftToTheMachine) {
    RecordingTapper tapper;
    cycle_set_rigid_tapper(&tapper);
    ASSERT_EQ(RunLines({"G0 Z1", "G84 R0.1 Z-0.4 F10 X1 L2", "G80"}), STOP_NORMAL) << StopText();
    // The second 0 shows that the step is set back for the next hole, although the tapper left it
    // at -1.
    EXPECT_EQ(tapper.steps, (std::vector<int32_t>{0, 1, 0, 1})) << "two steps for each of two holes";
    ASSERT_FALSE(tapper.bottoms.empty());
    EXPECT_DOUBLE_EQ(tapper.bottoms[0], -0.4);
}

}  // namespace
