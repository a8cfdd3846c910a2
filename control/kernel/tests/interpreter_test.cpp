#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "control/kernel/core/geometry.h"
#include "control/kernel/tests/nc_test_support.h"

namespace {

using Types = std::vector<uint32_t>;

class InterpreterTest : public ::testing::Test {
protected:
    int32_t run(const std::string& line) { return m.run(line); }
    const Point4& pos() { return m.interp->machinePosition; }
    // The end point of the last block made.
    Point4 last_end() { return block_end_point(m.last())->v; }
    // Runs a line that must succeed and checks where X and Y end up.
    void expect_xy_after(const char* line, double x, double y, double tol, const char* why = "") {
        EXPECT_EQ(run(line), 0) << line;
        EXPECT_NEAR(pos()[0], x, tol) << line << ' ' << why;
        EXPECT_NEAR(pos()[1], y, tol) << line << ' ' << why;
    }

    NcMachine m;
};

TEST_F(InterpreterTest, BlocksFollowTheFixedOrderOfActions) {
    EXPECT_EQ(run("G1 X1 S1000 M3 F20"), 0);
    EXPECT_EQ(m.take_types(), (Types{CMD_SPINDLE_SPEED, CMD_SPINDLE, CMD_FEED_MOVE}));
    EXPECT_EQ(m.interp->spindleDirection, 1);
    EXPECT_EQ(run("M5 X2"), 0);
    EXPECT_EQ(m.take_types(), (Types{CMD_FEED_MOVE, CMD_SPINDLE}));
    EXPECT_EQ(m.interp->spindleDirection, 0);
    EXPECT_EQ(run("M8 G0 X3 M9"), 0) << "switch on before the move, off after it";
    EXPECT_EQ(m.take_types(), (Types{CMD_OUTPUT_ON, CMD_RAPID, CMD_OUTPUT_OFF}));
}

struct ErrorCase {
    const char* setup;
    const char* line;
    int32_t error;
};

class InterpreterErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(InterpreterErrorTest, ReportsTheCodeAndKeepsRunning) {
    NcMachine m;
    const ErrorCase& c = GetParam();
    if (*c.setup) {
        ASSERT_EQ(m.run(c.setup), 0) << c.setup;
    }
    EXPECT_EQ(m.run(c.line), c.error) << c.line;
    EXPECT_STRNE(interp_error_text(c.error), "") << c.error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InterpreterErrorTest,
    ::testing::Values(
        ErrorCase{"", "G2 X3 Y0 R1", IERR_RADIUS_TOO_SMALL}, ErrorCase{"", "G2 X0 Y0 R1", IERR_ARC_SAME_ENDPOINTS},
        ErrorCase{"", "G17 G2 X1 Y1 K1", IERR_K_NOT_VALID}, ErrorCase{"", "G18 G2 X1 Z1 J1", IERR_J_NOT_VALID},
        ErrorCase{"", "G19 G3 Y1 Z1 I1", IERR_I_NOT_VALID}, ErrorCase{"", "G41 X1", IERR_COMP_NEEDS_D},
        ErrorCase{"", "F0", IERR_INVALID_FEED}, ErrorCase{"", "G1 X1 F-2", IERR_INVALID_FEED},
        ErrorCase{"", "M98", IERR_NO_SUBPROGRAM}, ErrorCase{"", "M22", IERR_DATA_OUTPUT_FORMAT},
        ErrorCase{"", "M70", IERR_INVALID_MESSAGE}, ErrorCase{"", "M71", IERR_PLAY_SOUND_FORMAT},
        ErrorCase{"", "M72 R1", IERR_NOT_IN_VERIFY_OR_3_AXIS}, ErrorCase{"", "G30 X0", IERR_REFERENCE_NOT_SET},
        ErrorCase{"", "G53 X0", IERR_REFERENCE_NOT_SET}, ErrorCase{"", "G39 X1", IERR_CORNER_WITHOUT_COMP},
        ErrorCase{"G41 D1 X1", "G31 X2", IERR_SKIP_IN_COMP},
        ErrorCase{"G41 D1 X1", "G45 X2", IERR_OFFSET_ADJUST_IN_COMP},
        ErrorCase{"G41 D1 X1", "G39", IERR_CORNER_NEEDS_VECTOR},
        ErrorCase{"G41 D1 X1", "G18 G42 X3", IERR_PLANE_CHANGE_IN_COMP}, ErrorCase{"", "G45 X1", IERR_COMP_NEEDS_D},
        ErrorCase{"", "G43 Z1", IERR_NEEDS_H}, ErrorCase{"", "G10 P1 R2", IERR_SET_DATA_NEEDS_L},
        ErrorCase{"", "G37 X1", IERR_DIGITIZE_NEEDS_Z}, ErrorCase{"", "G51 P0.00005", IERR_SCALE_TOO_SMALL},
        ErrorCase{"", "G1 X1 L0", IERR_ARC_RESOLUTION}, ErrorCase{"", "G81 X1 Y1 Z-1 R0.1", IERR_UNKNOWN_CODE},
        ErrorCase{"", "M63 H600", IERR_UNKNOWN_CODE}));

TEST_F(InterpreterTest, MetricWordsBecomeInches) {
    EXPECT_EQ(run("G21 G0 X25.4 Y50.8"), 0);
    EXPECT_EQ(m.take_types(), (Types{CMD_SET_UNITS, CMD_RAPID}));
    EXPECT_DOUBLE_EQ(pos()[0], 1.0);
    EXPECT_DOUBLE_EQ(pos()[1], 2.0);
    EXPECT_EQ(run("G21 X0"), 0);
    EXPECT_EQ(m.take_types(), (Types{CMD_RAPID})) << "units are announced only when they change";
    EXPECT_EQ(run("G20 G1 X1 F25.4"), 0);
    EXPECT_DOUBLE_EQ(m.interp->feed, 25.4) << "the block's own G20 counts for its F";
    EXPECT_EQ(run("G21 G1 X2 F254"), 0);
    EXPECT_DOUBLE_EQ(m.interp->feed, 10.0) << "and so does G21";
}

TEST_F(InterpreterTest, WorkSystemsAndSetPosition) {
    m.interp->workSystems[1] = {10, 0, 0, 0};
    m.interp->workSystems[2] = {20, 0, 0, 0};
    EXPECT_EQ(run("G54 G0 X1"), 0);
    EXPECT_EQ(m.take_types(), (Types{CMD_SET_WORK_SYSTEM, CMD_RAPID}));
    EXPECT_DOUBLE_EQ(pos()[0], 11.0);
    EXPECT_EQ(run("G55 X1"), 0);
    EXPECT_DOUBLE_EQ(pos()[0], 21.0);
    EXPECT_EQ(run("G92 X0"), 0) << "the machine at X21 is now program X0";
    CommandBlock* set = m.out.last;
    ASSERT_EQ(set->type, static_cast<uint32_t>(CMD_SET_POSITION));
    EXPECT_DOUBLE_EQ(set->setPosition.shift.v[0], 1.0);
    EXPECT_EQ(run("X2"), 0);
    EXPECT_DOUBLE_EQ(pos()[0], 23.0);
    EXPECT_EQ(run("G59.5"), IERR_UNKNOWN_CODE);
}

TEST_F(InterpreterTest, ToolLengthOffsets) {
    m.registers[1] = 2.0;
    EXPECT_EQ(run("G43 H1"), 0);
    EXPECT_EQ(m.last()->type, static_cast<uint32_t>(CMD_LENGTH_COMP_PLUS));
    EXPECT_EQ(run("G0 Z0"), 0);
    EXPECT_DOUBLE_EQ(pos()[2], 2.0) << "a longer tool sits higher";
    EXPECT_EQ(run("G44 Z0"), 0);
    EXPECT_DOUBLE_EQ(pos()[2], -2.0);
    EXPECT_EQ(run("G49 Z0"), 0);
    EXPECT_DOUBLE_EQ(pos()[2], 0.0);
    m.take_types();
    EXPECT_EQ(run("G18 G43 H1"), 0);
    EXPECT_EQ(m.take_types(), (Types{CMD_MESSAGE, CMD_LENGTH_COMP_PLUS})) << "outside XY a warning first";
}

TEST_F(InterpreterTest, ScalingRotationAndPolarCoordinates) {
    EXPECT_EQ(run("G51 X1 P2"), 0);
    EXPECT_EQ(run("G0 X3"), 0);
    EXPECT_DOUBLE_EQ(pos()[0], 5.0);
    EXPECT_EQ(run("G50 X0"), 0);
    EXPECT_DOUBLE_EQ(pos()[0], 0.0);
    EXPECT_EQ(run("G51 K-1"), 0);
    EXPECT_EQ(m.take_types().back(), static_cast<uint32_t>(CMD_MESSAGE)) << "negative Z scale is a warning";
    EXPECT_EQ(run("G50"), 0);

    EXPECT_EQ(run("G68 X0 Y0 R90"), 0);
    expect_xy_after("X1 Y0", 0.0, 1.0, 1e-12);
    expect_xy_after("G91 X1", 0.0, 2.0, 1e-12, "an incremental X1 moves Y by 1");
    EXPECT_EQ(run("G69 G90 X0 Y0"), 0);

    EXPECT_EQ(run("G16"), 0);
    expect_xy_after("X10 Y90", 0.0, 10.0, 1e-9);
    expect_xy_after("Y0", 10.0, 0.0, 1e-9);
}

TEST_F(InterpreterTest, ArcsFromRadiusAndFromCentreWords) {
    EXPECT_EQ(run("G2 X1 Y1 R1"), 0);
    CommandBlock* arc = m.last();
    ASSERT_EQ(arc->type, static_cast<uint32_t>(CMD_ARC_CW));
    EXPECT_NEAR(arc->arc.centre.v[0], 1.0, 1e-12);
    EXPECT_NEAR(arc->arc.centre.v[1], 0.0, 1e-12);
    EXPECT_EQ(arc->arc.plane, static_cast<uint32_t>(PLANE_XY));
    EXPECT_EQ(run("G2 X2 Y0 R-1"), 0) << "a negative R takes the long way round";
    EXPECT_NEAR(m.last()->arc.centre.v[0], 2.0, 1e-12);
    EXPECT_NEAR(m.last()->arc.centre.v[1], 1.0, 1e-12);

    EXPECT_EQ(run("G3 X2 Y2 I0 J1"), 0);
    arc = m.last();
    ASSERT_EQ(arc->type, static_cast<uint32_t>(CMD_ARC_CCW));
    EXPECT_DOUBLE_EQ(arc->arc.centre.v[0], 2.0) << "an incremental centre is relative to the start";
    EXPECT_DOUBLE_EQ(arc->arc.centre.v[1], 1.0);
    EXPECT_DOUBLE_EQ(arc->arc.resolution, 5.0);
    EXPECT_EQ(run("G2 Z1"), 0) << "no axis of the plane: a straight feed";
    EXPECT_EQ(m.last()->type, static_cast<uint32_t>(CMD_FEED_MOVE));
    EXPECT_EQ(run("G2 X2 Y2 I-1 L2"), 0) << "a full circle from centre words alone";
    EXPECT_DOUBLE_EQ(m.last()->arc.resolution, 2.0);

    EXPECT_EQ(run("G51 X0 Y0 I-1 J1"), 0);  // mirror X: clockwise becomes counter-clockwise
    EXPECT_EQ(run("G2 X-3 Y2 R1"), 0);
    EXPECT_EQ(m.last()->type, static_cast<uint32_t>(CMD_ARC_CCW));
}

TEST_F(InterpreterTest, OffsetAdjustMovesAlongTheTravel) {
    m.registers[1] = 0.25;
    EXPECT_EQ(run("G45 D1 G0 X1"), 0);
    EXPECT_DOUBLE_EQ(pos()[0], 1.25);
    EXPECT_EQ(run("G48 X0"), 0) << "double decrease, away from the travel";
    EXPECT_DOUBLE_EQ(pos()[0], 0.5);
}

TEST_F(InterpreterTest, CutterCompensationStartsAndEnds) {
    EXPECT_EQ(run("G40"), 0);
    EXPECT_TRUE(m.take_types().empty()) << "nothing to end while compensation is off";
    EXPECT_EQ(run("G41 D1 G1 X1"), 0);
    EXPECT_EQ(m.take_types(), (Types{CMD_COMP_START_LEFT, CMD_FEED_MOVE}));
    EXPECT_EQ(run("G41 D2"), 0);
    EXPECT_EQ(m.take_types(), (Types{CMD_COMP_OFFSET}));
    EXPECT_EQ(run("G28 X0"), 0);
    EXPECT_EQ(m.take_types(), (Types{CMD_COMP_CANCEL, CMD_REFERENCE_RETURN, CMD_COMP_MODE}));
    EXPECT_EQ(run("G53 X1"), 0);
    EXPECT_EQ(m.take_types(), (Types{CMD_COMP_CANCEL, CMD_MESSAGE, CMD_MACHINE_MOVE, CMD_COMP_MODE}));
    EXPECT_EQ(run("G40 X2"), 0);
    EXPECT_EQ(m.take_types(), (Types{CMD_COMP_END, CMD_FEED_MOVE}));
    EXPECT_EQ(run("G42 D1 X3"), 0);
    EXPECT_EQ(run("D0"), 0) << "D0 under compensation ends it";
    EXPECT_EQ(m.take_types(), (Types{CMD_COMP_START_RIGHT, CMD_FEED_MOVE, CMD_COMP_END, CMD_FEED_MOVE}));
    EXPECT_EQ(m.interp->compState, COMP_OFF);
}

// Ending compensation reads the block's end point before its move does; under
// polar coordinates or a rotation an incremental end must still count once.
struct CompEndCase {
    const char* name;
    std::vector<const char*> lines;  // the last one ends compensation, when it is on
};

void PrintTo(const CompEndCase& c, std::ostream* os) { *os << c.name; }

class CompEndUnderTransformTest : public ::testing::TestWithParam<CompEndCase> {
protected:
    struct Run {
        std::vector<Point4> positions;  // after each line
        Point4 compEnd{};               // the compensation end's own end point
        size_t compEndLine = 0;
    };

