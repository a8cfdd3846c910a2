// The whole-program walk: sub-program calls and returns, file errors, the
// end-of-program rules, loops with and without a time limit, stop requests,
// UTF-16 files and the checker's message rows.
#include <fstream>
#include <string>
#include <thread>

#include "platform/testing/run_command.h"
#include "Lib/Nolvex/tests/gbk_text.h"
#include "Lib/Nolvex/tests/turning_check_fixture.h"
#include "Lib/Nolvex/turning/message_tables.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/time/clock.h"

namespace nolvex::turning {
namespace {

using testing::CheckFixture;
using testing::to_gbk;

// Runs complete programs and checks where the walk ended as well as its code: the line and the
// path of the file being read. Sub-programs are files in the fixture's folder, and
// image->macroTimeLimit decides whether blocks are taken in file order or jumps and loops are
// followed. The onRead hook lets a test act in the middle of a check, to move the clock or ask for
// a stop. Later tests go through the channel entry point, which leaves its result in the image,
// and through the command line tool.
class CheckWalkTest : public CheckFixture {
protected:
    std::string sub(const char* name) { return (folder / name).string(); }
};

TEST_F(CheckWalkTest, SubProgramsAreCheckedInCallOrder) {
    write("O0012.sub", "G01 X5 F0.1\nM99\n");
    // P12 is padded to O0012. In P30012 the last four digits are the program and the 3 before them
    // is the repeat count.
    SyntaxCheckResult r = check("O0001\nG00 X10 Z5\nM98 P12\nM98 P30012\nG00 X1\nM30\n");
    EXPECT_EQ(r.code, 0);
    // A passing check reports the last block it read, here M30, with the path back at the main
    // program.
    EXPECT_EQ(r.line, 6);
    EXPECT_EQ(std::string(r.path), folder / "main.nc");
    EXPECT_STREQ(r.message, "");

    write("o0013.SUB", "G00 X1\nG00 Y1\nM99\n");
    r = check("G00 X1\nM98 P13\nM30\n");
    EXPECT_EQ(r.code, 321) << "found without case";
    EXPECT_EQ(r.line, 2);
    // The path carries the name that was looked for, not the spelling on disk.
    EXPECT_EQ(std::string(r.path), sub("O0013.sub"));
}

TEST_F(CheckWalkTest, FileAndEndRules) {
    write("O0014.sub", "G00 X1\n");
    write("O0010.sub", "M98 P10\nM99\n");
    write("O0015.sub", "M30\n");
    const struct {
        const char* program;
        int code;
        int line;
        const char* path;
    } cases[] = {
        {"G00 X1\nG00 Z1", 0, 2, "main.nc"},
        {"G00 X1\nM98 P14\nM30", 4, 1, "O0014.sub"},
        {"M98 P10\nM30", 205, 1, "O0010.sub"},
        {"G00 X1\nM98 P16\nM30", 2, 2, "main.nc"},
        {"M98 P15\nM30", 203, 1, "O0015.sub"},
        {"G00 X1\nM99\nG00 Y1", 0, 2, "main.nc"},
        {"G41 G01 X1 F1\nM30", 6, 2, "main.nc"},
        {"G84 Z-10 F1 P100\nM30", 7, 2, "main.nc"},
        {"G00 X1\nWHILE [1 EQ 1] DO 1\nG00 X2\nM30", 257, 2, "main.nc"},
    };
    for (const auto& c : cases) {
        const SyntaxCheckResult r = check(c.program);
        EXPECT_EQ(r.code, c.code) << c.program;
        EXPECT_EQ(r.line, c.line) << c.program;
        EXPECT_EQ(std::string(r.path), (folder / c.path).string()) << c.program;
    }
    // A main program that cannot be opened has a code of its own, 1 instead of 2.
    const SyntaxCheckResult missing = check_file(sub("none.nc"));
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(std::string(missing.path), sub("none.nc"));
}

TEST_F(CheckWalkTest, NineCallLevelsFitATenthGives11) {
    // O0001 to O0008 each call the next one, while O0009 and O0010 just return, so the chain is
    // nine calls deep.
    for (int n = 1; n <= 10; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "O%04d.sub", n);
        write(name, n < 9 ? "M98 P" + std::to_string(n + 1) + "\nM99\n" : "M99\n");
    }
    EXPECT_EQ(check("M98 P1\nM30").code, 0);
    // O0010 already exists, so the failure comes from the depth and not from a missing file; it is
    // reported in the caller.
    write("O0009.sub", "M98 P10\nM99\n");
    const SyntaxCheckResult r = check("M98 P1\nM30");
    EXPECT_EQ(r.code, 11);
    EXPECT_EQ(std::string(r.path), sub("O0009.sub"));
}

TEST_F(CheckWalkTest, NineNestedLoopsFitATenthGives11) {
    std::string open, close;
    for (int k = 1; k <= 9; ++k) {
        open += "WHILE [1 EQ 1] DO " + std::to_string(k) + "\n";
        // Each END goes in front of the earlier ones, which closes the innermost loop first.
        close = "END " + std::to_string(k) + "\n" + close;
    }
    EXPECT_EQ(code(open + "G00 X1\n" + close + "M30\n"), 0);
    const SyntaxCheckResult r = check(open + "WHILE [1 EQ 1] DO 10\n");
    EXPECT_EQ(r.code, 11);
    EXPECT_EQ(r.line, 10);
}

TEST_F(CheckWalkTest, WithoutATimeLimitEveryBlockIsCheckedOnceInFileOrder) {
    image->macroTimeLimit = 0;
    // The condition is true, yet the jump is not taken: G00 Y10 on the line it would skip is still
    // checked.
    EXPECT_EQ(code("#1=0\nIF [#1 EQ 0] GOTO 100\nG00 Y10\nN100 G00 X1\nM30"), 321);
    EXPECT_EQ(code("WHILE [1 EQ 1] DO 1\nG00 X1\nEND 1\nM30"), 0);
}

TEST_F(CheckWalkTest, WithATimeLimitJumpsAndLoopsAreFollowed) {
    image->macroTimeLimit = 1000;
    // The false IF does not jump back to N100; the true one jumps over G00 Y10, which would give
    // 321.
    EXPECT_EQ(code("N100 G00 X1\n#1=0\nIF [#1 EQ 1] GOTO 100\nIF [#1 EQ 0] GOTO 200\nG00 Y10\nN200 M30"), 0);
    EXPECT_EQ(code("#1=0\nWHILE [#1 LT 3] DO 1\n#1=#1+1\nEND 1\nM30"), 0);
    EXPECT_EQ(variables[1], 3);
    EXPECT_EQ(code("WHILE [1 EQ 2] DO 1\nG00 Y1\nEND 1\nM30"), 0) << "a false WHILE skips its body";
    const SyntaxCheckResult missing = check("G00 X1\nGOTO 300\nM30");
    EXPECT_EQ(missing.code, 257);
    EXPECT_EQ(missing.line, 2);
    // On the second pass #1 becomes 2 and the jump leaves before END. Were the loop still counted
    // as open, M30 would give 257.
    EXPECT_EQ(code("#1=0\nWHILE [#1 LT 2] DO 1\n#1=#1+1\nIF [#1 EQ 2] GOTO 50\nEND 1\nN50 M30"), 0)
        << "a jump out of a loop closes it";
}

TEST_F(CheckWalkTest, AnEndlessLoopEndsAtTheTimeLimit) {
    platform::ManualClock clock(5000, false);
    platform::ScopedClock scoped(clock);
    image->macroTimeLimit = 100;
    // Time moves only when #3 is read, by 7 ms a pass. The limit of 100 is passed on the 15th
    // read, at 5105; the upper bound leaves room for one more pass, at 5112.
    onRead = [&clock](int n) {
        if (n == 3) clock.advance(7);
    };
    const SyntaxCheckResult r = check("WHILE [1 EQ 1] DO 1\n#2=#3\nEND 1\nM30");
    EXPECT_EQ(r.code, 270);
    EXPECT_EQ(r.line, 3);
    EXPECT_GE(clock.now_ms(), 5100u);
    EXPECT_LE(clock.now_ms(), 5114u);
}

TEST_F(CheckWalkTest, AStopEndsTheCheckAfterTheCurrentBlock) {
    onRead = [](int n) {
        if (n == 100) std::thread([] { DoExecute_NCChannel_CheckStop(0, 0); }).join();
    };
    store_text(image->channels[0].programPath, write("stop.nc", "G00 X1\nG00 X#100\nG00 Y1\nM30"));
    DoExecute_NCChannel_CheckStart(0, 0);
    EXPECT_EQ(image->channels[0].errorCode, 0);
    EXPECT_EQ(image->channels[0].errorLine, 2);

    store_text(image->channels[0].programPath, write("loop.nc", "WHILE [1 EQ 1] DO 1\nG00 X#100\nG00 Y1\nEND 1"));
    DoExecute_NCChannel_CheckStart(0, 0);
    // The stop leaves the loop open, so the end rules still apply and name the WHILE line.
    EXPECT_EQ(image->channels[0].errorCode, 257);
    EXPECT_EQ(image->channels[0].errorLine, 1);

    // The same program without the hook: an old stop request must not carry over.
    onRead = nullptr;
    DoExecute_NCChannel_CheckStart(0, 0);
    EXPECT_EQ(image->channels[0].errorCode, 321) << "the next check starts afresh and runs on";
    EXPECT_EQ(image->channels[0].errorLine, 3);
    store_text(image->channels[0].programPath, write("bad.nc", "G00 X1\nG00 Y1\n"));
    DoExecute_NCChannel_CheckStart(0, 0);
    EXPECT_EQ(image->channels[0].errorCode, 321);
    // For a check, errorBlock holds the path of the file.
    EXPECT_EQ(std::string(image->channels[0].errorBlock), (folder / "bad.nc").string());
}

// Puts the byte order mark first, then each code unit in the chosen order: G is 00 47 big-endian
// and 47 00 little-endian. The braces build strings of exactly two characters, so the zero bytes
// are kept.
std::string utf16(const std::u16string& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t c : text) {
        const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST_F(CheckWalkTest, Utf16FilesAreCheckedLikeSingleByteOnes) {
    for (const bool bigEndian : {false, true}) {
        SyntaxCheckResult r = check(utf16(u"G00 X1 (\u4e2d\u6587)\r\nG00 Y1\r\n", bigEndian));
        EXPECT_EQ(r.code, 321);
        EXPECT_EQ(r.line, 2) << "the mark is no line";
        r = check(utf16(u"G00 X1\r\nG00 Z1 \u4e2d\r\n", bigEndian));
        EXPECT_EQ(r.code, 10);
        EXPECT_EQ(r.line, 2);
    }
    // The caller is a single-byte file and the sub-program UTF-16, so the encoding has to be
    // settled for each file.
    write("O0020.sub", utf16(u"G01 X1 F1\r\nM99\r\n", false));
    EXPECT_EQ(code("M98 P20\nG00 X2\nM30"), 0);
}

// A line over 255 characters (line end aside) is refused at its own line,
// never read as two blocks; 255 characters still pass.
TEST_F(CheckWalkTest, ALineOverTheLimitGives11AtItsLine) {
    // The fixed words take 8 characters and spaces fill the rest; length must be at least 8. Z2 at
    // the far end would become a block of its own if the line were split.
    const auto line_of = [](size_t length) { return "G00 X1" + std::string(length - 8, ' ') + "Z2"; };
    SyntaxCheckResult r = check("G00 X0\r\n" + line_of(255) + "\r\nM30\r\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.line, 3);
    r = check("G00 X0\n" + line_of(259) + "\nG00 Y1\nM30\n");
    EXPECT_EQ(r.code, 11);
    EXPECT_EQ(r.line, 2);
    // One character over the limit is enough, and the line is counted within the sub-program.
    write("O0021.sub", "G00 X1\n" + line_of(256) + "\nM99\n");
    r = check("M98 P21\nM30\n");
    EXPECT_EQ(r.code, 11);
    EXPECT_EQ(r.line, 2);
    EXPECT_EQ(std::string(r.path), sub("O0021.sub"));
}

TEST_F(CheckWalkTest, NolvexctlCheckShowsWhereAProgramFails) {
    const std::string tool = (platform::program_library_folder() / "nolvexctl").string();
    write("O0012.sub", "G00 X1\nG01 X10 U2 F0.2\nM99\n");
    write("main.nc", "G00 X1\nM98 P12\nM30\n");
    const std::string run =
        "'" + tool + "' check --subprograms '" + folder.string() + "/' '" + (folder / "main.nc").string() + "'";
    EXPECT_EQ(platform::test::run_output(run),
              "code 280 line 2 path " + sub("O0012.sub") +
                  " message 程序段中同时指定X轴和U轴指令、Y轴和V轴指令或Z轴和W轴指令,删除修改。\n");
    write("main.nc", "G00 X1\nM30\n");
    // The echo runs only if the tool exits with zero, and a passing check prints no message part.
    EXPECT_EQ(platform::test::run_output(run + " && echo passed"),
              "code 0 line 2 path " + (folder / "main.nc").string() + "\npassed\n");
}

TEST(CheckerMessagesTest, BuiltInRowsAreTheGbkTextByteForByte) {
    // Puts the built-in rows back first, so that a table loaded earlier cannot affect the
    // comparison.
    RestoreBuiltInMessages();
    std::ifstream text(NOLVEX_CHECKER_TEXT);
    std::string line;
    int row = 0, filled = 0;
    while (std::getline(text, line)) {
        // Blank lines count too, which keeps the line number in the text equal to the message
        // code.
        ++row;
        EXPECT_EQ(std::string(CheckerMessage(row)), to_gbk(line)) << "row " << row;
        filled += !line.empty();
    }
    EXPECT_EQ(row, 341);
    EXPECT_EQ(filled, 210);
    // "主程序文件载入错误，..." begins row 1.
    EXPECT_EQ(std::string(CheckerMessage(1)).substr(0, 6), "\xd6\xf7\xb3\xcc\xd0\xf2");
    // Codes such as 10, 11 and 263 are given by the checker but have no text. Row 0 lies outside
    // the loop above, which starts at 1.
    for (const int empty : {0, 10, 11, 186, 263, 270, 275, 298, 316, 339})
        EXPECT_STREQ(CheckerMessage(empty), "") << empty;
}

}  // namespace
}  // namespace nolvex::turning
