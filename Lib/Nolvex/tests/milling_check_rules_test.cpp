// The milling checker (linked with the milling build's routines): each rule
// family its lines of input and the codes they give, the checks at the end
// of the program, the check-line limit and the rows the built-in table
// leaves empty.
#include <string>

#include "Lib/Nolvex/tests/gbk_text.h"
#include "Lib/Nolvex/tests/turning_check_fixture.h"

namespace nolvex::turning {
namespace {

using testing::CheckFixture;
using testing::to_gbk;

using MillCheckTest = CheckFixture;

TEST_F(MillCheckTest, CharactersAndWords) {
    expect_codes({
        {"G00 X1,C2\nM30\n", 5},
        {"G00 X1 E2\nM30\n", 5},
        {"G01 U10 F100\nM30\n", 321},
        {"G01 X1 V2 F100\nM30\n", 321},
        {"G00 X123456789012345\nM30\n", 11},
        {"G00 X1234567890123\nM30\n", 34},
        {"G00 X1 X2\nM30\n", 31},
        {"G00 C1 C2\nM30\n", 51},
        {"G00 X\nM30\n", 32},
        {"G00 Y1-2\nM30\n", 37},
        {"G00 Z1000000\nM30\n", 42},
        {"G00 A1 B2 C3\nM30\n", 0},
    });
}

TEST_F(MillCheckTest, SimultaneousAxesFollowTheController) {
    EXPECT_EQ(code("G01 X10 Y5 Z1 A3 F100\nM30\n"), 15);
    image->simultaneousAxes = 4;
    EXPECT_EQ(code("G01 X10 Y5 Z1 A3 F100\nM30\n"), 0);
}

TEST_F(MillCheckTest, LetterTable) {
    expect_codes({
        {"G02 X1 Y1 R0.001 F100\nM30\n", 215},
        {"G02 X1 Y1 R1000000 F100\nM30\n", 82},
        {"G81 X1 Y1 Z-5 R1 K0 F100\nG80\nM30\n", 221},
        {"G81 X1 Y1 Z-5 R1 K3 F100\nG80\nM30\n", 0},
        {"G81 X1 Y1 Z-5 R1 K F100\nG80\nM30\n", 218},
        {"G81 X1 Y1 Z-5 R1 K+1 F100\nG80\nM30\n", 219},
        {"G81 X1 Y1 Z-5 R1 K100000 F100\nG80\nM30\n", 220},
        {"G00 X1 T1 T2\nM30\n", 95},
        {"G00 X1 T33\nM30\n", 98},
        {"G00 X1 H33\nM30\n", 102},
        {"G00 X1 D33\nM30\n", 106},
        {"G00 X1 M513\nM30\n", 110},
        {"G00 X1 S-1\nM30\n", 93},
        {"N1 N2 G00 X1\nM30\n", 27},
        {"O12 G00 X1\nM30\n", 25},
        {"G00 X1 Q1 Q2\nM30\n", 209},
    });
}

TEST_F(MillCheckTest, GCodesAndCycles) {
    expect_codes({
        {"G07 X1\nM30\n", 118},
        {"G32 X1\nM30\n", 118},
        {"G\nM30\n", 116},
        {"G81 X1 Y1 Z-5 R1 F100\nG00 X2\nM30\n", 7},
        {"G81 X1 Y1 Z-5 R1 F100\nG80\nG00 X2\nM30\n", 0},
        {"G54.1 P3 G00 X1\nM30\n", 0},
        {"G54.1 P49 G00 X1\nM30\n", 90},
        {"G81.4 T4 P2.5 Q1\nG80.4\nM30\n", 0},
        {"G81.4 T1001\nG80.4\nM30\n", 98},
        {"G81.4 Q30\nG80.4\nM30\n", 212},
        {"G08 P4\nM30\n", 89},
        {"G08 P1\nG95\nM30\n", 161},
        {"G08 P1\nG28 X0\nM30\n", 162},
    });
}

// Only the listed decimals are G codes: any other one is refused as written,
// never read as the whole code beside it.
TEST_F(MillCheckTest, OtherDecimalGCodesAreRefused) {
    expect_codes({
        {"G81.5 X1 Y1 Z-5 R1 F100\nG80\nM30\n", 117},
        {"G01.5 X5 F100\nM30\n", 117},
        {"G54.2 G00 X1\nM30\n", 117},
        {"G43.4 Z1 H1\nM30\n", 117},
        {"G81. X1 Y1 Z-5 R1 F100\nG80\nM30\n", 117},
        {"G50.1 X0\nG51.1 X0\nG50.1 X0\nM30\n", 0},
        {"G84.1 Z-5\nG74.1 Z-5\nM30\n", 0},
    });
}

// The arc mode stays in force after an arc, but a block without a motion
// word (an M code, the end of the file) makes no arc and needs no centre.
TEST_F(MillCheckTest, ArcCentreRulesApplyOnlyToBlocksThatMakeAnArc) {
    expect_codes({
        {"G17G2X1Y0I0.5J0F254", 0},
        {"G17 G02 X1 Y0 I0.5 J0 F254\n", 0},
        {"G03 X0 Y0 I-0.5 J0 F100\nM05\nM30\n", 0},
        {"G18 G02 X1 Z0 I0.5 K0 F100\nS1000\n", 0},
        {"G02 X1 Y0 I0.5 J0 F100\nX2\nM30\n", 122},
        {"G02 X1 Y0 I0.5 J0 F100\nG02 F100\nM30\n", 122},
        {"G02 X1 Y0 I0.5 J0 F100\nY1 J1 K1\nM30\n", 120},
    });
}

TEST_F(MillCheckTest, CombinationsInOrder) {
    expect_codes({
        {"G92 X0 P1\nM30\n", 134},
        {"G92\nM30\n", 132},
        {"G04 P100 Y1\nM30\n", 131},
        {"G04\nM30\n", 291},
        {"G04 X1 P100\nM30\n", 292},
        {"G08 P1 X1\nM30\n", 130},
        {"G68 X0 Y0 R30\nG28 X0\nM30\n", 229},
        {"G51.1 X0\nG92 X0\nM30\n", 230},
        {"G68 X0 Y0 R30\nG18\nM30\n", 231},
        {"G51.1 X0\nG68 X0 Y0 R30\nG69\nG50.1 X0\nM30\n", 0},
        {"G68 X0 Y0 R30\nG51.1 X0\nM30\n", 232},
        {"G68 X0 Y0 R30\nG51 X0 Y0 P2\nM30\n", 233},
        {"G51 X0 Y0 P2\nG83 X1 Y1 Z-5 R1 Q1 F100\nM30\n", 235},
        {"G68 X0 Y0 I1 R30\nM30\n", 119},
        {"G51 X0 Y0 P2 I2\nM30\n", 234},
        {"G00 X1 K1\nM30\n", 119},
        {"G00 X1 I1\nM30\n", 119},
        {"G17 G02 X1 Y1 K1 F100\nM30\n", 120},
        {"G17 G02 X1 Y1 I1 R1 F100\nM30\n", 121},
        {"G17 G02 X1 Y1 F100\nM30\n", 122},
        {"G18 G02 X1 Z1 J1 F100\nM30\n", 123},
        {"G19 G02 Y1 Z1 I1 F100\nM30\n", 126},
        {"G00 X1 P5\nM30\n", 179},
        {"G82 X1 Y1 Z-5 R1 F100\nG80\nM30\n", 180},
        {"G00 X1 Q5\nM30\n", 213},
        {"G04 G53 P100\nM30\n", 133},
    });
}

// G51.1 counts as a G51 block in the scaling rules, and G50.1 and G51.1 are
// no G12 block for the P and Q words.
TEST_F(MillCheckTest, MirrorBlocksInTheScalingAndG12Rules) {
    expect_codes({
        {"G51.1 X0 R5\nM30\n", 119},
        {"G51.1 X0 P1 I1\nM30\n", 234},
        {"G01 G41 X1 D1 F100\nG51.1 X0\nM30\n", 233},
        {"G51.1 X0 P1\nG50.1 X0\nM30\n", 0},
        {"G50.1 X0 Q1\nM30\n", 213},
        {"G50.1 X0 P1\nM30\n", 179},
        {"G12 P1 R5 Q1\nM30\n", 0},
    });
}

// Row 209 of the shared built-in table is empty and its Q rows run 210 to
// 214: the milling build shows each Q error with its own text.
TEST_F(MillCheckTest, QErrorsShowTheirOwnText) {
    struct Row {
        const char* program;
        int code;
        const char* text;
    };
    const Row rows[] = {
        {"G73 X1 Y1 Z-5 R1 Q1 Q2 F100\nG80\nM30\n", 209, "Q指令数多于一个，删除修改。"},
        {"G73 X1 Y1 Z-5 R1 Q F100\nG80\nM30\n", 210, "Q指令中未指定数值，编辑数值。"},
        {"G73 X1 Y1 Z-5 R1 Q-1 F100\nG80\nM30\n", 211, "Q指令中指定非法字符，删除修改。"},
        {"G81.4 Q30\nG80.4\nM30\n", 212, "Q指令中指定数值超范围，编辑修改。"},
        {"G00 X1 Q5\nM30\n", 213, "Q字段所在的代码段没有指定G73/G76/G83/G87指令，编辑修改。"},
    };
    for (const Row& r : rows) {
        const SyntaxCheckResult result = check(r.program);
        EXPECT_EQ(result.code, r.code) << r.program;
        EXPECT_EQ(std::string(result.message), to_gbk(r.text)) << r.program;
    }
}

TEST_F(MillCheckTest, GroupsAndCompensation) {
    expect_codes({
        {"G00 G01 X1 F100\nM30\n", 135},
        {"G50 G68 X0 Y0 R30\nM30\n", 135},
        {"G49 G49 G49 G49 G49 G49 G49 Z1\nM30\n", 136},
        {"G49 G49 G49 G49 G49 G49 Z1\nM30\n", 0},
        {"G01 G41 G42 X1 D1 F100\nM30\n", 137},
        {"G01 G41 X1 D1 F100\nG02 G42 X2 Y1 R1\nM30\n", 138},
        {"G02 G41 X2 Y1 R1 D1 F100\nM30\n", 139},
        {"G01 G41 X1 D1 F100\nG40 G41 X2\nM30\n", 140},
        {"G91 G53 X1\nM30\n", 143},
        {"G91 G92 X1\nM30\n", 144},
        {"G49 H1\nM30\n", 145},
        {"G43 H1 Z1\nM30\n", 146},
        {"G43 Z1 H1\nG49 Z0\nM30\n", 0},
        {"G01 G41 X1 D1 F100\nG27 X0\nM30\n", 156},
        {"G01 X1\nM30\n", 149},
        {"G00 X1 L2\nM30\n", 150},
    });
}

TEST_F(MillCheckTest, EndOfProgramInOrder) {
    struct End {
        const char* program;
        int code;
        int line;
    };
    const End ends[] = {
        {"G01 G41 X1 D1 F100\nG68 X0 Y0 R30\nM30\n", 6, 3},
        {"G68 X0 Y0 R30\nG51.1 X0\nM30\n", 232, 2},
        {"G51.1 X0\nG68 X0 Y0 R30\nM30\n", 12, 3},
        {"G51.1 X0\nM30\n", 13, 2},
        {"G51 X0 Y0 P2\nG81 X1 Y1 Z-5 R1 F100\nM30\n", 14, 3},
        {"G81 X1 Y1 Z-5 R1 F100\nM30\n", 7, 2},
        {"WHILE [1 LT 2] DO1\nM30\n", 257, 1},
        {"G00 X1\nM99\n", 0, 2},
    };
    for (const End& e : ends) {
        const SyntaxCheckResult r = check(e.program);
        EXPECT_EQ(r.code, e.code) << e.program;
        EXPECT_EQ(r.line, e.line) << e.program;
    }
}

TEST_F(MillCheckTest, StartsFromTheFixedTableNotTheParameters) {
    image->feedPerMinuteDefault = 1;
    image->inchDefault = 1;
    // G94 and G17 at the start: look-ahead accepts the feed mode, and a
    // K word in an XY arc is the wrong plane's centre.
    EXPECT_EQ(code("G08 P1\nG00 X1\nM30\n"), 0);
    EXPECT_EQ(code("G02 X1 Y1 K1 F100\nM30\n"), 120);
}

TEST_F(MillCheckTest, CheckLineLimitEndsTheWalk) {
    image->checkLineLimit = 2;
    const SyntaxCheckResult r = check("G00 X1\nG00 X2\nG07 X3\nM30\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.line, 2);
    image->checkLineLimit = 0;
    EXPECT_EQ(code("G00 X1\nG00 X2\nG07 X3\nM30\n"), 118);
}

TEST_F(MillCheckTest, EmptyBuiltInRowsGiveAnEmptyText) {
    for (const char* program : {"G08 P1\nG95\nM30\n", "G68 X0 Y0 R30\nM30\n", "G51.1 X0\nM30\n"}) {
        const SyntaxCheckResult r = check(program);
        EXPECT_NE(r.code, 0) << program;
        EXPECT_STREQ(r.message, "") << program;
    }
}

}  // namespace
}  // namespace nolvex::turning
