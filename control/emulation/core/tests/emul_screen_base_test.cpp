// The screen base on the simulated mill, drawn into a pane held in memory:
// titles, the status line with its clock, message and alarm indicator, the
// key-in line, number formats, cell navigation and the modal codes.

#include <gtest/gtest.h>

#include "control/emulation/core/emul_formats.h"
#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/core/emul_memory_pane.h"
#include "control/emulation/core/tests/emul_fixture.h"

namespace {

using emul::CTRL_DATA;
using emul::CTRL_KEYIN;
using emul::CTRL_SOFTKEYS;
using emul::CTRL_STATUS;
using emul::CTRL_TITLE;

class EmulScreenBase : public emul_test::EmulFixture {
protected:
    void SetUp() override {
        EmulFixture::SetUp();
        StartSampleMill();
        Home();
        // Home() has to come before the document is made: an unhomed machine would start in mode 3
        // despite the MODE=4 written here.
        WriteIni("[GENERAL]\nSCREEN=0\nMODE=4\n");
        // Blocks are counted from 0 and the "%" line counts too: G01 is block 2, G54.1 block 3,
        // the bare M block 4, G43 block 5 and G49 block 6. The modal code test relies on these
        // positions.
        WriteProgram("O0001.FNC", "%\nO0001\nG01 X10 Y5 F100 M3\nG54.1 P2 g90\nM\nG43 H1\nG49\n%\n");
        doc = std::make_unique<emul::CEmulDoc>(paths, ctx, host);
        doc->SetScreenView(&pane);
        doc->OnNewDocument();
        // Screen and mode are the ones the document already holds, so the call changes neither; it
        // is there to get the screen drawn into the pane.
        doc->SetScreen(doc->m_nScreen, doc->m_nMode, true);
    }
    emul::CEmulScrn& Screen() { return *doc->Screen(); }
    emul::MemoryGrid& Status() { return pane.Memory(CTRL_STATUS); }
    emul::Colour Colour(int n) const { return emul::colour_scheme(0).screen[n]; }
    // Time comes from the test alone, so clock and flashing depend on the given milliseconds and
    // not on how fast the test runs.
    void Refresh(uint64_t ms) {
        pane.SetNowMs(ms);
        Screen().Update(ctx);
    }

