// The PROGRAM screen on the simulated mill: its pages and soft keys by
// mode, the line display and the current block's words, word editing with
// the program file compared, the MDI list and its bounds, program search,
// READ, PUNCH and DELETE in a temporary folder, and the directory.

#include <gtest/gtest.h>

#include "control/emulation/ui/emul_scrn_prog.h"
#include <set>

#include "control/emulation/core/emul_message_screen.h"
#include "control/emulation/ui/tests/emul_screen_fixture.h"

namespace {

using namespace emul;

// Panel key ids as Key() and Keys() take them. Other ids stand as plain numbers in the tests, such
// as 1146 and 1147, or 1238, which starts a run.
constexpr int kAlter = 1109, kInsert = 1117, kDelete = 1126, kRight = 1152, kLeft = 1151, kDown = 1150;
constexpr int kPageUp = 1143, kPageDown = 1144;

// Shared helpers over the screen fixture. They read the title, soft keys, editor and data grid
// afresh on each call, so they can be used again after a key has changed the page or replaced the
// screen.
class EmulProgram : public emul_test::ScreenFixture {
protected:
    // The cast to a reference throws std::bad_cast when the screen on show is not the PROGRAM
    // screen, so call it only while that screen is up, and don't hold the result across a screen
    // change.
    CEmulScrnProg& Prog() { return dynamic_cast<CEmulScrnProg&>(*doc->Screen()); }
    std::string Title() { return Grid(CTRL_TITLE).Text(0, 0); }
    // Reads soft keys 1 to 6. Soft(0), which steps back from a deeper row of keys, has no label
    // here.
    std::vector<std::string> SoftKeys() {
        std::vector<std::string> keys;
        for (int i = 1; i <= 6; ++i) keys.push_back(SoftKeyText(i));
        return keys;
    }
    // Line and word of the editor's cursor, both counted from 1; the end of block counts as a
    // word. In "O0001 ;\nN10 G00 X0 ;" the word X0 is at (2, 3). The call fills s, so it has to
    // come before startLine is read.
    std::pair<int, int> Cursor() {
        WordSelection s;
        const int word = Editor().GetSelectedWordIndex(s);
        return {s.startLine, word};
    }
    std::string SelectedWord() { return Editor().SelectedText(); }
    // The EDIT program page on O0001 holding the text.
    void EditProgram(const std::string& text) {
        // The file has to be in place before the screen opens, because the editor shows the
        // program loaded then.
        WriteProgram("O0001.FNC", text);
        OpenOn(SCREEN_PROGRAM, MODE_EDIT);
    }
    // Gives the first corner of the grid's selection; the second corner is read only because the
    // call returns both.
    std::pair<int, int> SelectedCell() {
        int r = 0, c = 0, r2 = 0, c2 = 0;
        Data().GetSelection(r, c, r2, c2);
        return {r, c};
    }
};

// One row of the page table: the mode and the soft keys pressed in order, then the title, grid
// size, labels and highlighted soft key expected. A selected value of -1 means no key is
// highlighted, and a grid of 0 by 0 belongs to the EDIT program page, whose text is in the editor.
struct PageCase {
    int mode;
    std::vector<int> softKeys;
    const char* title;
    int rows, cols;
    std::vector<std::string> labels;
    int selected;
};

class EmulProgramPages : public EmulProgram, public ::testing::WithParamInterface<PageCase> {};

TEST_P(EmulProgramPages, PagesAndSoftKeysByMode) {
    const PageCase& c = GetParam();
    WriteProgram("O0001.FNC", "O0001 ;\nN10 G00 X0 ;");
    OpenOn(SCREEN_PROGRAM, c.mode);
    // Each press acts on the row of keys left by the one before. In MEM, {2, 2} opens CHECK and
    // then presses REL on CHECK's own row, while {2, 0} stays on the CHECK page but brings the
    // page keys back.
    for (int key : c.softKeys) Soft(key);
    EXPECT_EQ(Title(), c.title);
    EXPECT_EQ(Data().Rows(), c.rows);
    EXPECT_EQ(Data().Cols(), c.cols);
    EXPECT_EQ(SoftKeys(), c.labels);
    EXPECT_EQ(SelectedSoftKey(), c.selected);
}

using L = std::vector<std::string>;
INSTANTIATE_TEST_SUITE_P(
    Table, EmulProgramPages,
    ::testing::Values(
        PageCase{MODE_MEM, {}, "PROGRAM", 11, 1, L{"PRGRM", "CHECK", "CURRNT", "NEXT", "(OPRT)", ""}, 1},
        PageCase{MODE_MEM, {2}, "PROGRAM CHECK", 12, 7, L{"ABS", "REL", "", "", "(OPRT)", ""}, 1},
        PageCase{MODE_MEM, {2, 2}, "PROGRAM CHECK", 12, 7, L{"ABS", "REL", "", "", "(OPRT)", ""}, 2},
        PageCase{MODE_MEM, {2, 0}, "PROGRAM CHECK", 12, 7, L{"PRGRM", "CHECK", "CURRNT", "NEXT", "(OPRT)", ""}, 2},
        PageCase{MODE_MEM, {3}, "PROGRAM CURRNT", 12, 7, L{"PRGRM", "CHECK", "CURRNT", "NEXT", "(OPRT)", ""}, 3},
        PageCase{MODE_MEM, {4}, "PROGRAM NEXT", 12, 7, L{"PRGRM", "CHECK", "CURRNT", "NEXT", "(OPRT)", ""}, 4},
        PageCase{MODE_MEM, {5}, "PROGRAM", 11, 1, L{"BG-EDT", "O SRH", "N SRH", "", "REWIND", ""}, -1},
        PageCase{MODE_EDIT, {}, "PROGRAM", 0, 0, L{"PRGRM", "DIR", "", "", "(OPRT)", ""}, 1},
        PageCase{MODE_EDIT, {2}, "PROGRAM DIRECTORY", 11, 3, L{"PRGRM", "DIR", "", "", "(OPRT)", ""}, 2},
        PageCase{
            MODE_EDIT, {5}, "PROGRAM", 0, 0, L{"BG-EDT", "O SRH", "SRH \xC2\xBB", "SRH \xC2\xAB", "REWIND", ">"}, -1},
        PageCase{MODE_EDIT, {5, 6}, "PROGRAM", 0, 0, L{"BG-EDT", "READ", "PUNCH", "DELETE", "EX-EDT", ">"}, -1},
        PageCase{MODE_EDIT, {2, 5, 6}, "PROGRAM DIRECTORY", 11, 3, L{"", "READ", "PUNCH", "", "", ">"}, -1},
        PageCase{MODE_MDI, {}, "PROGRAM", 11, 1, L{"PRGRM", "MDI", "CURRNT", "NEXT", "(OPRT)", ""}, 1},
        PageCase{MODE_MDI, {2}, "PROGRAM ( MDI )", 6, 8, L{"PRGRM", "MDI", "CURRNT", "NEXT", "(OPRT)", ""}, 2},
        PageCase{MODE_MDI,
                 {2, 5},
                 "PROGRAM ( MDI )",
                 6,
                 8,
                 L{"BG-EDT", "", "SRH \xC2\xBB", "SRH \xC2\xAB", "REWIND", ""},
                 -1},
        PageCase{MODE_JOG, {3}, "PROGRAM CURRNT", 12, 7, L{"PRGRM", "", "CURRNT", "NEXT", "(OPRT)", ""}, 3},
        PageCase{MODE_JOG, {2}, "PROGRAM", 11, 1, L{"PRGRM", "", "CURRNT", "NEXT", "(OPRT)", ""}, 1}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(EmulProgram, CheckKeysAreNotKeptByANewScreen) {
    WriteProgram("O0001.FNC", "O0001 ;");
    OpenOn(SCREEN_PROGRAM, MODE_MEM);
    Soft(2);
    EXPECT_TRUE(Prog().CheckKeys());
    // These two keys end with a new PROGRAM screen. The CHECK page survives the change but its
    // ABS/REL row does not, so soft key 1 reads PRGRM again and key 2, CHECK, is highlighted.
    Key(1146);
    Key(1147);
    EXPECT_FALSE(Prog().CheckKeys());
    EXPECT_EQ(Title(), "PROGRAM CHECK");
    EXPECT_EQ(SoftKeyText(1), "PRGRM");
    EXPECT_EQ(SelectedSoftKey(), 2);
}

TEST_F(EmulProgram, LinePageHighlightsTheCurrentBlockInMemOnly) {
    std::string text;
    // Twenty blocks are more than the eleven rows of the grid, so the page has to scroll to follow
    // the current block.
    for (int i = 1; i <= 20; ++i) text += "N" + std::to_string(i * 10) + " G01 X" + std::to_string(i) + " ;\n";
    WriteProgram("O0001.FNC", text);
    OpenOn(SCREEN_PROGRAM, MODE_MEM);
    EXPECT_EQ(Data().Text(0, 0), "N10 G01 X1 ;");
    EXPECT_EQ(Data().Text(10, 0), "N110 G01 X11 ;");
    EXPECT_EQ(SelectedCell(), std::make_pair(0, 0));
    EXPECT_EQ(Data().SelectionColours(), std::make_pair(pane.ScreenColour(4), pane.ScreenColour(0)));
    // Block indexes count from 0, so 5 is the sixth line, N60. The grid keeps the preceding line
    // above it: N50 in row 0 and the current block in row 1. Block 0 has no line before it and is
    // highlighted in row 0.
    Prog().SetCurrentBlock(5, false);
    EXPECT_EQ(SelectedCell(), std::make_pair(1, 0));
    EXPECT_EQ(Data().Text(0, 0), "N50 G01 X5 ;");
    EXPECT_EQ(Data().Text(1, 0), "N60 G01 X6 ;");
    // The grid has already followed SetCurrentBlock, but the title is checked only after an
    // Update. Its number is the block index plus one, 5 + 1 = N0006, not the N60 written in the
    // block.
    doc->Screen()->Update(ctx);
    EXPECT_EQ(Grid(CTRL_TITLE).Text(0, 2), "N0006");

    doc->SetScreen(SCREEN_PROGRAM, MODE_JOG, true);
    EXPECT_EQ(Data().SelectionColours(), std::make_pair(pane.ScreenColour(0), pane.ScreenColour(1)));
}

TEST_F(EmulProgram, EmptyProgramShowsNoHighlight) {
    WriteProgram("O0001.FNC", "O0001 ;");
    OpenOn(SCREEN_PROGRAM, MODE_MEM);
    // The text is emptied beneath an open screen, so the cached blocks must be reset and the
    // screen activated again before the grid can show the empty program.
    doc->m_pProgDoc->SetText("");
    doc->ResetBlockCache();
    doc->Screen()->Activate();
    EXPECT_EQ(Data().Text(0, 0), "");
    EXPECT_EQ(Data().SelectionColours(), std::make_pair(pane.ScreenColour(0), pane.ScreenColour(1)));
}

// The NEXT page shows two blocks side by side: G words of the current one in column 1 and its
// other words in column 2, the following block in columns 4 and 5. Words fill down from row 3, so
// X10., Y5. and F200 end at row 5. The cell below X1. is blank although Y2. follows the comment.
TEST_F(EmulProgram, CurrentPageSplitsTheBlockWords) {
    WriteProgram("O0001.FNC", "N20 G01 G90 X10. Y5. F200 ;\nN30 G02 X1. (ARC) Y2. ;");
    OpenOn(SCREEN_PROGRAM, MODE_MEM);
    Soft(4);
    EXPECT_EQ(Data().Text(3, 1), "G01");
    EXPECT_EQ(Data().Text(4, 1), "G90");
    EXPECT_EQ(Data().Text(3, 2), "X10.");
    EXPECT_EQ(Data().Text(5, 2), "F200");
    EXPECT_EQ(Data().Text(6, 2), "");
    EXPECT_EQ(Data().Text(3, 4), "G02");
    EXPECT_EQ(Data().Text(3, 5), "X1.");
    EXPECT_EQ(Data().Text(4, 5), "");
}

TEST_F(EmulProgram, InsertAlterAndDeleteRewriteTheProgram) {
    EditProgram("O0001 ;\nN10 G00 X0 ;");
    // The editor adds a closing % line of its own, which the program file does not get when an
    // edit is written back.
    EXPECT_EQ(Editor().Text(), "O0001 ;\nN10 G00 X0 ;\n%\n");
    // From O0001 the three steps pass the end of block and N10 before reaching G00. INSERT then
    // puts the new word after the selected one and selects it.
    Keys(kRight, 3);
    ASSERT_EQ(SelectedWord(), "G00");
    Type("X5");
    Key(kInsert);
    EXPECT_EQ(ReadProgram("O0001.FNC"), "O0001 ;\nN10 G00 X5 X0 ;");
    EXPECT_EQ(SelectedWord(), "X5");
    EXPECT_EQ(doc->m_strKeyIn, "");

    Key(kRight);
    Type("Y7");
    Key(kAlter);
    EXPECT_EQ(ReadProgram("O0001.FNC"), "O0001 ;\nN10 G00 X5 Y7 ;");
    EXPECT_EQ(SelectedWord(), "Y7");

    // ALTER replaces one word, so an entry of two words is refused with the program unchanged and
    // the entry kept for correction.
    Type("X1Y2");
    Key(kAlter);
    EXPECT_EQ(doc->m_strMessage, "INVALID INPUT !");
    EXPECT_EQ(doc->m_strKeyIn, "X1Y2");
    EXPECT_EQ(ReadProgram("O0001.FNC"), "O0001 ;\nN10 G00 X5 Y7 ;");
    // The refused entry would otherwise still be in the buffer when DELETE is pressed below, which
    // is meant to act on the selected word.
    doc->m_strKeyIn.clear();

    Key(kLeft);
    ASSERT_EQ(SelectedWord(), "X5");
    Key(kDelete);
    EXPECT_EQ(ReadProgram("O0001.FNC"), "O0001 ;\nN10 G00 Y7 ;");
    EXPECT_EQ(SelectedWord(), "Y7");
}

TEST_F(EmulProgram, EndOfBlockKeyEndsTheEntry) {
    EditProgram("O0001 ;\nN10 G00 X0 ;");
    Keys(kRight, 3);
    // The semicolon enters the buffer without INSERT. X5 and an end of block go in after G00,
    // which splits the block and leaves X0 on a line of its own.
    Type("X5;");
    EXPECT_EQ(ReadProgram("O0001.FNC"), "O0001 ;\nN10 G00 X5 ;\nX0 ;");
    // With nothing typed before it, the semicolon just stays in the buffer.
    Type(";");
    EXPECT_EQ(doc->m_strKeyIn, ";");
}

TEST_F(EmulProgram, BlockEndedByM20KeepsTheCursorMoving) {
    EditProgram("N10 G01 X1 Y2 ;\nN20 X3 ;");
    Keys(kRight, 2);
    ASSERT_EQ(SelectedWord(), "X1");
    Type("M20;");
    // The rest of the block after M20 is kept as written, but without the
    // blank in front of it: its first word is Y2, not an empty word.
    EXPECT_EQ(ReadProgram("O0001.FNC"), "N10 G01 X1 M20 ;\nY2 ;\nN20 X3 ;");
    std::vector<std::string> walked;
    for (int i = 0; i < 4; ++i) {
        Key(kRight);
        walked.push_back(SelectedWord());
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"Y2", ";", "N20", "X3"}));
    Key(kPageUp);
    Soft(5);
    Type("X3");
    Soft(3);
    EXPECT_EQ(Cursor(), std::make_pair(3, 2));
}

TEST_F(EmulProgram, LongLinesSurviveAnEdit) {
    // The block is 202 characters long. Altering only the first line still writes the whole file,
    // so a cut anywhere on the way through the editor would show in this untouched line.
    const std::string longBlock = "N20 G01 X1. Y1. ( " + std::string(180, 'C') + " ) ;";
    EditProgram("O0001 ;\n" + longBlock);
    ASSERT_EQ(Editor().GetLineText(2), longBlock);
    Type("O2");
    Key(kAlter);
    EXPECT_EQ(ReadProgram("O0001.FNC"), "O2 ;\n" + longBlock);
}

TEST_F(EmulProgram, CursorReachesTheEndMarkOnlyFromACompleteBlock) {
    EditProgram("O0001 ;\nN10 G00 X0 ;");
    Key(kDown);
    Keys(kRight, 3);
    ASSERT_EQ(SelectedWord(), ";");
    Key(kRight);
    EXPECT_EQ(SelectedWord(), "%");
    // The end mark counts as the block after the last one: O0001 is 0, N10 is 1 and % is 2.
    EXPECT_EQ(doc->m_nCurrentBlock, 2);
    Key(kPageUp);
    EXPECT_EQ(Cursor(), std::make_pair(1, 1));
    Key(kPageDown);
    EXPECT_EQ(Cursor(), std::make_pair(3, 1));
}

TEST_F(EmulProgram, MdiListKeepsTenBlocksWithinTheLineBound) {
    WriteProgram("O0001.FNC", "O0001 ;");
    OpenOn(SCREEN_PROGRAM, MODE_MDI);
    Soft(2);
    ASSERT_TRUE(Prog().IsMdiProgramPage(false));
    // Each semicolon enters a block, and the list stores it with its words spaced: G01X1; becomes
    // "G01 X1 ;".
    for (const char* block : {"G91;", "G01X1;", "Y2;"}) Type(block);
    EXPECT_EQ(doc->m_mdiBlocks, (std::vector<std::string>{"G91 ;", "G01 X1 ;", "Y2 ;"}));
    EXPECT_EQ(Editor().Text(), "G91 ;\nG01 X1 ;\nY2 ;\n%\n");
    // Three blocks plus eight make eleven, so the last entry meets the full list, whose size stays
    // at ten.
    for (int i = 0; i < 8; ++i) Type("Z1;");
    EXPECT_EQ(doc->m_mdiBlocks.size(), 10u);

    // A block the kernel would cut is refused whole.
    Key(1146);
    Key(1147);
    const auto before = doc->m_mdiBlocks;
    doc->m_strKeyIn = "X" + std::string(130, '1');
    Key(kInsert);
    EXPECT_EQ(doc->m_strMessage, "INVALID INPUT !");
    EXPECT_EQ(doc->m_mdiBlocks, before);

    // The letter O alone with DELETE clears the whole list, leaving only the end mark in the
    // editor. Assigning the buffer also replaces the long entry refused above.
    doc->m_strKeyIn = "O";
    Key(kDelete);
    EXPECT_TRUE(doc->m_mdiBlocks.empty());
    EXPECT_EQ(Editor().Text(), "%\n");
}

TEST_F(EmulProgram, RunEndDropsExecutedMdiBlocks) {
    WriteProgram("O0001.FNC", "O0001 ;");
    OpenOn(SCREEN_PROGRAM, MODE_MDI);
    Soft(2);
    doc->m_mdiBlocks = {"G91 ;", "X1 ;", "Y1 ;"};
    // The argument is how many blocks have been executed, counted from the front: 2 leaves only
    // Y1. A value of -1 drops the whole list.
    Prog().DropExecutedBlocks(2);
    EXPECT_EQ(doc->m_mdiBlocks, (std::vector<std::string>{"Y1 ;"}));
    Prog().DropExecutedBlocks(-1);
    EXPECT_TRUE(doc->m_mdiBlocks.empty());
}

TEST_F(EmulProgram, ProgramSearchOpensWrapsAndReportsMisses) {
    // The first five characters of the file name, such as O0007, serve as the program's own number
    // line.
    for (const char* name : {"O0001.FNC", "O0007.FNC", "O0009.FNC"}) WriteProgram(name, std::string(name, 5) + " ;");
    OpenOn(SCREEN_PROGRAM, MODE_EDIT);
    Soft(5);
    Type("O7");
    Soft(2);
    EXPECT_EQ(doc->m_nProgram, 7);
    EXPECT_EQ(Editor().GetLineText(1), "O0007 ;");
    // With an empty buffer, O SRH steps to the next program in the folder: from 7 to 9, then round
    // to 1. A number that is not found leaves the current program open.
    Soft(2);
    EXPECT_EQ(doc->m_nProgram, 9);
    Soft(2);
    EXPECT_EQ(doc->m_nProgram, 1);
    Type("O5");
    Soft(2);
    EXPECT_EQ(doc->m_strMessage, "DATA NOT FOUND !");
    EXPECT_EQ(doc->m_nProgram, 1);
}

TEST_F(EmulProgram, WordSearchBothWays) {
    EditProgram("O0001 ;\nN10 G00 X0 ;\nN20 X5 ;");
    Soft(5);
    Type("X5");
    Soft(3);
    EXPECT_EQ(Cursor(), std::make_pair(3, 2));
    Type("X");
    Soft(4);
    EXPECT_EQ(Cursor(), std::make_pair(2, 3));
    Type("Z9");
    Soft(3);
    EXPECT_EQ(doc->m_strMessage, "DATA NOT FOUND !");
    EXPECT_EQ(Cursor(), std::make_pair(2, 3));
}

TEST_F(EmulProgram, ReadPunchAndDeleteCopyFiles) {
    WriteProgram("O0001.FNC", "O0001 ;");
    WriteProgram("O0012.FNC", "O0012 ;\nN1 X1 ;");
    std::filesystem::create_directories(folder.path() / "in");
    folder.write("in/PART.nc", "O0012 ;\nN5 Y5 ;");
    OpenOn(SCREEN_PROGRAM, MODE_EDIT);
    Soft(5);
    Soft(6);

    // chosenFile is the host's answer when the screen asks for a file. READ copies that file over
    // O0012, here replacing the N1 block with N5.
    host.chosenFile = (folder.path() / "in/PART.nc").string();
    Type("O12");
    Soft(2);
    EXPECT_EQ(ReadProgram("O0012.FNC"), "O0012 ;\nN5 Y5 ;");
    EXPECT_EQ(doc->m_strKeyIn, "");
    EXPECT_EQ(host.events.back(), "read O0012");

    // A copy that fails is told and keeps the buffer.
    host.chosenFile = (folder.path() / "in/MISSING.NC").string();
    Type("O12");
    Soft(2);
    EXPECT_EQ(doc->m_strMessage, "INVALID INPUT !");
    EXPECT_EQ(doc->m_strKeyIn, "O12");
    EXPECT_EQ(ReadProgram("O0012.FNC"), "O0012 ;\nN5 Y5 ;");
    doc->m_strKeyIn.clear();
    doc->m_strMessage.clear();

    // PUNCH adds .NC to a name without an extension, and leaves low.nc alone because its
    // lower-case extension counts too.
    host.chosenFile = (folder.path() / "in/OUT").string();
    Type("O12");
    Soft(3);
    EXPECT_EQ(emul_test::read_text(folder.path() / "in/OUT.NC"), "O0012 ;\nN5 Y5 ;");
    host.chosenFile = (folder.path() / "in/low.nc").string();
    Type("O12");
    Soft(3);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "in/low.nc"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "in/low.nc.NC"));

    Type("O44");
    Soft(3);
    EXPECT_EQ(doc->m_strMessage, "DATA NOT FOUND !");
    // Assigned rather than typed, so nothing left from the failed O44 can run into the new number.
    doc->m_strKeyIn = "O12";
    Soft(4);
    EXPECT_FALSE(std::filesystem::exists(progFolder / "O0012.FNC"));
    EXPECT_EQ(doc->m_strKeyIn, "");
}

