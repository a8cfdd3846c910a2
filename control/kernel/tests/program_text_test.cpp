#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "control/kernel/parse/program_text.h"
#include "platform/text/string_table.h"
#include "control/kernel/parse/ts_edit.h"
#include "control/kernel/parse/ts_file.h"
#include "control/kernel/tests/control_test_support.h"

namespace {

std::string read(ProgramText* text, int line) { return program_text_line(text, line); }

// A program text over a hidden buffer holding `content`.
struct BufferText {
    explicit BufferText(const std::string& content) : text(program_text_create()) {
        static_cast<CTSEdit*>(text->server.get())->Edit()->SetText(content);
    }
    ~BufferText() { program_text_free(text); }
    ProgramText* text;
};

TEST(ProgramTextTest, ANewTextHasOneEmptyLineAndNoPath) {
    ProgramText* text = program_text_create();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(program_text_line_count(text), 1);
    EXPECT_EQ(text->lineCount, 1);
    EXPECT_EQ(text->Path(), "");
    EXPECT_EQ(read(text, 0), "");
    program_text_free(text);
}

TEST(ProgramTextTest, LinesReadAsTheyAreWithoutTheirBreaks) {
    BufferText b("G0 X1\r\nG1 Y2\nM2");
    EXPECT_EQ(program_text_line_count(b.text), 3);
    EXPECT_EQ(read(b.text, 0), "G0 X1");
    EXPECT_EQ(read(b.text, 1), "G1 Y2");
    EXPECT_EQ(read(b.text, 2), "M2");  // the last line has no line end
    EXPECT_EQ(read(b.text, 3), "");    // beyond the text
    EXPECT_EQ(read(b.text, -1), "");
}

TEST(ProgramTextTest, ALongLineReadsAsItsFirst127Characters) {
    const std::string line(200, 'X');
    BufferText b(line + "\r\nM2\r\n");
    char buffer[kProgramLineSize];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(std::string(program_text_read_line(b.text, 0, buffer)), line.substr(0, 127));
    EXPECT_EQ(read(b.text, 1), "M2");
}

TEST(ProgramTextTest, LinesInsertedAtTheEndComeOutInOrder) {
    ProgramText* text = program_text_create();
    for (const char* line : {"G0 X1\r\n", "G0 X2\r\n", "G0 X3\r\n"}) program_text_insert_line(text, line, -1);
    EXPECT_EQ(program_text_line_count(text), 4);
    EXPECT_EQ(read(text, 0), "G0 X1");
    EXPECT_EQ(read(text, 2), "G0 X3");
    // Emptying it leaves the one empty line.
    program_text_select_all(text);
    program_text_clear_selection(text);
    EXPECT_EQ(program_text_line_count(text), 1);
    EXPECT_EQ(read(text, 0), "");
    program_text_free(text);
}

TEST(ProgramTextTest, InsertingBeyondTheTextLandsOnTheStartOfTheLastLine) {
    BufferText b("A\r\nB");
    b.text->server->InsertLine(7, "C\r\n");
    EXPECT_EQ(read(b.text, 0), "A");
    EXPECT_EQ(read(b.text, 1), "C");
    EXPECT_EQ(read(b.text, 2), "B");
}

TEST(ProgramTextTest, ReplacingALineThatDoesNotExistChangesNothing) {
    BufferText b("A\r\nB");
    CTextServer& server = *b.text->server;
    server.SetSel(0, 1, true);
    server.ReplaceLine(5, "Z");
    server.ReplaceLine(1, "Q");
    EXPECT_EQ(static_cast<CTSEdit&>(server).Edit()->Text(), "A\r\nQ");
    EXPECT_LT(server.SelectLine(9), 0);
}

TEST(ProgramTextTest, WithoutAServerTheTextIsOneEmptyLine) {
    ProgramText* text = program_text_create();
    program_text_set_server(text, nullptr);
    EXPECT_EQ(program_text_line_count(text), 1);
    EXPECT_EQ(read(text, 0), "");
    program_text_insert_line(text, "G0\r\n", -1);  // nothing to insert into
    program_text_free(text);
}

class FileTextTest : public ::testing::Test {
protected:
    std::string Write(const std::string& content) {
        const std::string path = folder.file("program.nc");
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    control_test::TempFolder folder;
};

// Each case runs on a file held whole (the size limit of a run) and on one
// read in pieces (under a negative limit no file is held whole, not even an
// empty one).
class FileTextReadTest : public FileTextTest, public ::testing::WithParamInterface<int64_t> {
protected:
    ProgramText* Open(const std::string& content) {
        std::string error;
        std::unique_ptr<CTSFile> server = CTSFile::Open(Write(content), error, GetParam());
        EXPECT_TRUE(server) << error;
        if (server) {
            EXPECT_EQ(server->HoldsWholeFile(), GetParam() > 0);
        }
        ProgramText* text = program_text_create();
        program_text_set_server(text, std::move(server));
        return text;
    }
};

INSTANTIATE_TEST_SUITE_P(WholeAndInPieces, FileTextReadTest, ::testing::Values(CTSFile::kWholeFileLimit, int64_t{-1}));

TEST_P(FileTextReadTest, AFileReadsLineByLineInAnyOrder) {
    std::string content;
    const int lines = 5000;  // several index strides
    for (int i = 0; i < lines; ++i) content += "N" + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
    content += "M2";
    ProgramText* text = Open(content);
    EXPECT_EQ(program_text_line_count(text), lines + 1);
    // Line 10 before line 5, jumps forward and back, then the tail.
    for (int line : {10, 5, 4999, 1024, 1023, 3000, 0, 2048})
        EXPECT_EQ(read(text, line), "N" + std::to_string(line)) << line;
    EXPECT_EQ(read(text, lines), "M2");
    EXPECT_EQ(read(text, lines + 1), "");
    program_text_free(text);
}

TEST_P(FileTextReadTest, ALongFileLineIsCutAndItsBreakIsNotPartOfIt) {
    ProgramText* text = Open(std::string(300, 'Y') + "\r\n\r\nG0\r");
    EXPECT_EQ(read(text, 0), std::string(127, 'Y'));
    EXPECT_EQ(read(text, 1), "");
    EXPECT_EQ(read(text, 2), "G0\r");  // a lone carriage return is not a line break
    program_text_free(text);
}

// Only whole stretches between two entries of the line-offset table (1024
// lines) are passed over; the reader still reads every line after a search.
TEST_P(FileTextReadTest, StretchesWithoutTheCharactersAreCountedInWholeStretchesOnly) {
    std::string content;
    for (int i = 0; i < 5000; ++i) content += i == 1500 ? "o100\n" : "G1 X" + std::to_string(i) + "\n";
    ProgramText* text = Open(content);
    const struct {
        int line;
        const char* chars;
        int plain;
    } cases[] = {
        {0, "Oo", 1024},                   // the next stretch holds "o100"
        {1024, "Oo", 0},                   // this one does
        {1024, "O", 3072},                 // not in capitals: up to the last whole stretch
        {2048, "Oo", 2048},                // two whole stretches; the last one is never whole
        {4096, "Oo", 0},    {5, "Oo", 0},  // not at the start of a stretch
        {0, "X", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(program_text_lines_without_any(text, c.line, c.chars), c.plain) << c.line << " " << c.chars;
    EXPECT_EQ(read(text, 2049), "G1 X2049");
    EXPECT_EQ(read(text, 1500), "o100");
    program_text_free(text);
    BufferText buffer("G0\r\nG1\r\n");
    EXPECT_EQ(program_text_lines_without_any(buffer.text, 0, "M"), 0);  // a buffer cannot tell
}

// The lines a run reads: up to 128 characters, so that a longer line shows
// itself; a "\r" before the "\n" belongs to the break only when the whole
// line fits.
TEST_P(FileTextReadTest, RunLinesKeepTheirFirst128CharactersAndDropTheirBreak) {
    const std::string fits(128, 'X');
    const std::string over(129, 'Y');
    ProgramText* text = Open("G0\r\n\r\n" + fits + "\r\n" + over + "\r\n" + std::string(127, 'Z') + "\r\rM2");
    const std::string expected[] = {"G0", "", fits, over.substr(0, 128), std::string(127, 'Z') + "\r\rM2", ""};
    std::string line;
    for (int pass = 0; pass < 2; ++pass) {  // in order, then from the end back
        for (int i = 0; i < 6; ++i) {
            const int at = pass ? 5 - i : i;
            program_text_line_or_overflow(text, at, line);
            EXPECT_EQ(line, expected[at].substr(0, 128)) << at;
        }
    }
    program_text_free(text);
}

TEST_P(FileTextReadTest, AnEmptyFileIsOneEmptyLine) {
    ProgramText* text = Open("");
    EXPECT_EQ(program_text_line_count(text), 1);
    EXPECT_EQ(read(text, 0), "");
    EXPECT_EQ(program_text_lines_without_any(text, 0, "Oo"), 0);
    program_text_free(text);
}

// The index, the pre-scan and the run read one copy of the file: a program
// rewritten on disk after it was opened runs as it was counted, not as lines
// of the new text at the old line positions.
TEST_F(FileTextTest, AnOpenedProgramReadsAsItWasWhenTheFileChangesOnDisk) {
    std::string error;
    ProgramText* text = program_text_create();
    ASSERT_TRUE(program_text_open_file(text, Write("G0 X1\nG1 X2\nM30\n"), error)) << error;
    EXPECT_EQ(text->Path(), folder.file("program.nc"));
    Write("O100\nM99\n");
    EXPECT_EQ(program_text_line_count(text), 4);
    for (const auto& [line, expected] :
         {std::pair{0, "G0 X1"}, std::pair{1, "G1 X2"}, std::pair{2, "M30"}, std::pair{3, ""}})
        EXPECT_EQ(read(text, line), expected) << line;
    program_text_free(text);
}

TEST_F(FileTextTest, AMissingFileIsReportedByName) {
    std::string error;
    ProgramText* text = program_text_create();
    EXPECT_FALSE(program_text_open_file(text, folder.file("none.nc"), error));
    EXPECT_NE(error.find("none.nc"), std::string::npos);
    program_text_free(text);
}

TEST(StringTableTest, ItemsAreThePiecesThatEndWithTheDelimiter) {
    CStringTable table;
    EXPECT_EQ(table.GetCount(), 0);
    table.SetText("a~b~", '~');
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_STREQ(table.GetAt(0), "a");
    EXPECT_STREQ(table.GetAt(1), "b");
    EXPECT_EQ(table.GetAt(2), nullptr);
    EXPECT_EQ(table.GetAt(-1), nullptr);
    table.SetText("a~b", '~');
    ASSERT_EQ(table.GetCount(), 1);
    EXPECT_STREQ(table.GetAt(0), "a");
    table.SetText("Verbose~LogDesc: Verbose~", '~');
    EXPECT_STREQ(table.GetAt(1), "LogDesc: Verbose");
    table.SetText(nullptr, '~');
    EXPECT_EQ(table.GetCount(), 0);
}

TEST(StringTableTest, AResourceThatDoesNotExistLeavesTheTable) {
    CStringTable table;
    table.SetText("x;", ';');
    const auto lookup = [](unsigned id) -> std::optional<std::string> {
        if (id == 7) return std::string("p;q;");
        return std::nullopt;
    };
    EXPECT_FALSE(table.LoadFromResource(8, ';', lookup));
    EXPECT_STREQ(table.GetAt(0), "x");
    EXPECT_TRUE(table.LoadFromResource(7, ';', lookup));
    EXPECT_EQ(table.GetCount(), 2);
}

}  // namespace
