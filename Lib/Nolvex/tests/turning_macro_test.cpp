// Macro expressions, assignments, jumps and loops of the turning dialect.
#include <cmath>
#include <vector>

#include "Lib/Nolvex/tests/turning_fixture.h"
#include "Lib/Nolvex/turning/macro_expressions.h"
#include "Lib/Nolvex/turning/macro_statements.h"

namespace nolvex::turning {
namespace {

using testing::TurningFixture;

class MacroTest : public TurningFixture {};

TEST_F(MacroTest, ExpressionsBindProductsFirstAndFailToZero) {
    variables[1] = 4;
    variables[5] = 2;
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"1+2*3", 7},        {"-2*3", -6},         {"10/4/5", 0.5},   {"[2+3]*2", 10},  {"2-3*4+1", -9},
        {"#1*#5", 8},        {"#[#5+3]", 2},       {"#[#1+1]", 2},    {"SIN[30]", 0.5}, {"ATAN[1]", 45},
        {"ROUND[-2.5]", -3}, {"ROUND[2.5]", 3},    {"INT[-2.7]", -2}, {"ODD[3.4]", 1},  {"ODD[4]", 0},
        {"MOD[17,5]", 2},    {"MOD[[10+7],5]", 2}, {"ABS[-3]+1", 4},  {"SQRT[16]", 4},  {"1+SQRT[-4]", 0},
        {"[1+2", 0},         {"1+2]", 0},          {"X+1", 0},        {"FOO[1]", 0},    {"SIN", 0},
        {"MOD[7,0]", 0},     {"1/0", 0},           {"3;+4", 3},
    };
    for (const Case& c : cases) EXPECT_NEAR(EvaluateMacroExpression(c.text), c.value, 1e-9) << c.text;
}

TEST(SequenceLabelTest, MatchesTheNumberNotTheText) {
    EXPECT_TRUE(MatchSequenceLabel("N100", "N100G1X5"));
    EXPECT_TRUE(MatchSequenceLabel("N100", "N0100"));
    EXPECT_FALSE(MatchSequenceLabel("N10", "N100"));
    EXPECT_TRUE(MatchSequenceLabel("END1", "END1"));
    EXPECT_FALSE(MatchSequenceLabel("N10", "G1N10"));
}

TEST_F(MacroTest, AssignmentsSubstituteIntoWords) {
    const auto records = run("#1=2.5\n#2=3.7\nN10#3=[#1*2]\nG0 X#1 Z#3 T#2\n#[#2]=9\nM30\n");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_STREQ(records[0].blockText, "N10") << "the sequence number stays a block";
    EXPECT_STREQ(records[1].blockText, "G0X2.5000Z5.0000T3");
    EXPECT_EQ(variables[3], 9);
    EXPECT_EQ(variables[4], 0) << "#[#2] names variable 3";
}

TEST_F(MacroTest, AssignmentWithAStrayCharacterDoesNothing) {
    run("#1=5\n#1=2@3\nG0 X#1\nM30\n");
    EXPECT_EQ(variables[1], 5);
}

TEST_F(MacroTest, UnreadableVariableStopsWith17) {
    run("G0 X#1500\nM30\n");
    EXPECT_EQ(error(), 1017);
}

TEST_F(MacroTest, HugeValueIsCutToTheBlock) {
    variables[100] = 1e300;
    const auto records = run("G0 X#100 Z#100\nM30\n");
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(std::strlen(records[0].blockText), 255u);
    const auto tool = run("T#100\nG0 X999999999999999\nM30\n");
    ASSERT_FALSE(tool.empty());
    EXPECT_STREQ(tool[0].blockText, "T2147483647") << "integer words are held to the int range";
}

TEST_F(MacroTest, GotoIfAndWhileJump) {
    const auto records =
        run("#1=0\n"
            "N5 #1=#1+1\n"
            "IF[#1LT3]GOTO5\n"
            "G0 X#1\n"
            "#2=0\n"
            "WHILE[#2LT2]DO1\n"
            "#2=#2+1\n"
            "G1 W-1 F1\n"
            "END1\n"
            "WHILE[#2GT5]DO2\n"
            "G1 W-100\n"
            "END2 G0 Z10\n"
            "GOTO100\n"
            "G0 X99\n"
            "N0100 M30\n");
    ASSERT_EQ(records.size(), 8u);
    for (int k = 0; k < 3; ++k) EXPECT_STREQ(records[k].blockText, "N5") << "the N5 line runs three times";
    EXPECT_DOUBLE_EQ(records[3].endPosition[0], 3);
    EXPECT_DOUBLE_EQ(records[5].endPosition[2], -2);
    EXPECT_STREQ(records[6].blockText, "G0Z10");
    EXPECT_EQ(records[7].mCode[0], 30);
    EXPECT_EQ(error(), 0);
}

TEST_F(MacroTest, StatementErrors) {
    struct Case {
        const char* program;
        int code;
    };
    const Case cases[] = {
        {"#1=1\nIF[#1EQ1]X5\nM30\n", 1002},      {"WHILE[1EQ2]DO1\nG0 X1\nM30\n", 1007},
        {"WHILE[1EQ1]DO11\nEND11\nM30\n", 1007}, {"GOTO77\nN7 M30\n", 1012},
        {"IF[1EQ1]GOTO10\nN100 M30\n", 1012},
    };
    for (const Case& c : cases) {
        image->channels[0].errorCode = 0;
        run(c.program);
        EXPECT_EQ(error(), c.code) << c.program;
    }
}