TEST_F(EmulProgram, DirectoryListsPagesOfEight) {
    WriteProgram("O0001.FNC", "O0001 ;");
    // Programs 3, 6 and so on to 24, with O0001, make nine. Eight fill rows 3 to 10, ending with
    // O0021, and O0024 is alone on page 2, where the rows below it must be blanked.
    for (int n = 1; n <= 8; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "O%04d.FNC", n * 3);
        WriteProgram(name, std::string(name, 5) + " ;");
    }
    OpenOn(SCREEN_PROGRAM, MODE_EDIT);
    Soft(2);
    EXPECT_EQ(Data().Text(1, 1), "9");
    EXPECT_EQ(Data().Text(1, 2), "1");
    EXPECT_EQ(Data().Text(3, 0), "O0001");
    EXPECT_EQ(Data().Text(10, 0), "O0021");
    Key(kPageDown);
    EXPECT_EQ(Prog().DirectoryPage(), 2);
    EXPECT_EQ(Data().Text(3, 0), "O0024");
    for (int row = 4; row <= 10; ++row) EXPECT_EQ(Data().Text(row, 0), "") << row;
    // Paging down from the last page stays there instead of wrapping.
    Key(kPageDown);
    EXPECT_EQ(Prog().DirectoryPage(), 2);
    EXPECT_EQ(Data().Text(3, 0), "O0024");
    Key(kPageUp);
    EXPECT_EQ(Data().Text(3, 0), "O0001");
}

