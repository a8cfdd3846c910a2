/*
 * Checks the text snapshot a run reads its program from: splitting into lines, answers for lines
 * that don't exist, the gradual search for line starts and the kernel's limit on line length. The
 * tests build a CTSLEdit from a text and its line count and query it directly; the last one reads
 * through ProgramText, as the kernel does.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/kernel/parse/program_text.h"
#include "control/editor/nc_text_snapshot.h"

namespace {

std::vector<std::string> all_lines(CTSLEdit& server) {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < server.GetLineCount(); ++i) lines.push_back(server.Line(i));
    return lines;
}

TEST(TextSnapshotTest, EveryLineEndReadsTheSameWhateverSystemWroteTheProgram) {
    const std::vector<std::string> expected{"G0 X1", "G1 Y2", "", "M2"};
    // The last text mixes line ends: CR LF is one break, but LF CR is two, which gives the empty
    // third line.
    for (const char* text :
         {"G0 X1\r\nG1 Y2\r\n\r\nM2", "G0 X1\nG1 Y2\n\nM2", "G0 X1\rG1 Y2\r\rM2", "G0 X1\r\nG1 Y2\n\rM2"}) {
        CTSLEdit server(text, count_lines(text));
        EXPECT_EQ(all_lines(server), expected) << testing::PrintToString(std::string(text));
    }
}

TEST(TextSnapshotTest, ATrailingBreakGivesAnEmptyLastLineAndAMissingLineReadsEmpty) {
    const std::string text = "G0 X1\nM2\n";
    CTSLEdit server(text, count_lines(text));
    EXPECT_EQ(server.GetLineCount(), 3);
    EXPECT_EQ(server.Line(1), "M2");
    EXPECT_EQ(server.Line(2), "");
    char buffer[8];
    EXPECT_EQ(server.GetLine(7, buffer, 8), 0);
    EXPECT_EQ(server.LineIndex(7), -1);
}

TEST(TextSnapshotTest, LineStartsAreFoundOnlyAsFarAsAskedAndReusedAfterwards) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "G1 X" + std::to_string(i) + "\r\n";
    CTSLEdit server(text, count_lines(text));
    EXPECT_EQ(server.KnownStarts(), 1);
    EXPECT_EQ(server.Line(10), "G1 X10");
    EXPECT_EQ(server.KnownStarts(), 11);
    EXPECT_EQ(server.Line(5), "G1 X5");
    EXPECT_EQ(server.KnownStarts(), 11);
}

TEST(TextSnapshotTest, TheKernelReadsAtMost127CharactersOfALongLine) {
    ProgramText text;
    const std::string longLine(200, 'X');
    program_text_set_server(&text, std::make_unique<CTSLEdit>(longLine + "\nM2", 2));
    EXPECT_EQ(program_text_line_count(&text), 2);
    EXPECT_EQ(program_text_line(&text, 0), std::string(127, 'X'));
    EXPECT_EQ(program_text_line(&text, 1), "M2");
}

}  // namespace
