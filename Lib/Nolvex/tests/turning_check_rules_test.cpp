// The checker's line normalising and block rules: each rule its line of
// input and the code it gives, grouped by rule family.
#include <cstring>

#include "Lib/Nolvex/tests/turning_check_fixture.h"

namespace nolvex::turning {
namespace {

using testing::CheckFixture;

using CheckRulesTest = CheckFixture;

// Checks the rules in two layers: NormaliseCheckLine alone, which rewrites a text buffer in place,
// and then whole programs through expect_codes, which compares the code of each. Every program is
// checked from a fresh start, so a feed or a mode carries from line to line inside one program but
// not from row to row. Settings in the image do stay between rows, which is why the tool word test
// switches the format before each table.
TEST(CheckLineTest, NormalisesInOrder) {
    struct Line {
        const char* text;
        int code;
        const char* block;
    };
    // The gap in X10 5 becomes a semicolon so that the digits cannot join into X105. A slash
    // inside brackets is a division and stays, while one in the middle of a line cuts off the
    // rest. A foreign character outside a comment gives 10 even when a stray bracket follows;
    // nullptr means the text left behind is not compared.
    const Line lines[] = {
        {"N10 G01 X10 5\r\n", 0, "N10G01X10;5"},
        {"N10 G00 X1 (FIRST (INNER) COMMENT) Z2", 0, "N10G00X1Z2"},
        {"N10 X1 )", 9, "N10X1"},
        {"N10 X1 (OPEN", 9, "N10X1"},
        {"G00 X1 (\xe4\xb8\xad\xe6\x96\x87)", 0, "G00X1"},
        {"G00 X1 \xe4\xb8\xad", 10, nullptr},
        {"X1 \xe4\xb8\xad )", 10, nullptr},
        {"%G00 X1 %", 0, "G00X1%"},
        {"/2G01 X5", 0, "G01X5"},
        {"G01 X5 / Z5", 0, "G01X5"},
        {"#1=[4/2]", 0, "#1=[4/2]"},
        {"G00 X1 ; to the face", 0, "G00X1"},
        {"\t \r\n", 1, ""},
    };
    for (const Line& l : lines) {
        char text[kTextSize] = {};
        // The zeroed buffer and the size less one keep the text terminated.
        std::strncpy(text, l.text, sizeof text - 1);
        EXPECT_EQ(NormaliseCheckLine(text), l.code) << l.text;
        if (l.block) {
            EXPECT_STREQ(text, l.block) << l.text;
        }
    }
}

TEST_F(CheckRulesTest, WordsAndCharacters) {
    // 24 words pass the word count and reach the duplicate rule (280); a 25th gives 11 before
    // duplicates are looked at.
    std::string words25, words24;
    for (int k = 0; k < 25; ++k) words25 += "F1";
    for (int k = 0; k < 24; ++k) words24 += "X1";
    // U and W address the same axes as X and Z, so X10 U2 counts as a duplicate just like X10 X20.
    expect_codes({
        {"G00 X10 Z5\nM30", 0},
        {"G00 Y10", 321},
        {"G00 B1", 321},
        {"G01 X10 U2 F0.2", 280},
        {"X10 X20", 280},
        {"Z1 W1", 280},
        {"N10 G01 X10 5", 5},
        {"N10 G00 X1 (FIRST (INNER) COMMENT) Z2\nM30", 0},
        {"N10 X1 )", 9},
        {"G00 X1 (\xe4\xb8\xad)\nM30", 0},
        {"G00 X1 \xe4\xb8\xad", 10},
        {words25.c_str(), 11},
        {words24.c_str(), 280},
        {"X123456789012345", 11},
        {"N1 N2", 27},
        {"O12 X1", 25},
        {"N5 O12\nM30", 0},
        {"X", 32},
        {"X1-2", 33},
        {"X1000000", 34},
        {"F0", 216},
        {"S1 S2", 91},
        {"M1 M3 M5 M8", 107},
        {"M600", 110},
        {"G1.5 X1 F1\nM30", 0},
        {"G06", 118},
        {"G00 X1 L2", 150},
    });
}

TEST_F(CheckRulesTest, MotionFeedsAndArcs) {
    // G01 needs a feed, but one from an earlier block will do. An arc takes either R or centre
    // words: both give 124, neither gives 125. Changing from G41 to G42 needs a G40 between them,
    // in one block (137) or across blocks (138).
    expect_codes({
        {"G01 X10 Z-5", 149},
        {"G01 X10 F0.2\nG01 X10 Z-5\nM30", 0},
        {"G01 X0 F0.1\nG02 X20 Z-10 R5 I2 F0.1", 124},
        {"G02 X20 Z-10 F0.1", 125},
        {"G02 X20 Z-10 J1 F0.1", 123},
        {"G02 X20 Z-10 R5 F0.1\nM30", 0},
        {"G02 X20 Z-10 R0.001 F0.1", 215},
        {"G00 X1 R5", 302},
        {"G00 X1 I5", 303},
        {"G00 X1 K5", 301},
        {"G32 F1", 289},
        {"G32 Z-10", 288},
        {"G32 Z-10 F1.5\nM30", 0},
        {"G41 G01 X1 F1\nG42 G02 X2 Z1 R1", 138},
        {"G41 G42 G01 X1 F1", 137},
        {"G41 G01 X1 F1\nG40 G01 X2\nM30", 0},
        {"G00 G01 X1 F1", 135},
        {"G96", 275},
        {"G91 G53 X1", 143},
    });
}

TEST_F(CheckRulesTest, ToolWordsByFormat) {
    // Four digits, tool then offset: T0133 fails on offset 33, T0001 on tool 0, and T101 on its
    // length. Offset 00 is accepted unless compensation is active.
    image->tWordFormat = 1;
    expect_codes({
        {"T0101\nM30", 0},
        {"T101", 295},
        {"T0001", 295},
        {"T0133", 297},
        {"T0100\nM30", 0},
        {"G42 G01 X1 F1\nT0100", 298},
    });
    image->tWordFormat = 0;
    expect_codes({{"T33", 297}, {"T5\nM30", 0}});
    // Two digits here, so T11 passes and T101 is too long.
    image->tWordFormat = 2;
    expect_codes({{"T101", 295}, {"T11\nM30", 0}});
}

TEST_F(CheckRulesTest, CyclesDwellsAndTapping) {
    // The P of the first G76 block is three pairs of digits: in 020060 the first pair may not be
    // 00 (336), and 45 is refused as the last (337). M29 needs a speed and must be followed by a
    // tapping cycle. A cycle or compensation still active at M30 gives 7 or 6.
    expect_codes({
        {"G76 P020060 Q100 R0.05\nG76 X20 Z-20 P1000 Q300 F1.5\nM30", 0},
        {"G76 P000060", 336},
        {"G76 P020045", 337},
        {"G76 P02006", 308},
        {"G76 P020060\nG76 X20 Z-20 P1000 Q0 F1.5", 338},
        {"G04 X1 P500", 292},
        {"G04", 291},
        {"G04 X1\nM30", 0},
        {"G28 U0 W0 G04 X1", 292},
        {"G04 X1 Z1", 131},
        {"G28 G53 X1", 285},
        {"S800 M29\nG01 X1 F1", 316},
        {"S800 M29\nG84 Z-10 F1 P100\nG80\nG01 X1 F1\nM30", 0},
        {"M29", 315},
        {"G84 Z-10 F1 P100\nM30", 7},
        {"G84 Z-10 F1", 305},
        {"G00 X1 P5", 304},
        {"G41 G01 X1 F1\nM30", 6},
        {"G71 U1 R0.5\nG41 G01 X1 F1", 339},
    });
}

TEST_F(CheckRulesTest, FinishingShapesOfCompoundCycles) {
    // P and Q name the N numbers of the first and last shape blocks: a missing start gives 328, a
    // missing end 329. G70 finds a shape that stands before it, and the check then goes on after
    // the G70 block, as the 321 from G00 Y1 shows.
    expect_codes({
        {"G71 U1 R0.5\nG71 P10 Q20 U0.2 W0.1 F0.2\nN10 G00 X10\nG01 Z-10\nN20 X20\nM30", 0},
        {"G71 U1 R0.5\nG71 P10 Q20 U0.2 W0.1 F0.2\nN10 G00 X10\nG01 Z-10\nM30", 329},
        {"G71 P10 Q20 U0.2 F0.2\nN11 G00 X10\nM30", 328},
        {"G71 P10 U0.2 F0.2", 306},
        {"G71 Q10 U0.2 F0.2", 307},
        {"G71 P10 Q10 U0.2 F0.2\nN10 G01 X1\nM30", 327},
        {"G71 P10 Q20.5 U0.2 F0.2", 325},
        {"G71 P10 Q20 U0.2 F0.2\nN10 G01 X1 Z1\nN20 X2\nM30", 331},
        {"G72 P10 Q20 W0.2 F0.2\nN10 G01 X1 Z1\nN20 Z2\nM30", 332},
        {"G71 P10 Q20 U0.2 F0.2\nN10 G02 X1 R1\nN20 X2\nM30", 333},
        {"G71 P10 Q20 U0.2 F0.2\nN10 G00 X1\nG90 X2\nN20 X2\nM30", 334},
        {"G71 P10 Q20 U0.2 F0.2\nN10 G00 X1\nM98 P12\nN20 X2\nM30", 330},
        {"N10 G00 X10\nG01 Z-10 F0.2\nN20 X20\nG70 P10 Q20\nG00 Y1", 321},
        {"N10 G00 X10\nG01 Z-10 F0.2\nN20 X20\nG70 P10 Q20\nM30", 0},
    });
}

TEST_F(CheckRulesTest, AShapeErrorNamesItsLine) {
    const SyntaxCheckResult r = check("G71 P10 Q20 U0.2 F0.2\nN10 G00 X1\nG01 Y2\nN20 X2\nM30");
    EXPECT_EQ(r.code, 321);
    // The line of the faulty shape block, not of the G71 block that refers to it.
    EXPECT_EQ(r.line, 3);
}

}  // namespace
}  // namespace nolvex::turning