TEST_F(MacroTest, WorkOffsetVariablesMoveTheCoordinateSystems) {
    const auto records = run("G0 X10 Z0\n#5221=10\nG0 X10\n#7021=1\nG54 P2 G0 X0\nM30\n");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_DOUBLE_EQ(records[0].endPosition[0], 10);
    EXPECT_DOUBLE_EQ(records[1].endPosition[0], 20) << "the new G54 X offset";
    EXPECT_DOUBLE_EQ(records[2].workOffsetRow[0], 1) << "row 7 is G54 P2";
    EXPECT_DOUBLE_EQ(records[2].endPosition[0], 1);
    EXPECT_DOUBLE_EQ(image->workOffsets[0][0], 10);
}

TEST_F(MacroTest, WorkOffsetAssignmentKeepsTheMachineWhereItIs) {
    const auto records = run("G0 X10\n#5221=4\nG1 U0 F1\nM30\n");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_DOUBLE_EQ(records[1].endPosition[0], 10);
}

// A block the interpreter reads ahead (the compensation look-ahead, a
// chamfer's or an angle line's next block) runs its assignments once, when
// its turn comes; the blocks read ahead after it still see the new value.
TEST_F(MacroTest, AssignmentsInBlocksReadAheadRunOnce) {
    struct Move {
        double x, z;
    };
    struct Case {
        const char* name;
        const char* program;
        std::vector<Move> moves;  // end points of the moves, worked out by hand
        double variable;          // #1 afterwards
        double g54x;              // the G54 X offset afterwards
    };
    const Case cases[] = {
        // G42 with nose radius 0.5, no tip shift; G18 has Z as abscissa and
        // X as ordinate, the nose on the right of the travel: X+0.5 along -Z,
        // Z+0.5 along +X. The start block ends on the next block's offset
        // (X0.5 Z0); Z0 -> Z-10 meets X[#1*4] found ahead (#1 = 1, +X) where
        // the offsets cross (X0.5 Z-9.5); X4 turns left into the cancel
        // towards X10 Z5, so it ends at T + r x nu = X4 Z-9.5. Run twice,
        // #1 = 2 would send it to X8.
        {"compensation look-ahead",
         "G18 G0 X20 Z5 T1\nG42 G1 X0 Z0 F0.1\nG1 Z-10\n#1=#1+1\nG1 X[#1*4]\nG40 G0 X10 Z5\nM30\n",
         {{20, 5}, {0.5, 0}, {0.5, -9.5}, {4, -9.5}, {10, 5}},
         1,
         0},
        // The same program without G42: the programmed points, X4 the same.
        {"no compensation",
         "G18 G0 X20 Z5 T1\nG1 X0 Z0 F0.1\nG1 Z-10\n#1=#1+1\nG1 X[#1*4]\nG0 X10 Z5\nM30\n",
         {{20, 5}, {0, 0}, {0, -10}, {4, -10}, {10, 5}},
         1,
         0},
        // ,C2 at Z-20: the move ends 2 before the corner (Z-18), the chamfer
        // goes 2 along the next move (+X: X2 Z-20), then X[#1*20] = X20.
        {"chamfer",
         "G18 G0 X0 Z0\nG1 Z-20 ,C2 F0.1\n#1=#1+1\nG1 X[#1*20]\nM30\n",
         {{0, 0}, {0, -18}, {2, -20}, {20, -20}},
         1,
         0},
        // ,A150 from X0 Z0 (X = tan 150 x Z = -0.57735 Z) meets the next
        // block's ,A180 line through X[#1*5] Z-20, i.e. X = 5: at
        // Z = 5 / -0.57735 = -8.6603.
        {"angle lines",
         "G18 G0 X0 Z0\nG1 ,A150 F0.1\n#1=#1+1\nG1 X[#1*5] Z-20 ,A180\nM30\n",
         {{0, 0}, {5, -8.660254}, {5, -20}},
         1,
         0},
        // A work-offset variable read ahead moves the coordinate system once:
        // G54 X becomes 1, and X5 is X6 on the machine (the corners as in the
        // first case, the cancel's X10 is X11).
        {"work offset",
         "G18 G0 X20 Z5 T1\nG42 G1 X0 Z0 F0.1\nG1 Z-10\n#5221=#5221+1\nG1 X5\nG40 G0 X10 Z5\nM30\n",
         {{20, 5}, {0.5, 0}, {0.5, -9.5}, {6, -9.5}, {11, 5}},
         0,
         1},
    };
    image->tools[0].radiusGeometry = 0.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        variables.clear();
        image->workOffsets[0][0] = 0;
        std::vector<Move> moves;
        for (const InterpreterRecord& r : run(c.program))
            if (r.moveKind <= 3) moves.push_back({r.endPosition[0], r.endPosition[2]});
        EXPECT_EQ(error(), 0);
        ASSERT_EQ(moves.size(), c.moves.size());
        for (size_t k = 0; k < moves.size(); ++k) {
            EXPECT_NEAR(moves[k].x, c.moves[k].x, 1e-4) << "move " << k;
            EXPECT_NEAR(moves[k].z, c.moves[k].z, 1e-4) << "move " << k;
        }
        EXPECT_EQ(variables[1], c.variable);
        EXPECT_EQ(image->workOffsets[0][0], c.g54x);
    }
}

TEST_F(MacroTest, ResetClearsOnlyTheLocalVariables) {
    variables[99] = 1;
    variables[100] = 2;
    load("M30\n");
    EXPECT_EQ(variables[99], 0);
    EXPECT_EQ(variables[100], 2);
}

}  // namespace
}  // namespace nolvex::turning