    static Run run_all(const CompEndCase& c, bool compensated) {
        NcMachine m;
        Run r;
        for (const char* text : c.lines) {
            std::string line = text;
            if (!compensated) {
                for (const char* word : {"G41 D1 ", "G40 "})
                    if (auto at = line.find(word); at != std::string::npos) line.erase(at, std::strlen(word));
            }
            EXPECT_EQ(m.run(line), 0) << line;
            for (CommandBlock* b = m.out.first; b; b = b->next)
                if (b->type == CMD_COMP_END && b->compEnd.hasEnd) {
                    r.compEnd = b->compEnd.end.v;
                    r.compEndLine = r.positions.size();
                }
            m.take_types();
            r.positions.push_back(m.interp->machinePosition);
        }
        return r;
    }
};

TEST_P(CompEndUnderTransformTest, EveryLineEndsWhereItWouldWithoutCompensation) {
    const Run plain = run_all(GetParam(), false), compensated = run_all(GetParam(), true);
    ASSERT_EQ(plain.positions.size(), compensated.positions.size());
    for (size_t i = 0; i < plain.positions.size(); ++i)
        for (int k : {0, 1})
            EXPECT_NEAR(compensated.positions[i][k], plain.positions[i][k], 1e-9) << GetParam().lines[i];
    ASSERT_GT(compensated.compEndLine, 0u) << "the case must end compensation with an end point";
    for (int k : {0, 1})
        EXPECT_NEAR(compensated.compEnd[k], plain.positions[compensated.compEndLine][k], 1e-9)
            << "the compensation end, axis " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, CompEndUnderTransformTest,
    ::testing::Values(
        CompEndCase{"PolarIncrementalAngle", {"G90 G17 G0 X0 Y0", "G16", "G41 D1 G1 X1 Y0", "G91 G40 Y90", "G90 G15"}},
        CompEndCase{"PolarAbsoluteThenAngleOnly",
                    {"G90 G17 G0 X0 Y0", "G16", "G41 D1 G1 X1 Y0", "G40 X2 Y0", "Y90", "G15"}},
        CompEndCase{"RotationIncrementalThenOneAxis",
                    {"G90 G17 G0 X0 Y0", "G68 X0 Y0 R90", "G41 D1 G1 X1 Y0", "G91 G40 X1", "G90 Y0", "G69"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InterpreterTest, ReferencePointsAndMachineMoves) {
    EXPECT_EQ(run("G28 X1 Y2"), 0);
    CommandBlock* b = m.last();
    EXPECT_EQ(b->reference.kind, 1);
    EXPECT_EQ(b->reference.axes, 0x7) << "without a C word every configured axis goes home";
    EXPECT_EQ(b->reference.intermediate.mask, 0x3) << "the axis words give the point passed on the way";
    EXPECT_TRUE(m.interp->flags & INTERP_REFERENCE_SET);
    EXPECT_EQ(run("G28"), 0);
    EXPECT_EQ(m.last()->reference.axes, 0x7) << "a bare G28 homes the machine";
    EXPECT_EQ(run("G28 C4"), 0);
    EXPECT_EQ(m.last()->reference.axes, 0x4) << "C selects the axes";
    EXPECT_EQ(run("G30 Z1 L2"), 0);
    EXPECT_EQ(m.last()->reference.kind, 0);
    EXPECT_EQ(m.last()->reference.intermediate.mask, 0x7) << "the intermediate point gathers the axes";
    EXPECT_EQ(run("G29 X5"), 0);
    EXPECT_EQ(m.take_types(), (Types{CMD_REFERENCE_RETURN, CMD_REFERENCE_RETURN, CMD_REFERENCE_RETURN,
                                     CMD_REFERENCE_RETURN, CMD_RAPID, CMD_RAPID}));
    EXPECT_EQ(run("G91 G53 X1"), 0);
    EXPECT_TRUE(m.take_types().empty()) << "no incremental machine moves";
    EXPECT_EQ(run("G90 G21 G53 X25.4"), 0);
    EXPECT_DOUBLE_EQ(last_end()[0], 1.0);
    EXPECT_EQ(point_kind(*block_end_point(m.last())), static_cast<uint32_t>(POINT_MACHINE));
}

TEST_F(InterpreterTest, NonModalCodesWithTheirOwnWords) {
    const double feed = m.interp->feed;
    EXPECT_EQ(run("G4 F2.5"), 0);
    EXPECT_EQ(m.last()->intValue, 2500);
    EXPECT_EQ(m.interp->feed, feed) << "the dwell's F is not a feed";
    EXPECT_EQ(run("G10 L2 P1 R0.5"), 0);
    EXPECT_EQ(m.last()->setParameter.l, 2);
    EXPECT_TRUE(m.last()->setParameter.rGiven);
    EXPECT_FALSE(m.last()->setParameter.hGiven);
    EXPECT_EQ(run("G31 X1 H-3 P20"), 0);
    EXPECT_EQ(m.last()->skip.input, 2);
    EXPECT_EQ(m.last()->skip.level, 0);
    EXPECT_EQ(m.last()->skip.jumpLine, 20);
    EXPECT_EQ(run("M66"), 0);
    EXPECT_EQ(m.last()->type, static_cast<uint32_t>(CMD_WAIT_INPUT_ON));
    EXPECT_EQ(m.last()->intValue, 32) << "the default input";
    EXPECT_EQ(run("G37 X2 Z-1"), 0);
    EXPECT_EQ(m.take_types().back(), static_cast<uint32_t>(CMD_AUX_MOVE));
    EXPECT_EQ(run("M666"), 0);
    EXPECT_EQ(run("M19 C90"), 0);
    EXPECT_EQ(run("G91 M19 C45"), 0);
    EXPECT_DOUBLE_EQ(m.last()->orient.angle, 135.0);
    EXPECT_DOUBLE_EQ(m.last()->orient.speed, 60.0);
}

TEST_F(InterpreterTest, ProgramControlAndOutputs) {
    struct Case {
        const char* line;
        uint32_t type;
        int32_t value;
    };
    const Case cases[] = {
        {"M0 Q1", CMD_PAUSE, 1},       {"M0", CMD_PAUSE, 0},         {"M30", CMD_END, 0},
        {"M99", CMD_SUB_RETURN, 0},    {"M99 P10", CMD_GOTO, 10},    {"M8", CMD_OUTPUT_ON, 1},
        {"M7", CMD_OUTPUT_ON, 2},      {"M62 H5", CMD_OUTPUT_ON, 4}, {"M62", CMD_OUTPUT_ON, 1},
        {"M63 H3", CMD_OUTPUT_OFF, 2}, {"M4", CMD_SPINDLE, 2},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(c.line), 0) << c.line;
        ASSERT_EQ(m.last()->type, c.type) << c.line;
        if (c.type != CMD_END && c.type != CMD_SUB_RETURN) {
            EXPECT_EQ(m.last()->intValue, c.value) << c.line;
        }
    }
    EXPECT_TRUE(m.interp->outputMirror.Test(4));
    EXPECT_FALSE(m.interp->outputMirror.Test(2));
    EXPECT_EQ(run("M98 P100 L3"), 0);
    EXPECT_EQ(m.last()->subCall.program, 100);
    EXPECT_EQ(m.last()->subCall.repeat, 3);
    EXPECT_EQ(run("M99 P7 H-3"), 0);
    EXPECT_EQ(m.last()->inputJump.input, 2);
    EXPECT_EQ(m.last()->inputJump.level, 0);
    EXPECT_EQ(run("M47"), 0);
    EXPECT_EQ(m.last()->repeat.count, -1);
}

TEST_F(InterpreterTest, TextMessagesAndSounds) {
    EXPECT_EQ(run("M22 (data.txt, X=%X)"), 0);
    EXPECT_STREQ(m.last()->dataOutput.text, "(data.txt, X=%X)");
    EXPECT_EQ(run("M23 (f)"), 0);
    EXPECT_EQ(m.last()->dataOutput.source, 1);
    EXPECT_EQ(run("$HELLO THERE"), 0);
    EXPECT_STREQ(m.last()->text.text, "HELLO THERE");
    EXPECT_EQ(run("M70 (^~Check the vise)"), 0);
    const MessageData& msg = m.last()->message;
    EXPECT_STREQ(msg.text, "Check the vise");
    EXPECT_EQ(msg.flags, MSG_WARNING | MSG_WAIT | MSG_PROGRAMMED);
    EXPECT_EQ(msg.displayKind, 2);
    EXPECT_EQ(run("M71 ( chime.wav ,sWL 1 2D5x)"), 0);
    const PlaySoundData& s = m.last()->sound;
    EXPECT_STREQ(s.fileName, "chime.wav");
    EXPECT_EQ(s.options, SOUND_S | SOUND_W | SOUND_L | SOUND_D);
    EXPECT_EQ(s.count, 5);
    EXPECT_EQ(run("M71 (cd:7)"), 0);
    EXPECT_EQ(m.last()->sound.options, SOUND_CD_TRACK);
    EXPECT_EQ(m.last()->sound.track, 7);
    EXPECT_EQ(run("M20"), 0);
    EXPECT_EQ(m.take_types().back(), static_cast<uint32_t>(CMD_BARRIER));
}

// Actions as the back-ends register them: group 1 code 3 (T) and code 9 (M6).
std::vector<std::pair<int, int>> g_calls;
int32_t record_tool_word(int32_t phase, InterpreterContext*, BlockList*) {
    g_calls.push_back({3, phase});
    return phase == 2 ? IERR_HOOK_FINISHED : 0;
}
int32_t record_tool_change(int32_t phase, InterpreterContext* ctx, BlockList* out) {
    g_calls.push_back({9, phase});
    if (phase == 2)
        return interp_append(out, block_new_select_tool(static_cast<int32_t>(parse_address(ctx->parse, 'T' - 'A'))));
    return phase == 3 ? IERR_HOOK_FINISHED : 0;
}
int32_t refuse(int32_t, InterpreterContext*, BlockList*) { return IERR_TOOL_CHANGE_NEEDS_T; }

TEST_F(InterpreterTest, ActionHooksRunPerPhaseUntilFinished) {
    std::vector<ActionEntry> actions{{1, 3, record_tool_word}, {1, 9, record_tool_change}};
    interp_set_action_list(m.interp, &actions);
    g_calls.clear();
    EXPECT_EQ(run("T4 M6"), 0);
    const std::vector<std::pair<int, int>> expected{{3, 0}, {9, 0}, {3, 1}, {9, 1}, {3, 2}, {9, 2}, {9, 3}};
    EXPECT_EQ(g_calls, expected);
    EXPECT_EQ(m.last()->intValue, 4);

    std::vector<ActionEntry> refusing{{1, 9, refuse}};
    interp_set_action_list(m.interp, &refusing);
    EXPECT_EQ(run("M6"), IERR_TOOL_CHANGE_NEEDS_T);
}

TEST_F(InterpreterTest, ResetRestoresGroupDefaultsAndKeepsTables) {
    EXPECT_EQ(run("G0 G91 G18 G55 X1"), 0);
    m.interp->currentSystem = 2;
    interp_reset(m.interp);
    const ParseContext* p = m.interp->parse;
    EXPECT_EQ(p->groups[1], 1);
    EXPECT_EQ(p->groups[2], 0);
    EXPECT_EQ(p->groups[3], 1);
    EXPECT_EQ(p->groups[14], 2) << "a default of -1 keeps the group";
    EXPECT_EQ(m.interp->workSystems.size(), 7u);
    EXPECT_EQ(m.interp->offsetRegisters, &m.registers);
    EXPECT_EQ(m.interp->machinePosition, (Point4{}));
}

TEST(InterpreterContextTest, Accessors) {
    InterpreterContext* c = interp_create(parse_context_create(), nullptr);
    EXPECT_EQ(interp_set_feed(c, 0), IERR_INVALID_FEED);
    EXPECT_EQ(interp_set_feed(c, 5), 0);
    EXPECT_EQ(interp_set_feed(c, -1), IERR_INVALID_FEED);
    EXPECT_EQ(interp_get_feed(c), 5.0);
    EXPECT_EQ(interp_set_arc_resolution(c, 0), IERR_ARC_RESOLUTION);
    interp_set_mfunction(c, 512, true);
    interp_set_mfunction(c, -1, true);
    EXPECT_TRUE(c->outputMirror.IsEmpty());
    interp_set_mfunction(c, 511, true);
    EXPECT_TRUE(c->outputMirror.Test(511));
    const std::vector<double> positive{0, 1.5}, negative{0, 0, 7.5};
    EXPECT_EQ(interp_get_offset_register(c, 1), 0.0) << "no table yet";
    c->offsetRegisters = &positive;
    c->negativeRegisters = &negative;
    EXPECT_EQ(interp_get_offset_register(c, 1), 1.5);
    EXPECT_EQ(interp_get_offset_register(c, -2), 7.5);
    EXPECT_EQ(interp_get_offset_register(c, 99), 0.0);
    interp_set_axis_count(c, 4);
    EXPECT_EQ(interp_axis_mask(c), 0xF);
    interp_destroy(c);
}

}  // namespace
