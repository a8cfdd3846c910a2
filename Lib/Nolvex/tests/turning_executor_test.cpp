// The block executor: G-code systems, macro phase, M-code macro calls,
// sub-program calls and the word readers' settings.
#include <cmath>

#include "Lib/Nolvex/tests/turning_fixture.h"
#include "Lib/Nolvex/turning/block_executor.h"

namespace nolvex::turning {
namespace {

using testing::TurningFixture;

// The same written number means different things per system: G90 becomes 77 in system 0 and stays
// 90 in system 1, while system 2 reaches 77 from G20. 255 marks a refused number. Internal numbers
// are not accepted as written ones by themselves: G77 is refused in system 0. Negative numbers and
// 300 are refused too.
TEST(GCodeSystemTest, RowsMapAndRefuseTheirNumbers) {
    struct Case {
        int system, written, internal;
    };
    const Case cases[] = {
        {0, 50, 92},   {0, 90, 77},   {0, 92, 78},   {0, 94, 79},  {0, 98, 94},   {0, 99, 95},   {0, 91, 255},
        {0, 33, 255},  {0, 1, 1},     {0, 77, 255},  {0, 24, 255}, {1, 33, 32},   {1, 90, 90},   {1, 50, 255},
        {1, 29, 29},   {1, 24, 255},  {2, 20, 77},   {2, 21, 78},  {2, 24, 79},   {2, 70, 20},   {2, 71, 21},
        {2, 72, 70},   {2, 73, 71},   {2, 76, 74},   {2, 78, 76},  {2, 79, 255},  {2, 32, 255},  {2, 29, 255},
        {1, 150, 255}, {1, 192, 192}, {1, 300, 255}, {1, -1, 255}, {1, 107, 107}, {1, 112, 112},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslateGCode(c.system, c.written), c.internal) << c.system << ": G" << c.written;
}

class ExecutorTest : public TurningFixture {};

// The seven records are the G98 block, the G0 block, four cycle steps and M30. The record's text
// shows the translated code, so the written G90 appears as G77.
TEST_F(ExecutorTest, SystemZeroRunsG90AsTheTurningCycleAndG98AsFeedPerMinute) {
    image->gCodeSystem = 0;
    const auto records = run("G98\nG91 G0 X4\nG90 X10 Z-20 F0.2\nM30\n");
    ASSERT_EQ(records.size(), 7u) << "the turning cycle runs its four steps";
    EXPECT_EQ(records[0].group[13], 94);
    EXPECT_EQ(records[1].group[2], 90) << "G91 is no code of system 0";
    EXPECT_EQ(records[2].group[20], 77);
    EXPECT_STREQ(records[2].blockText, "G77X10Z-20F0.2");
}

TEST_F(ExecutorTest, SystemTwoG71SelectsMillimetres) {
    image->gCodeSystem = 2;
    // The channel starts in inches, so the 21 below can only come from the G71 word.
    image->inchDefault = 1;
    const auto records = run("G71 X1\nG80.4\nM30\n");
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[0].group[3], 21);
    EXPECT_DOUBLE_EQ(records[0].endPosition[0], 1);
    EXPECT_STREQ(records[1].blockText, "G80");
}

// A keyword or an unknown letter cuts off the rest of the block: E drops Z2 as well. A comma word
// is taken out alone, so Z3 after ,C2 survives. Bracket expressions are replaced by their value
// with four decimals, while plain numbers keep their spelling.
TEST_F(ExecutorTest, KeywordsAndUnknownLettersEndTheRewrittenBlock) {
    char rewritten[256];
    EXPECT_EQ(RewriteBlock("G1X10GOTO5", rewritten), 0);
    EXPECT_STREQ(rewritten, "G1X10");
    // GOTO5 above may leave a jump waiting; clearing it keeps the next rewrites independent of it.
    interp().macro.jumpPending = false;
    EXPECT_EQ(RewriteBlock("G1X1EZ2", rewritten), 0);
    EXPECT_STREQ(rewritten, "G1X1");
    EXPECT_EQ(RewriteBlock("G1X1,C2Z3", rewritten), 0);
    EXPECT_STREQ(rewritten, "G1X1Z3");
    EXPECT_EQ(RewriteBlock("G1X[1+2]Z-[2*2]", rewritten), 0);
    EXPECT_STREQ(rewritten, "G1X3.0000Z-4.0000");
}

// M3 becomes a call because O9003.sub is there; M4 has no such file and stays an M code. The seven
// records are G0, the call, the sub-program's three blocks, M4 and M30. If the inner M3 called
// again, the sub-program would keep calling itself.
TEST_F(ExecutorTest, MCodeMacroCallsOnlyFromTheMainProgram) {
    write("O9003.sub", "G1 W-2 F1\nM3\nM99\n");
    const auto records = run("G0 Z0\nM3\nM4\nM30\n");
    ASSERT_EQ(records.size(), 7u);
    EXPECT_STREQ(records[1].blockText, "M98P9003");
    EXPECT_DOUBLE_EQ(records[2].endPosition[2], -2);
    EXPECT_EQ(records[3].mCode[0], 3) << "M3 inside the sub-program stays a spindle command";
    EXPECT_EQ(records[5].mCode[0], 4);
}

// The call goes by the M number's value, as the syntax check takes it.
TEST_F(ExecutorTest, MCodeMacroCallsWhateverTheNumbersSpelling) {
    write("O9003.sub", "G1 W-2 F1\nM99\n");
    for (const char* spindle : {"M3", "M03", "M003", "M3.0"}) {
        const auto records = run(std::string("G0 Z0\n") + spindle + "\nM30\n");
        ASSERT_GE(records.size(), 3u) << spindle;
        EXPECT_STREQ(records[1].blockText, "M98P9003") << spindle;
        EXPECT_DOUBLE_EQ(records[2].endPosition[2], -2) << spindle;
    }
    const auto records = run("G0 Z0\nM30\nM0\n");
    EXPECT_EQ(records[1].mCode[0], 30) << "numbers outside 1-9 stay M codes";
}

// Each pass moves Z by -1, so the final Z counts the passes. In P31234 the last four digits name
// the program and the 3 ahead of them is the count. With an L word, L names the program and the
// whole of P is the count, here 12.
TEST_F(ExecutorTest, SubProgramRepetitions) {
    write("O1234.sub", "G1 W-1 F1\nM99\n");
    struct Case {
        const char* call;
        double z;
    };
    const Case cases[] = {{"M98 P1234", -1}, {"M98 P31234", -3}, {"M98 P12 L1234", -12}};
    for (const Case& c : cases) {
        const auto records = run(std::string("G0 Z0\n") + c.call + "\nG1 U1\nM30\n");
        ASSERT_GE(records.size(), 3u) << c.call;
        EXPECT_DOUBLE_EQ(records[records.size() - 2].endPosition[2], c.z) << c.call;
        EXPECT_EQ(error(), 0) << c.call;
    }
}

// The L word names the sub-program, so text other than digits ends the run with code 3.
TEST_F(ExecutorTest, LWordMustBeDigits) {
    run("M98 P2 L../X\nM30\n");
    EXPECT_EQ(error(), 1003);
}

// The stream ends at M99, so G0 X2 yields no record.
TEST_F(ExecutorTest, MainProgramM99EndsLikeM20) {
    const auto records = run("G0 X1\nM99\nG0 X2\n");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].mCode[0], 20);
    EXPECT_EQ(buffer->streamEnd, 1);
}

