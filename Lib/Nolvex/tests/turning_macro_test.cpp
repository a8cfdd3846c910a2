// Macro expressions, assignments, jumps and loops of the turning dialect.
#include <cmath>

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

TEST_F(MacroTest, ResetClearsOnlyTheLocalVariables) {
    variables[99] = 1;
    variables[100] = 2;
    load("M30\n");
    EXPECT_EQ(variables[99], 0);
    EXPECT_EQ(variables[100], 2);
}

}  // namespace
}  // namespace nolvex::turning