TEST_F(EmulProgram, ReadOverTheCurrentProgramReloadsIt) {
    WriteProgram("O0001.FNC", "O0001 ;\nN1 X1 ;");
    folder.write("NEW.NC", "O0001 ;\nN9 Z9 ;");
    OpenOn(SCREEN_PROGRAM, MODE_EDIT);
    Soft(5);
    Soft(6);
    host.chosenFile = folder.file("NEW.NC");
    Type("O1");
    Soft(2);
    // The file changed on disk under the open editor, so finding N9 here shows that READ loaded
    // the program again.
    EXPECT_EQ(Editor().GetLineText(2), "N9 Z9 ;");
    EXPECT_EQ(doc->m_strMessage, "");
    EXPECT_EQ(doc->m_strKeyIn, "");
}

TEST_F(EmulProgram, EditingWaitsWhileARunGoesOn) {
    EditProgram("O0001 ;\nN10 G00 X0 ;");
    // Only the flag is set; no program runs. It is enough to hold back both cursor moves and
    // edits.
    ctl_set_run_flags(ctx, RUN_RUNNING, 1);
    Key(kRight);
    EXPECT_EQ(Cursor(), std::make_pair(1, 1));
    Type("X5");
    Key(kInsert);
    EXPECT_EQ(ReadProgram("O0001.FNC"), "O0001 ;\nN10 G00 X0 ;");
    // A key that does not apply is silent, even on input it would refuse.
    doc->m_strKeyIn = "X1Y2";
    Key(kAlter);
    EXPECT_EQ(doc->m_strMessage, "");
    EXPECT_EQ(ReadProgram("O0001.FNC"), "O0001 ;\nN10 G00 X0 ;");
}

}  // namespace