    emul::MemoryScreenPane pane;
};

TEST_F(EmulScreenBase, ActivateDrawsTitleModeAndSoftKeys) {
    EXPECT_EQ(pane.Memory(CTRL_TITLE).Text(0, 0), "ACTUAL POSITION");
    EXPECT_EQ(Status().Text(0, 0), "JOG");
    EXPECT_EQ(Status().Text(0, 1), "****");
    EXPECT_EQ(Status().Text(0, 3), "***");
    EXPECT_EQ(pane.Memory(CTRL_SOFTKEYS).Text(0, 5), "(OPRT)");
    // The chapter keys show the selected one inverted.
    EXPECT_EQ(pane.Memory(CTRL_SOFTKEYS).SelectionColours(), std::make_pair(Colour(2), Colour(0)));
    EXPECT_GE(pane.BarsHidden(), 1);
    // At this level the operation key's cell is empty and the last cell offers ">" instead.
    doc->m_nSoftKeyLevel = 2;
    Screen().DrawSoftKeys();
    EXPECT_EQ(pane.Memory(CTRL_SOFTKEYS).Text(0, 5), "");
    EXPECT_EQ(pane.Memory(CTRL_SOFTKEYS).Text(0, 6), ">");
    EXPECT_EQ(pane.Memory(CTRL_SOFTKEYS).Fore(), Colour(3));
}

TEST_F(EmulScreenBase, StatusLineClockRunStateAndFlashingMessage) {
    Refresh(10'000);
    // The new text is set after the refresh at 10'000. The one at 10'400 is still in second 10 and
    // leaves the old clock; 11'000 begins second 11 and writes it.
    pane.SetTime("08: 15: 42");
    Refresh(10'400);  // the same second: the clock is not written again
    EXPECT_NE(Status().Text(0, 5), "08: 15: 42");
    Refresh(11'000);
    EXPECT_EQ(Status().Text(0, 5), "08: 15: 42");
    EXPECT_EQ(pane.Memory(CTRL_TITLE).Text(0, 1), "O0001");
    EXPECT_EQ(pane.Memory(CTRL_TITLE).Text(0, 2), "N0001");

    Screen().ShowError(1);
    std::vector<emul::Colour> flashes;
    // Four refreshes half a second apart, at 11'500, 12'000, 12'500 and 13'000, so neighbours fall
    // in opposite flash phases and the first and third in the same one.
    for (uint64_t ms = 11'500; ms <= 13'000; ms += 500) {
        Refresh(ms);
        flashes.push_back(Status().CellFore(0, 1));
    }
    EXPECT_EQ(Status().Text(0, 1), "INVALID INPUT !");
    EXPECT_EQ(Status().Text(0, 3), "INVALID INPUT !");
    EXPECT_TRUE(Status().Merged());
    EXPECT_NE(flashes[0], flashes[1]);
    EXPECT_EQ(flashes[0], flashes[2]);
    // Which phase comes first is left open; the test only demands that the two colours are 5 and
    // 0.
    EXPECT_TRUE((flashes[0] == Colour(5) && flashes[1] == Colour(0)) ||
                (flashes[0] == Colour(0) && flashes[1] == Colour(5)));

    Screen().OnCancel();
    Refresh(13'100);
    // Cancelling must bring back the separate cells, their own texts and the normal colour, not
    // just remove the message.
    EXPECT_EQ(Status().Text(0, 1), "****");
    EXPECT_EQ(Status().Text(0, 2), "***");
    EXPECT_EQ(Status().CellFore(0, 1), Colour(4));
    EXPECT_FALSE(Status().Merged());

    // The flags are set by hand, without a run, to see the status text alone. Pause is added while
    // running stays set, so HOLD has to win over STRT.
    ctl_set_run_flags(ctx, RUN_RUNNING, 1);
    Refresh(13'200);
    EXPECT_EQ(Status().Text(0, 1), "STRT");
    ctl_set_run_flags(ctx, RUN_PAUSED, 1);
    Refresh(13'300);
    EXPECT_EQ(Status().Text(0, 1), "HOLD");
    ctl_set_run_flags(ctx, RUN_RUNNING | RUN_PAUSED, 0);
}

TEST_F(EmulScreenBase, AlarmCellInvisibleWithoutAlarmsAndBlinkingWithOne) {
    doc->m_nAlarmBits = 0;
    Refresh(20'000);
    EXPECT_EQ(Status().Text(0, 4), "ALM");
    // The text stays in the cell at all times; it is hidden by giving text and background the same
    // colour.
    EXPECT_EQ(Status().CellBack(0, 4), Colour(0));
    EXPECT_EQ(Status().CellFore(0, 4), Colour(0));
    doc->m_nAlarmBits = emul::kAlarmNotReferenced;
    Refresh(20'500);
    // Both colours are kept from one half second and compared with the next, so the test holds
    // whichever phase it starts in.
    const auto back1 = Status().CellBack(0, 4), fore1 = Status().CellFore(0, 4);
    Refresh(21'000);
    EXPECT_NE(Status().CellBack(0, 4), back1);
    EXPECT_EQ(Status().CellBack(0, 4), fore1);  // inverted and plain in turn
    EXPECT_EQ(Status().CellFore(0, 4), back1);
}

TEST_F(EmulScreenBase, UpdateWithNothingChangedWritesNoCell) {
    Refresh(30'000);
    Refresh(30'100);
    // Counting starts only after two refreshes, once the clock and the other cells have been
    // written for this second.
    pane.ResetWrites();
    Refresh(30'200);  // the same second and half second
    EXPECT_EQ(pane.Writes(), 0);
}

TEST_F(EmulScreenBase, KeyInLineShowsBufferAndShift) {
    Screen().DrawKeyInLine();
    EXPECT_EQ(pane.Memory(CTRL_KEYIN).Text(0, 0), "> _");
    Screen().OnKeyIn('X');
    // Shift shows as "^" between the typed text and the cursor, so "X" becomes "> X^_".
    doc->m_bShift = 1;
    Screen().DrawKeyInLine();
    EXPECT_EQ(pane.Memory(CTRL_KEYIN).Text(0, 0), "> X^_");
    EXPECT_TRUE(Screen().IsKeyInOpen());
    Screen().FormatKeyInLine();
    EXPECT_FALSE(Screen().IsKeyInOpen());
    doc->m_bShift = 0;
}

TEST_F(EmulScreenBase, ValuesInInchAndMillimetreAndTypedBack) {
    emul::MemoryGrid& grid = pane.Memory(CTRL_DATA);
    grid.SetRows(2);
    grid.SetCols(2);
    Screen().WriteCellValue(grid, 0, 0, 1.5, true);
    EXPECT_EQ(grid.Text(0, 0), "1.5000");
    // The last argument sets the number of decimals: one gives "2.0", where the default for inches
    // gives four.
    Screen().WriteCellValue(grid, 0, 1, 2.0, true, 1);
    EXPECT_EQ(grid.Text(0, 1), "2.0");
    // Values are held in inches and converted only for display: 1.5 * 25.4 = 38.1, shown with two
    // decimals as "38.10".
    ctx->metric = 1;
    Screen().WriteCellValue(grid, 0, 0, 1.5, true);
    EXPECT_EQ(grid.Text(0, 0), "38.10");
    Screen().WriteCellValue(grid, 1, 0, 1.5, false);  // not a length: as is
    EXPECT_EQ(grid.Text(1, 0), "1.5000");
    double value = 0;
    // Typed text may be an expression. It is worked out first and then converted: 25.4 * 2 = 50.8
    // mm, which is 2 inches.
    grid.SetText(1, 1, "25.4*2");
    ASSERT_TRUE(Screen().ReadCellValue(grid, 1, 1, value, true));
    EXPECT_NEAR(value, 2.0, 1e-12);
    grid.SetText(1, 1, "2*/");
    EXPECT_FALSE(Screen().ReadCellValue(grid, 1, 1, value, true));
    ctx->metric = 0;
    // Metric is already switched off in the context, so this conversion follows from the arguments
    // alone.
    EXPECT_DOUBLE_EQ(emul::stored_screen_value(25.4, true, true), 25.4 * 0.03937007874015748);

    grid.Select(0, 0, 1, 1);  // not a single cell
    EXPECT_FALSE(Screen().WriteSelectedCellInt(grid, 5));
    grid.Select(1, 0, 1, 0);
    EXPECT_FALSE(Screen().WriteSelectedCellText(grid, "1+"));
    EXPECT_EQ(grid.Text(1, 0), "1.5000");
    // The expression is checked but stored as typed: the cell holds "3*2", not 6. The incomplete
    // "1+" above is refused and leaves the cell as it was.
    EXPECT_TRUE(Screen().WriteSelectedCellText(grid, "3*2"));
    EXPECT_EQ(grid.Text(1, 0), "3*2");
}

TEST_F(EmulScreenBase, FieldCursorFollowsCellIds) {
    emul::MemoryGrid& grid = pane.Memory(CTRL_DATA);
    grid.SetRows(3);
    grid.SetCols(3);
    // The ids run across the columns out of order, at columns 2, 0 and 1, so that a search by
    // position would not pass for a search by id.
    grid.SetCellId(0, 2, 1);
    grid.SetCellId(1, 0, 2);
    grid.SetCellId(2, 1, 3);
    ASSERT_TRUE(Screen().SelectCellById(grid, 2));
    EXPECT_EQ(Screen().GetSelectedCellId(grid), 2);
    int row = -1, col = -1;
    ASSERT_TRUE(Screen().FindNextCell(grid, row, col, true));
    EXPECT_EQ(std::make_pair(row, col), std::make_pair(2, 1));
    // Searching backward from id 2 still gives id 1, which shows that the forward search before it
    // did not move the selection.
    ASSERT_TRUE(Screen().FindNextCell(grid, row, col, false));
    EXPECT_EQ(std::make_pair(row, col), std::make_pair(0, 2));
    grid.Select(0, 2, 0, 2);
    EXPECT_FALSE(Screen().FindNextCell(grid, row, col, false));  // id 0 is no field
    grid.Select(2, 1, 2, 1);
    // There is no id 4, and the search ends there instead of wrapping round to id 1.
    EXPECT_FALSE(Screen().FindNextCell(grid, row, col, true));
    EXPECT_FALSE(Screen().SelectCellById(grid, 0));
    // A selection of several cells has no single field, so the id is 0 although fields lie inside
    // it.
    grid.Select(0, 0, 2, 2);
    EXPECT_EQ(Screen().GetSelectedCellId(grid), 0);
}

TEST_F(EmulScreenBase, ModalCodesOfTheRunningBlock) {
    ctl_set_run_flags(ctx, RUN_RUNNING, 1);
    // Line 3 of the program file is block index 2.
    ASSERT_TRUE(Screen().SetCurrentBlock(2, false));
    // Each slot keeps one group of codes: G01 leaves 1 in slot 0 and M3 leaves 3 in slot 18.
    EXPECT_EQ(doc->m_modalCodes[0], 1);
    EXPECT_EQ(doc->m_modalCodes[18], 3);
    Screen().UpdateModalCodes(3);  // G54.1 changes nothing, g90 counts
    EXPECT_EQ(doc->m_modalCodes[13], 54);
    EXPECT_EQ(doc->m_modalCodes[2], 90);
    Screen().UpdateModalCodes(4);  // a bare M
    // An M without a number reads as 0, which differs from the -1 that slot 18 has at power-on.
    EXPECT_EQ(doc->m_modalCodes[18], 0);
    Screen().UpdateModalCodes(5);
    EXPECT_EQ(doc->m_modalCodes[7], 43);
    Screen().UpdateModalCodes(6);
    // G49 replaces G43 because both belong to slot 7.
    EXPECT_EQ(doc->m_modalCodes[7], 49);
    // The same line again without force: nothing; forced: the codes again.
    EXPECT_FALSE(Screen().SetCurrentBlock(2, false));
    EXPECT_TRUE(Screen().SetCurrentBlock(2, true));
    EXPECT_TRUE(Screen().SetCurrentBlock(2, false));  // once more after a forced one
    EXPECT_FALSE(Screen().SetCurrentBlock(2, false));
    ctl_set_run_flags(ctx, RUN_RUNNING, 0);
    // A negative block stands for no block and puts the whole table back to its power-on codes.
    Screen().UpdateModalCodes(-1);
    EXPECT_EQ(doc->m_modalCodes, emul::power_on_modal_codes());
    EXPECT_EQ(doc->m_modalCodes[18], -1);
    EXPECT_EQ(doc->m_modalCodes[1], 17);
}

TEST(EmulFormats, ScanNumberAndProgramNumber) {
    std::size_t end = 0;
    // The scan starts at index 1, behind the letter. "-1.5e1" is six characters long, so the end
    // is 7 and the value -15.
    EXPECT_DOUBLE_EQ(emul::scan_number("X-1.5e1Y", 1, end), -15.0);
    EXPECT_EQ(end, 7u);
    EXPECT_DOUBLE_EQ(emul::scan_number("MX", 1, end), 0.0);
    // With no number there, the end stays at the start; that is how a caller tells it from a real
    // 0.
    EXPECT_EQ(end, 1u);
}

TEST_F(EmulScreenBase, ProgramNumberOfTheKeyIn) {
    // Only "O" followed by digits alone, with a value from 1 to 9999, is a program number; 0 is
    // the answer for everything else.
    const std::pair<const char*, int> cases[] = {{"O12", 12}, {"O9999", 9999}, {"O0", 0}, {"O10000", 0},
                                                 {"O1A", 0},  {"12", 0},       {"O", 0}};
    for (auto [text, number] : cases) {
        doc->m_strKeyIn = text;
        EXPECT_EQ(Screen().ParseProgramNumber(), number) << text;
    }
    doc->m_strKeyIn.clear();
}

TEST_F(EmulScreenBase, LayoutStacksControlsAndSizesColumns) {
    pane.SetSize(600, pane.InitialHeight() + 100);
    Screen().Layout();
    // The data grid takes up the whole extra height of 100.
    EXPECT_EQ(pane.Placed(CTRL_DATA).height, emul::screen_dialog_rects()[CTRL_DATA].height + 100);
    EXPECT_EQ(pane.Placed(CTRL_DATA).width, 600);
    emul::MemoryGrid& keys = pane.Memory(CTRL_SOFTKEYS);
    EXPECT_EQ(keys.ColWidth(0), 400);
    // Column 3 gets a fifth of what is left after 800, which is twice the width of column 0; the
    // division drops any remainder.
    EXPECT_EQ(keys.ColWidth(3), (keys.ClientWidth() - 800) / 5);
    EXPECT_EQ(Status().ColWidth(5), Status().ClientWidth() / 7);
}

}  // namespace