// X40 ends at 20, and U2 adds 1 to make 21. The U and R of G71 are depths, not diameters, and
// reach the image unhalved.
TEST_F(ExecutorTest, DiameterModeHalvesXButNotTheRoughingDepth) {
    image->diameterProgramming = 1;
    const auto records = run("G0 X40 Z0\nG1 U2 F1\nG71 U2 R1\nM30\n");
    ASSERT_GE(records.size(), 2u);
    EXPECT_DOUBLE_EQ(records[0].endPosition[0], 20);
    EXPECT_DOUBLE_EQ(records[1].endPosition[0], 21);
    EXPECT_DOUBLE_EQ(image->roughingDepth, 2);
    EXPECT_DOUBLE_EQ(image->roughingRetract, 1);
}

// Under G95 the feed is per revolution, so the limit applies to feed times speed: 0.5 * 3000 =
// 1500 exceeds 1000, while 0.2 * 3000 = 600 does not.
TEST_F(ExecutorTest, FeedAboveTheMaximumStopsWith16) {
    image->channels[0].maximumFeed = 1000;
    run("G95 G1 X1 F0.5 S3000\nM30\n");
    EXPECT_EQ(error(), 1016);
    // Cleared by hand so that the second run is judged by its own result.
    image->channels[0].errorCode = 0;
    run("G95 G1 X1 F0.2 S3000\nM30\n");
    EXPECT_EQ(error(), 0);
}