namespace {

TEST_F(EmulProgram, MemRunMovesTheBlockAndKeepsTheRows) {
    WriteProgram("O0001.FNC", "O0001 ;\nG90 G00 X0 Y0 ;\nG01 X1. F60. ;\nG00 Y-1. ;\nM30 ;");
    OpenOn(SCREEN_PROGRAM, MODE_MEM);
    emul::ScopedEmulationScreen messages(*doc);
    Key(1238);
    ASSERT_TRUE(ctx->HasRunFlags(RUN_RUNNING));
    std::set<int> blocks;
    // At most 400 waits, so a run that never ends cannot hang the test. The refresh follows the
    // wait in the same pass, so the screen still gets one after the run has stopped.
    for (int i = 0; i < 400 && ctx->HasRunFlags(RUN_RUNNING); ++i) {
        host.Wait(20);
        doc->OnIdleRefresh();
        blocks.insert(doc->m_nCurrentBlock);
        // Block 0 is shown in row 0 and later blocks in row 1, so the row that should hold the
        // current block must never be blank during the run.
        ASSERT_FALSE(Data().Text(doc->m_nCurrentBlock == 0 ? 0 : 1, 0).empty()) << doc->m_nCurrentBlock;
    }
    // Only block 2, the feed move, is required: polling may miss the short blocks around it. M30
    // then brings the current block back to 0.
    EXPECT_TRUE(blocks.count(2)) << "the run's block is shown while it moves";
    EXPECT_EQ(doc->m_nCurrentBlock, 0);
    EXPECT_EQ(Data().Text(0, 0), "O0001 ;");
}

}  // namespace

