// The checker's macro pass and evaluator: what the block rules get, and the
// codes of wrong statements and expressions.
#include "Lib/Nolvex/tests/turning_check_fixture.h"

namespace nolvex::turning {
namespace {

using testing::CheckFixture;

// Feeds short programs to the macro pass and compares the rewritten text or the resulting code.
// rewritten() stops after the first block and returns its text, code() runs the whole check so
// that the block rules take part too, and CheckEvaluateExpression takes bare expression text.
// Macro variables live in the fixture's array and are reached through its callbacks, so a test
// sets them before the check and can look at what the program assigned afterwards.
class CheckMacroTest : public CheckFixture {};

TEST_F(CheckMacroTest, RewritesVariablesBracketsAndGNumbers) {
    // Fractions above and at one half tell cutting off from rounding: T#2 M#7 must give T3M2, not
    // T4M3.
    variables[2] = 3.7;
    variables[7] = 2.5;
    struct Case {
        const char* program;
        const char* block;
    };
    const Case cases[] = {
        {"#1=5\nG01 X#1 F0.2", "G1X5.0000F0.2"},
        {"N10#1=5", "N10"},
        {"X[1.5]", "X1"},
        {"T#2 M#7", "T3M2"},
        {"X#[#7*2]", "X0.0000"},
        {"G00 X1 GOTO 5", "G0X1"},
        {"G71 X1", "G71X1"},
    };
    for (const Case& c : cases) {
        const auto [status, block] = rewritten(c.program);
        EXPECT_EQ(status, 0) << c.program;
        EXPECT_EQ(block, c.block) << c.program;
    }
    // Changes the image for the rest of this test, so it has to follow the table, where G71 stays
    // G71.
    image->gCodeSystem = 2;
    EXPECT_EQ(rewritten("G71 X1").second, "G21X1");
    EXPECT_EQ(rewritten("G05").second, "G255");
    // The assignments in the table were carried out, not just removed from the block text.
    EXPECT_EQ(variables[1], 5);
}

// M3 turns into a call because O9003.sub exists, and the S word of its block is dropped; M4 has no
// O9004.sub and passes through unchanged.
TEST_F(CheckMacroTest, MCodeMacroCallsInTheMainProgram) {
    write("O9003.sub", "M99\n");
    EXPECT_EQ(rewritten("M3 S500").second, "M98P9003");
    EXPECT_EQ(rewritten("M4 S500").second, "M4S500");
}

TEST_F(CheckMacroTest, StatementCodes) {
    // A missing jump label or loop number gives 266, and a wrong character after one gives 251.
    // END 2 while loop 1 is open gives the same 257 as END 1 with no loop open.
    const struct {
        const char* program;
        int code;
    } cases[] = {
        {"G01#1=5", 250},
        {"#1 G01", 264},
        {"X#A", 251},
        {"#1=5+$", 251},
        {"X#1]", 5},
        {"X=5", 5},
        {"IF [1 EQ 1] X5", 254},
        {"IF [1 XX 1] GOTO 5", 255},
        {"IF 1", 252},
        {"IF [1 EQ 1] GOTO", 266},
        {"WHILE [1 EQ 1] X", 256},
        {"WHILE [1 EQ 1] DO 123", 11},
        {"WHILE [1 EQ 1] DO 11", 11},
        {"WHILE [1 EQ 1] DO 0", 11},
        {"WHILE [1 EQ 1] DO", 266},
        {"WHILE [1 EQ 1] DO 1X", 251},
        {"WHILE [1 EQ 1] DO 1\nWHILE [1 EQ 1] DO 1", 265},
        {"WHILE [1 EQ 1] DO 1\nEND 2", 257},
        {"END 1", 257},
        {"END", 266},
        {"GOTO 123456789", 31},
        {"GOTO 12X", 251},
        {"GOTOX", 251},
        {"X SIN 1", 252},
        {"#2=SQRT[-4]", 259},
        {"#2=[1+]", 262},
        {"#2=MOD[7]", 267},
        {"#2=1/0", 263},
        {"#2=ATAN 1", 252},
        {"#2=[1", 253},
        {"X[2*[3]", 253},
    };
    for (const auto& c : cases) EXPECT_EQ(code(c.program), c.code) << c.program;
}

TEST_F(CheckMacroTest, ExpressionsAndTheirCodes) {
    // #[2+2] works out its index first and so reads this 9 from #4.
    variables[4] = 9;
    // Equal operators run from left to right: 10/4/5 is 2.5/5 = 0.5, not 12.5. A sign may open an
    // expression or a bracket but not follow an operator, so 3*[-2] passes and 3*-2 gives 262.
    const struct {
        const char* text;
        int code;
        double value;
    } cases[] = {
        {"1+2*3", 0, 7},
        {"-2*3", 0, -6},
        {"10/4/5", 0, 0.5},
        {"3*[-2]", 0, -6},
        {"3*-2", 262, 0},
        {"", 262, 0},
        {"1+", 262, 0},
        {"*2", 262, 0},
        {"[2+3]*2", 0, 10},
        {"#4-1", 0, 8},
        {"#[2+2]", 0, 9},
        {"SQRT[#4]", 0, 3},
        {"ROUND[-2.5]", 0, -3},
        {"INT[-2.5]", 0, -2},
        {"ABS[-2]", 0, 2},
        {"ATAN[1]", 0, 45},
        {"ODD[3]", 0, 32},
        {"ODD[2.5]", 271, 0},
        {"MOD[7,2]", 0, 32},
        {"MOD[7]", 267, 0},
        {"MOD[7,2,1]", 268, 0},
        {"MOD[7,0]", 269, 0},
        {"MOD[-1,2]", 272, 0},
        {"MOD[7.5,2]", 271, 0},
        {"ASIN[2]", 261, 0},
        {"LN[0]", 261, 0},
        {"EXP[100]", 261, 0},
        {"TAN[90]", 261, 0},
        {"SQRT[-4]", 259, 0},
        {"1/0", 263, 0},
        {"SQ[1]", 258, 0},
        {"X1", 264, 0},
        {"#", 260, 0},
        {"[1", 253, 0},
        {"1 0 0", 0, 100},
        {"1E20", 258, 0},
        {"10000000000*10000000000", 11, 0},
        {"-10000000000*10000000000", 0, -1e20},
    };
    for (const auto& c : cases) {
        // No passing row expects -1, so a result that was never written shows up.
        double value = -1;
        EXPECT_EQ(CheckEvaluateExpression(&value, c.text), c.code) << c.text;
        if (c.code == 0) {
            EXPECT_NEAR(value, c.value, 1e-9) << c.text;
        }
    }
}

// The whole text is read before its shape is judged, and the shape before any
// division: a later bad character outranks an early misplaced operator.
TEST_F(CheckMacroTest, ReadingCodesComeBeforeShapeAndShapeBeforeDivision) {
    // A bracket is worked out while the text is being read: [1/0]+* fails on its inner division
    // with 263 before the outer shape is judged, whereas 1/0+* without brackets would be a shape
    // matter first. ASIN[2] is likewise refused during reading, ahead of the 1/0 to its left.
    const struct {
        const char* text;
        int code;
    } cases[] = {
        {"1+*X", 264}, {"*2+G", 264}, {"1++E2", 258},    {"1+*SQRT[-1]", 259}, {"1/0*ASIN[2]", 261},
        {"1/0+", 262}, {"1/0*", 262}, {"1/0+[2*]", 262}, {"[1/0]+*", 263},     {"1/0+2", 263},
    };
    for (const auto& c : cases) {
        double value = 0;
        EXPECT_EQ(CheckEvaluateExpression(&value, c.text), c.code) << c.text;
    }
    EXPECT_EQ(code("#1=#1+1 G00"), 264) << "words after an assignment are not operands";
    EXPECT_EQ(code("#1=1/0+"), 262);
}

TEST_F(CheckMacroTest, BlockWritesStayInsideTheBlock) {
    // Written out with four decimals this takes 306 characters.
    variables[1] = 1e300;
    EXPECT_EQ(code("G00 X#1"), 11) << "the value does not fit the block";
    variables[1] = 9.9e18;
    EXPECT_EQ(code("G00 X#1"), 11) << "a value near 1e19 fits the block, not a word";
    variables[1] = 1234567.5;
    EXPECT_EQ(code("G00 X#1"), 34);
    // The source is only 123 characters long, but each X#2 grows to X123456.5000, and 40 of those
    // make 480 characters.
    std::string many = "G00";
    for (int k = 0; k < 40; ++k) many += "X#2";
    variables[2] = 123456.5;
    EXPECT_EQ(code(many), 11);
}

}  // namespace
}  // namespace nolvex::turning
