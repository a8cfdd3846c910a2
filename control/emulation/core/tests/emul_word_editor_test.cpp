// The emulated program editor's word model over an in-memory editor: words
// of a line, cursor moves at the text's ends and at the end mark, text
// search with its restore, the fitted font, the pages' plain pieces.

#include <gtest/gtest.h>

#include "control/emulation/core/emul_memory_editor.h"
#include "control/emulation/core/emul_prog_pages.h"

namespace {

using emul::MemoryWordEditor;

// The editor as the PROGRAM screen fills it: lines, "%", the empty line.
MemoryWordEditor editor_with(const std::string& text) {
    // Starts with the first word selected, because moves and searches go from the current
    // selection.
    MemoryWordEditor editor;
    editor.SetText(text);
    editor.SelectWord(1, 1);
    return editor;
}

// Line and word number of the selection, both counted from 1. The word is 0 when the selection is
// not a word.
std::pair<int, int> cursor(const MemoryWordEditor& editor) {
    emul::WordSelection s;
    const int word = editor.GetSelectedWordIndex(s);
    return {s.startLine, word};
}

TEST(EmulWordModel, WordsOfALine) {
    MemoryWordEditor editor = editor_with("N10 G01 X5 ;\n\n%\n");
    // The closing ";" counts as a word of its own: N10, G01, X5 and ; make four. An empty line has
    // none.
    EXPECT_EQ(editor.CountWords(1), 4);
    EXPECT_EQ(editor.CountWords(2), 0);
    int start = -1, end = -1;
    ASSERT_TRUE(editor.FindWord(1, 3, start, end));
    // Columns count from 0 and the end lies one past the word: "N10 G01 " fills 0 to 7, X5 stands
    // in 8 and 9, so the end is 10.
    EXPECT_EQ(start, 8);
    EXPECT_EQ(end, 10);
    EXPECT_FALSE(editor.FindWord(1, 5, start, end));
    EXPECT_FALSE(editor.FindWord(2, 1, start, end));
    // A selection that fits no single word gives index 0, which callers can tell from a real word
    // because those start at 1.
    editor.Select({0, 0, 2, 2});
    emul::WordSelection s;
    EXPECT_EQ(editor.GetSelectedWordIndex(s), 0);
    editor.SelectWord(1, 3);
    EXPECT_EQ(editor.SelectedText(), "X5");
    EXPECT_EQ(editor.GetWordPosition(), 3);
}

TEST(EmulWordModel, LongLinesAreReadWhole) {
    // The line has 9 + 200 + 2 = 211 characters. Its ";" comes after the long word, so selecting
    // word 4 works only if nothing was cut off.
    const std::string line = "N10 G01 X" + std::string(200, '1') + " ;";
    MemoryWordEditor editor = editor_with(line + "\n%\n");
    EXPECT_EQ(editor.GetLineText(1), line);
    ASSERT_TRUE(editor.SelectWord(1, 4));
    EXPECT_EQ(editor.SelectedText(), ";");
}

// One cursor move: the text, the start, the direction, and where the cursor must stand afterwards.
// When moved is false, the target repeats the start, since a refused move must leave the cursor
// alone.
struct MoveCase {
    const char* text;
    int line, word;  // the start
    enum { Right, Left, Down, Up } move;
    bool moved;
    int toLine, toWord;
};

class EmulWordMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(EmulWordMoves, MovesAsTheCursorKeys) {
    const MoveCase& c = GetParam();
    MemoryWordEditor editor = editor_with(c.text);
    ASSERT_TRUE(editor.SelectWord(c.line, c.word));
    const bool moved = c.move == MoveCase::Right  ? editor.MoveWord(true)
                       : c.move == MoveCase::Left ? editor.MoveWord(false)
                       : c.move == MoveCase::Down ? editor.MoveLine(true)
                                                  : editor.MoveLine(false);
    EXPECT_EQ(moved, c.moved);
    EXPECT_EQ(cursor(editor), std::make_pair(c.toLine, c.toWord));
}

constexpr const char* kProgram = "O0001 ;\nN10 G00 X0 ;\n%\n";
constexpr const char* kOpenBlock = "O0001 ;\nN10 G00 X0\n%\n";

// Left from the first word of a line goes to the last word of the line above, (2,1) to (1,2). Down
// goes to the first word of the next line. Up from inside a line goes to its first word, (2,3) to
// (2,1), and only from there to the line above. Nothing goes past "%". The index makes the test
// names unique, Move0 to Move11.
INSTANTIATE_TEST_SUITE_P(Table, EmulWordMoves,
                         ::testing::Values(MoveCase{kProgram, 1, 1, MoveCase::Left, false, 1, 1},
                                           MoveCase{kProgram, 1, 2, MoveCase::Right, true, 2, 1},
                                           MoveCase{kProgram, 2, 1, MoveCase::Left, true, 1, 2},
                                           MoveCase{kProgram, 2, 4, MoveCase::Right, true, 3, 1},
                                           MoveCase{kProgram, 3, 1, MoveCase::Right, false, 3, 1},
                                           MoveCase{kOpenBlock, 2, 3, MoveCase::Right, false, 2, 3},
                                           MoveCase{kProgram, 2, 2, MoveCase::Down, true, 3, 1},
                                           MoveCase{kOpenBlock, 2, 2, MoveCase::Down, false, 2, 2},
                                           MoveCase{kProgram, 3, 1, MoveCase::Down, false, 3, 1},
                                           MoveCase{kProgram, 2, 3, MoveCase::Up, true, 2, 1},
                                           MoveCase{kProgram, 2, 1, MoveCase::Up, true, 1, 1},
                                           MoveCase{kProgram, 1, 1, MoveCase::Up, false, 1, 1}),
                         [](const auto& info) { return "Move" + std::to_string(info.index); });

TEST(EmulWordModel, FindTextMatchesLetterOrWholeWordAndRestoresOnAMiss) {
    MemoryWordEditor editor = editor_with("O0001 ;\nN10 G00 X0 ;\nN20 X5 Y7 ;\n%\n");
    // A single letter matches by the word's first letter, so X stops at X0. With a number after it
    // the whole word has to match, and X5 passes over X0.
    ASSERT_TRUE(editor.FindText("X", true));
    EXPECT_EQ(cursor(editor), std::make_pair(2, 3));
    ASSERT_TRUE(editor.FindText("X5", true));
    EXPECT_EQ(cursor(editor), std::make_pair(3, 2));
    // X0 lies behind the cursor. The forward search does not start again at the top, so it fails
    // and puts the cursor back on X5; the backward search below finds it.
    EXPECT_FALSE(editor.FindText("X0", true));
    EXPECT_EQ(cursor(editor), std::make_pair(3, 2));
    ASSERT_TRUE(editor.FindText("X0", false));
    EXPECT_EQ(cursor(editor), std::make_pair(2, 3));
    EXPECT_FALSE(editor.FindText("Z", false));
    EXPECT_EQ(cursor(editor), std::make_pair(2, 3));
}

TEST(EmulWordModel, AppendAndReplaceLines) {
    MemoryWordEditor editor;
    editor.AppendLine("O0001 ;");
    editor.AppendLine("");
    editor.AppendLine("%");
    // The empty string leaves no line in the text, so three calls give two lines and the last line
    // is 2.
    EXPECT_EQ(editor.Text(), "O0001 ;\n%\n");
    EXPECT_EQ(editor.GetLastLine(), 2);
    editor.ReplaceLine(1, "O0002 ;");
    EXPECT_EQ(editor.Text(), "O0002 ;\n%\n");
}

TEST(EmulWordModel, FontFitsTheRows) {
    // Both cases give 20 pixels a row, 220 / 11 here and 120 / 6 below, and so the same font
    // height. The window height has to be set before the font is fitted.
    EXPECT_EQ(emul::fitted_font_height(220, 11), -16);
    MemoryWordEditor editor;
    editor.SetWindowHeight(120);
    editor.FitFontToRows(6);
    EXPECT_EQ(editor.FontHeight(), -16);
}

TEST(EmulProgramPages, BlockWordsSplitGAndOthers) {
    const emul::BlockWords words = emul::split_block_words("N20 G01 g90 X10. Y5. F200 ;");
    // G words are collected apart and in capitals, so g90 becomes G90. The block number N20 and
    // the ";" go into neither list.
    EXPECT_EQ(words.gWords, (std::vector<std::string>{"G01", "G90"}));
    EXPECT_EQ(words.otherWords, (std::vector<std::string>{"X10.", "Y5.", "F200"}));
    EXPECT_TRUE(emul::split_block_words("( G01 X5 )").gWords.empty());
    // Reading ends at the opening bracket: X1 is taken, while Y2 after the comment is not.
    EXPECT_EQ(emul::split_block_words("G01 X1 (CUT) Y2 ;").otherWords, (std::vector<std::string>{"X1"}));
}

TEST(EmulProgramPages, DirectoryPagesOfEight) {
    // Nine programs fill one page of eight and leave one for the second. The last is 12, not 9, so
    // the name is seen to come from the program number and not from its place.
    const std::vector<unsigned> nine{1, 2, 3, 4, 5, 6, 7, 8, 12};
    std::array<std::string, emul::kDirRows> names;
    ASSERT_TRUE(emul::directory_page(nine, 1, names));
    EXPECT_EQ(names[0], "O0001");
    EXPECT_EQ(names[7], "O0008");
    ASSERT_TRUE(emul::directory_page(nine, 2, names));
    EXPECT_EQ(names[0], "O0012");
    // The array still held O0002 here from page 1, so this shows that unused rows are emptied.
    EXPECT_EQ(names[1], "");
    // Pages count from 1. A page past the end, page 0 and the first page of an empty directory are
    // refused.
    EXPECT_FALSE(emul::directory_page(nine, 3, names));
    EXPECT_FALSE(emul::directory_page(nine, 0, names));
    EXPECT_FALSE(emul::directory_page({}, 1, names));
}

TEST(EmulProgramPages, LineCacheFetchesOnlyNewLines) {
    std::array<int, 11> lines;
    // -1 is no line number, so no row can pass as already fetched.
    lines.fill(-1);
    std::array<std::string, 11> texts;
    int asked = 0;
    auto fetch = [&](int line) {
        ++asked;
        return "N" + std::to_string(line) + "\tX1";
    };
    EXPECT_EQ(emul::cache_program_lines(lines, texts, 0, 11, 100, fetch), 11);
    EXPECT_EQ(texts[0], "N1 X1");
    EXPECT_EQ(emul::cache_program_lines(lines, texts, 1, 11, 100, fetch), 1);
    EXPECT_EQ(texts[0], "N2 X1");
    EXPECT_EQ(texts[10], "N12 X1");
    EXPECT_EQ(emul::cache_program_lines(lines, texts, 95, 11, 100, fetch), 5);
    EXPECT_EQ(texts[5], "");
    EXPECT_EQ(asked, 17);
}

}  // namespace
