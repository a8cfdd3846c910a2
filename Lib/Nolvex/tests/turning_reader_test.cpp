// The program reader: line cleaning, text encodings, end of the main program
// and sub-program files.
#include <cstring>

#include "Lib/Nolvex/tests/turning_fixture.h"
#include "Lib/Nolvex/turning/program_reader.h"

namespace nolvex::turning {
namespace {

using testing::TurningFixture;

// Program text is followed on its way to blocks, first as single lines and then as whole files.
// cleaned upper-cases a line and then cleans it, in a zeroed buffer that cuts longer input to 255
// characters and keeps it terminated. The file tests write a program, run it through the
// interpreter and compare the records, the error code and the error line. Encodings, line limits
// and sub-program calls are thus checked through the results they lead to.
std::string cleaned(const char* line, bool blockSkipOn = false) {
    char buffer[256] = {};
    std::strncpy(buffer, line, sizeof buffer - 1);
    UpperCaseAscii(buffer);
    CleanBlockLine(buffer, blockSkipOn);
    return buffer;
}

TEST(BlockCleaningTest, CleansLinesInOrder) {
    struct Case {
        const char* line;
        bool skipOn;
        const char* block;
    };
    // A leading slash, with or without a digit, drops the whole line only when block skip is on. A
    // later slash cuts off the rest of the line, except inside brackets, where it divides.
    // Parentheses that do not pair up stay in the block. An O number empties the line, even after
    // an N word, but the O of GOTO10 or MO1 follows another letter and is kept. The byte 0xFF ends
    // the line, while other bytes outside ASCII are just left out.
    const Case cases[] = {
        {"/N10 G0 X5\r\n", false, "N10G0X5"},
        {"/N10 G0 X5\r\n", true, ""},
        {"/2G1X5", false, "G1X5"},
        {"//G1X5", false, "G1X5"},
        {"G1 X10 / Z5", false, "G1X10"},
        {"#1=[4/2]", false, "#1=[4/2]"},
        {"G1 X[4/2]", false, "G1X[4/2]"},
        {"G0 X1 (MOVE (FAST)) Z2\n", false, "G0X1Z2"},
        {"G0 X1 ) Z2 (", false, "G0X1)Z2("},
        {"G0 X1 (OPEN Z2", false, "G0X1(OPENZ2"},
        {"O1234", false, ""},
        {"N5O1234", false, ""},
        {"GOTO10", false, "GOTO10"},
        {"MO1", false, "MO1"},
        {"g1 x5 f.2 ; to the face", false, "G1X5F.2"},
        {"%\t G0 X1 %\r", false, "G0X1"},
        {"G0 X\xb5\xb6"
         "1",
         false, "G0X1"},
        {"G0 X1\xffZ2", false, "G0X1"},
        {"\xe4\xbd\xa0G0 Z1", false, "G0Z1"},
    };
    for (const Case& c : cases) EXPECT_EQ(cleaned(c.line, c.skipOn), c.block) << c.line;
}

TEST(BlockCleaningTest, UpperCaseLeavesOtherBytes) {
    // The text is changed in place, so it has to be an array and not a pointer to a literal.
    char text[] = "g1 x\xe9z";
    UpperCaseAscii(text);
    EXPECT_STREQ(text, "G1 X\xe9Z");
}

class ProgramReaderTest : public TurningFixture {
protected:
    std::string utf16(const std::u16string& text, bool bigEndian) {
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t unit : text) {
            const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
            // ASCII characters have a zero high byte; building the string from a list of two bytes
            // keeps it, where a C string would end there.
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return bytes;
    }
};

TEST_F(ProgramReaderTest, ReadsEveryEncodingFromItsByteOrderMark) {
    // One character outside ASCII stands in a comment and one inside the Z word, where dropping it
    // must leave Z-3.
    const std::u16string program = u"G0 X2 (\u4f60\u597d)\r\nG1 Z-\u00e93 F.1\r\nM30\r\n";
    const std::string programs[] = {utf16(program, false), utf16(program, true),
                                    "\xEF\xBB\xBFG0 X2 (\xe4\xbd\xa0)\r\nG1 Z-\xc3\xa9"
                                    "3 F.1\r\nM30\r\n"};
    for (const std::string& text : programs) {
        const auto records = run(text);
        ASSERT_EQ(records.size(), 3u) << text;
        EXPECT_STREQ(records[0].blockText, "G0X2");
        EXPECT_STREQ(records[1].blockText, "G1Z-3F.1");
        EXPECT_DOUBLE_EQ(records[1].endPosition[2], -3);
        EXPECT_EQ(records[1].lineNumber, 2);
        EXPECT_EQ(error(), 0);
    }
}

TEST_F(ProgramReaderTest, EndOfTheMainFileEndsTheProgramAfterItsLastLine) {
    const auto records = run("G0 X1\n\n  \nG1 Z5 F1");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_STREQ(records[1].blockText, "G1Z5F1");
    // Blank lines give no record but are counted, and the last line is read although it has no
    // line end.
    EXPECT_EQ(records[1].lineNumber, 4);
    // The end of the file adds a record of its own, with no text, after the last block.
    EXPECT_EQ(records[2].moveKind, 0xFFFF);
    EXPECT_EQ(records[2].mCode[2], 2);
    EXPECT_STREQ(records[2].blockText, "");
    EXPECT_EQ(buffer->streamEnd, 1);
}

// A line is at most 255 characters besides its line end. A longer one is
// refused whole at its own line number: run in two parts it would be two
// moves, the second of them from words the first block had not seen.
TEST_F(ProgramReaderTest, ALineOverTheLimitStopsAtItsLineAndMovesNothing) {
    // X1.2345 and, past a cut at 255 characters, Z-2.
    const auto line_of = [](size_t length) {
        const std::string words = "G1 X1.2345";
        // The 3 is the length of Z-2, so the padding makes the line exactly as long as asked.
        return words + std::string(length - words.size() - 3, ' ') + "Z-2";
    };
    // In the line of 259 characters Z-2 starts at index 256, so a cut after 255 would leave the X
    // move alone in the first part.
    const std::string longest = line_of(255), over = line_of(259);
    struct Case {
        const char* name;
        std::string program;
        int32_t error, line;
    };
    const Case cases[] = {
        {"255 characters and CR LF", "G0 X0 Z0 F1\r\n" + longest + "\r\nM30\r\n", 0, 0},
        {"256 characters", "G0 X0 Z0 F1\n" + line_of(256) + "\nG1 X3\nM30\n", 1002, 2},
        {"259 characters", "G0 X0 Z0 F1\n" + over + "\nG1 X3\nM30\n", 1002, 2},
        {"259 characters as the last line", "G0 X0 Z0 F1\n" + over, 1002, 2},
        {"UTF-16, 259 characters",
         utf16(u"G0 X0 Z0 F1\r\n" + std::u16string(over.begin(), over.end()) + u"\r\nM30\r\n", false), 1002, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto records = run(c.program);
        EXPECT_EQ(error(), c.error);
        EXPECT_EQ(image->channels[0].errorLine, c.line);
        const bool whole = c.error == 0;
        // The line moves whole, or neither it nor anything after it does.
        ASSERT_EQ(records.size(), whole ? 3u : 1u);
        if (whole) {
            EXPECT_DOUBLE_EQ(records[1].endPosition[0], 1.2345);
            EXPECT_DOUBLE_EQ(records[1].endPosition[2], -2);
        }
    }
    write("O0003.sub", "G1 U1 F1\n" + line_of(300) + "\nM99\n");
    run("G0 X0 Z0\nM98 P3\nM30\n");
    EXPECT_EQ(error(), 1002) << "a sub-program's line as well";
    EXPECT_EQ(image->channels[0].errorLine, 2);
}

TEST_F(ProgramReaderTest, FindsSubProgramFilesWithoutCase) {
    write("o0007.SUB", "G1 W-1 F1\nM99\n");
    const auto records = run("M98 P7\nM30\n");
    // The call and the return each give a record: M98, G1, M99 and M30.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_DOUBLE_EQ(records[1].endPosition[2], -1);
    EXPECT_EQ(error(), 0);
}

TEST_F(ProgramReaderTest, NestingDeeperThanEightLevelsStopsWith13) {
    // Each file calls the next. The main program and files 1 to 7 make the eight calls that are
    // allowed, so the call of O0009 in file 8 is the one that fails.
    for (int level = 1; level <= 9; ++level)
        write("O000" + std::to_string(level) + ".sub", "M98 P" + std::to_string(level + 1) + "\nM99\n");
    run("M98 P1\nM30\n");
    EXPECT_EQ(error(), 1013);
}

TEST_F(ProgramReaderTest, SubProgramWithoutM99StopsWith4) {
    write("O0001.sub", "G1 U1 F1\n");
    const auto records = run("M98 P1\nM30\n");
    // The end of a sub-program file does not count as a return. The records of M98 and G1 still
    // come out before the error.
    EXPECT_EQ(error(), 1004);
    EXPECT_EQ(records.size(), 2u);
}

TEST_F(ProgramReaderTest, MissingProgramFileGivesCode1WithItsRow) {
    // The path takes effect at the reset, so it has to be stored first.
    store_text(image->channels[0].programPath, (folder / "absent.nc").string());
    DoExecute_NCChannel_Reset(0, 0);
    EXPECT_TRUE(run_all().empty());
    EXPECT_EQ(error(), 1001);
    // Code 1001 brings the text of row 1, here the built-in one.
    EXPECT_STREQ(image->channels[0].errorMessage,
                 "\xd2\xeb\xc2\xeb\xb4\xed\xce\xf3"
                 "01: NC\xce\xc4\xbc\xfe\xa1\xa3");
}

}  // namespace
}  // namespace nolvex::turning