TEST_F(ExecutorTest, ChamferAndFilletInOneBlockStopWith31) {
    run("G1 X10 C1 R2 F1\nM30\n");
    EXPECT_EQ(error(), 1031);
}

// The format sets how many trailing digits of T305 are the offset: two in format 1 (tool 3, offset
// 5), one in format 2 (tool 30, offset 5). Format 0 takes the whole number as offset and reports
// tool 32767.
TEST_F(ExecutorTest, TWordFormats) {
    struct Case {
        int format;
        int tool, offset;
    };
    const Case cases[] = {{0, 32767, 305}, {1, 3, 5}, {2, 30, 5}};
    for (const Case& c : cases) {
        image->tWordFormat = static_cast<uint8_t>(c.format);
        const auto records = run("T305\nM30\n");
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records[0].toolNumber, c.tool) << c.format;
        EXPECT_EQ(records[0].offsetNumber, c.offset) << c.format;
    }
}

}  // namespace
}  // namespace nolvex::turning

namespace nolvex::turning {
namespace {

class ResetTest : public testing::TurningFixture {};

// A program of M30 alone shows the state the reset leaves. Of the 17 slots, units (3), work offset
// (10) and feed mode (13) vary with the image; the others keep the same value in all three cases.
TEST_F(ResetTest, ModalDefaultsFollowTheImage) {
    struct Case {
        uint8_t inch, feedPerMinute, workOffset;
        int units, feedMode, row;
    };
    const Case cases[] = {{0, 0, 54, 21, 95, 0}, {1, 1, 60, 20, 94, 6}, {0, 1, 59, 21, 94, 5}};
    // Each row gets its own first value, so the one found in the record tells which row was read:
    // 54 gives 1 and 59 gives 6. Code 60 goes to the extended table and gives 70.
    for (int row = 0; row < 6; ++row) image->workOffsets[row][0] = row + 1;
    image->extendedWorkOffsets[0][0] = 70;
    // Filled to show that it stays out: the record must still hold 0 for axis 4.
    image->extendedWorkOffsets[0][4] = 9;
    for (const Case& c : cases) {
        image->inchDefault = c.inch;
        image->feedPerMinuteDefault = c.feedPerMinute;
        image->channels[0].modalCodes[10] = c.workOffset;
        const auto records = run("M30\n");
        ASSERT_EQ(records.size(), 1u);
        const uint16_t* g = records[0].group;
        const int expected[] = {0, 18, 90, c.units, 40, 49, 49, 49, 0, 80, c.workOffset, 98, 64, c.feedMode, 0, 0, 97};
        for (int slot = 0; slot < 17; ++slot)
            EXPECT_EQ(g[slot], expected[slot]) << "slot " << slot << " case " << int(c.workOffset);
        EXPECT_DOUBLE_EQ(records[0].workOffsetRow[0], c.row == 6 ? 70 : c.row + 1);
        EXPECT_DOUBLE_EQ(records[0].workOffsetRow[4], 0) << "axes 4 and 5 are not summed";
    }
}

}  // namespace
}  // namespace nolvex::turning