namespace {

TEST_F(EmulProgram, CurrentPageValuesAreWrittenOnChange) {
    WriteProgram("O0001.FNC", "O0001 ;\nG01 X1. F20. ;");
    OpenOn(SCREEN_PROGRAM, MODE_MEM);
    Soft(3);
    ASSERT_EQ(Title(), "PROGRAM CURRNT");
    ctx->currentTool = 5;
    ctx->spindleSpeed = 1200.0;
    ctx->spindleOverride = 0.5;
    ctx->linearFeed = 20.0;
    // Starts with the output off, so the speed in row 7 reads 0.0 while the programmed 1200.0
    // stays in row 6.
    ctl_set_output(ctx, 0, 0);
    doc->Screen()->Update(ctx);
    EXPECT_EQ(Data().Text(3, 6), "05");
    EXPECT_EQ(Data().Text(4, 6), "20.00");
    EXPECT_EQ(Data().Text(5, 6), "0.00");
    EXPECT_EQ(Data().Text(6, 6), "1200.0");
    EXPECT_EQ(Data().Text(7, 6), "0.0");
    // Switching the output on changes row 7 alone, to 1200 x 0.5 = 600.0. The write count is reset
    // just before the update, so a count of 1 proves the unchanged cells were not written again.
    ctl_set_output(ctx, 0, 1);
    Data().ResetWrites();
    doc->Screen()->Update(ctx);
    EXPECT_EQ(Data().Text(7, 6), "600.0");
    EXPECT_EQ(Data().Writes(), 1);
    ctl_set_output(ctx, 0, 0);
}

TEST_F(EmulProgram, EditorFontFitsElevenOrSixRows) {
    WriteProgram("O0001.FNC", "O0001 ;");
    // 220 over eleven rows and 120 over the six MDI rows both give 20 per row, hence the same
    // font. Each height is set before the page is opened, when the font is chosen.
    Editor().SetWindowHeight(220);
    OpenOn(SCREEN_PROGRAM, MODE_EDIT);
    EXPECT_EQ(Editor().FontHeight(), -16);
    Editor().SetWindowHeight(120);
    doc->SetScreen(SCREEN_PROGRAM, MODE_MDI, true);
    Soft(2);
    EXPECT_EQ(Editor().FontHeight(), -16);
}

}  // namespace

namespace {

TEST_F(EmulProgram, MdiRunEndsWithItsBlocksDropped) {
    WriteProgram("O0001.FNC", "O0001 ;");
    OpenOn(SCREEN_PROGRAM, MODE_MDI);
    emul::ScopedEmulationScreen messages(*doc);
    Soft(2);
    // G91 makes the moves incremental, so X1. from a start at 0 ends at 1.0, the position checked
    // after the run.
    Type("G91G00X1.;");
    Type("Y-1.;");
    ASSERT_EQ(doc->m_mdiBlocks.size(), 2u);
    Key(1238);
    ASSERT_TRUE(ctx->HasRunFlags(RUN_RUNNING));
    // The refresh after each wait lets the screen see the end of the run, and the executed blocks
    // must be gone by the time the loop is left.
    for (int i = 0; i < 400 && ctx->HasRunFlags(RUN_RUNNING); ++i) {
        host.Wait(20);
        doc->OnIdleRefresh();
    }
    EXPECT_TRUE(doc->m_mdiBlocks.empty());
    EXPECT_EQ(Editor().Text(), "%\n");
    EXPECT_NEAR(Position(0), 1.0, 1e-9);
}

}  // namespace
