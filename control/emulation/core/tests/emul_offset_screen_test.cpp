// The OFFSET screen on the simulated mill, drawn into a pane held in memory:
// values typed into the key-in line and stored in the controller context,
// pages and the field cursor, number search and the unit switch.

#include <gtest/gtest.h>

#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/core/emul_memory_pane.h"
#include "control/emulation/core/emul_screen_keys.h"
#include "control/emulation/core/emul_scrn_offset.h"
#include "control/emulation/core/tests/emul_fixture.h"
#include "control/kernel/core/control_flags.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/position_server.h"

namespace offset_screen_test {

using emul::CTRL_DATA;
using emul::CTRL_SOFTKEYS;
using emul::CTRL_STATUS;
using emul::CTRL_TITLE;

using namespace emul;  // the key ids
constexpr int kInput = kKeyInput, kDelete = kKeyDelete, kUp = kKeyCursorUp, kDown = kKeyCursorDown;

class EmulOffsetScreen : public emul_test::EmulFixture {
protected:
    // Opens the real OFFSET screen in mode 4 from a stored configuration. The host gets the
    // control before the document is built, and the pane is attached before the first screen is
    // drawn.
    void SetUp() override {
        EmulFixture::SetUp();
        StartSampleMill();
        Home();
        host.control = control.get();
        WriteIni("[GENERAL]\nSCREEN=2\nMODE=4\n");
        doc = std::make_unique<emul::CEmulDoc>(paths, ctx, host);
        doc->SetScreenView(&pane);
        doc->OnNewDocument();
        doc->SetScreen(doc->m_nScreen, doc->m_nMode, true);
    }
    emul::MemoryGrid& Data() { return pane.Memory(CTRL_DATA); }
    std::string Title() { return pane.Memory(CTRL_TITLE).Text(0, 0); }
    // Runs an update first, so that the status cell holds the message for the keys just pressed.
    std::string Message() {
        doc->Screen()->Update(ctx);
        return pane.Memory(CTRL_STATUS).Text(0, 1);
    }
    // Returns the field id of the cell under the cursor. Ids start at 1, and 0 marks a cell
    // without a field.
    int Selected() {
        int row = 0, col = 0, row2 = 0, col2 = 0;
        Data().GetSelection(row, col, row2, col2);
        return Data().CellId(row, col);
    }
    std::string SelectedText() {
        int row = 0, col = 0, row2 = 0, col2 = 0;
        Data().GetSelection(row, col, row2, col2);
        return Data().Text(row, col);
    }
    void Soft(int index) { Key(kKeySoft0 + index); }
    // Soft keys 1 and up choose chapters only at level 0; at level 1 the same keys are operations,
    // so soft key 0 goes back first. Chapter 2, for example, is soft key 3.
    void Chapter(int chapter) {
        if (doc->m_nSoftKeyLevel != 0) Soft(0);
        Soft(chapter + 1);
    }
    // Replaces the buffer directly instead of pressing keys, so a test can enter any text, and
    // whatever an earlier input left behind is gone.
    void Type(const std::string& text) { doc->m_strKeyIn = text; }
    // The first argument of SetMetricMode is true for inches, hence the negation. The unit changes
    // behind the screen's back, so the screen is activated again to show values in the new one.
    void SetMetric(bool metric) {
        control->SetMetricMode(!metric, true);
        doc->Screen()->Activate();
    }
    // A failed ASSERT leaves only this helper, not the test that called it; the test is still
    // marked as failed.
    void SelectId(int id) { ASSERT_TRUE(doc->Screen()->SelectCellById(Data(), id)); }
    int Page() { return doc->Screen()->GetPage(); }

    // The document is given this pane's address, so it must be reset in TearDown: as a member of
    // the derived class the pane is destroyed before the base's document pointer.
    emul::MemoryScreenPane pane;
};

// Row 0 holds the headings, and eight registers fill rows 1 to 4 in two blocks, which puts 008 at
// the bottom of the second block.
TEST_F(EmulOffsetScreen, ToolOffsetPageShowsRegistersAndStartsOnTheFirst) {
    ASSERT_NE(dynamic_cast<emul::CEmulScrnOffset*>(doc->Screen()), nullptr);
    EXPECT_EQ(Title(), "OFFSET");
    EXPECT_EQ(Data().Text(0, 0), "NO.");
    EXPECT_EQ(Data().Text(0, 3), "DATA");
    EXPECT_EQ(Data().Text(1, 0), "001");
    EXPECT_EQ(Data().Text(4, 2), "008");
    EXPECT_EQ(Data().Text(6, 0), "ACTUAL POSITION (RELATIVE)");
    EXPECT_EQ(Selected(), 1);
    // The selected field is the cursor: background 4, text 0.
    EXPECT_EQ(Data().SelectionColours(), std::make_pair(pane.ScreenColour(4), pane.ScreenColour(0)));
    EXPECT_EQ(pane.Memory(CTRL_SOFTKEYS).Text(0, 1), "OFFSET");
    EXPECT_EQ(pane.Memory(CTRL_SOFTKEYS).Text(0, 3), "W.SHFT");
}

// One row a case: the unit, the register's value before, what is typed,
// the key, then the value stored in inches and the text the cell shows.
struct EditCase {
    const char* name;
    bool metric;
    double before;
    const char* typed;
    bool plus;  // +INPUT (soft key 4 at level 1) instead of INPUT
    double stored;
    const char* shown;
};

// Registers are held in inches whatever the unit on display. For +INPUT in millimetres, 1.0 plus
// 25.4 / 25.4 stores 2.0, which is shown as 50.80; millimetres have two decimals and inches four.
TEST_F(EmulOffsetScreen, ToolOffsetEditsAgainstTheContext) {
    const EditCase cases[] = {
        {"millimetres are stored in inches", true, 0.0, "25.4", false, 1.0, "25.40"},
        {"inches unconverted", false, 0.0, "0.125", false, 0.125, "0.1250"},
        {"+INPUT adds to the stored value", false, 2.5, "1", true, 3.5, "3.5000"},
        {"+INPUT in millimetres", true, 1.0, "25.4", true, 2.0, "50.80"},
        {"an expression", false, 0.0, "3/4", false, 0.75, "0.7500"},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        ctx->toolOffsets[1] = c.before;
        SetMetric(c.metric);
        // Cleared before the edit, so that finding the flag set afterwards proves that this edit
        // raised it.
        ctl_set_state_flags(ctx, STATE_OFFSETS_CHANGED, 0);
        SelectId(1);
        Type(c.typed);
        if (c.plus) {
            Soft(5);  // the operation keys
            Soft(4);
            // Back to level 0, because soft key 5 opens the operation keys only from there and the
            // next case relies on it.
            Soft(0);
        } else {
            Key(kInput);
        }
        EXPECT_DOUBLE_EQ(ctx->toolOffsets[1], c.stored);
        EXPECT_EQ(SelectedText(), c.shown);
        EXPECT_TRUE(doc->m_strKeyIn.empty());
        EXPECT_TRUE(ctx->state.load() & STATE_OFFSETS_CHANGED);
    }
}

TEST_F(EmulOffsetScreen, BadExpressionKeepsValueAndBuffer) {
    // A value other than zero, so that a refused input that still wrote to the register would be
    // noticed.
    ctx->toolOffsets[3] = 0.5;
    SelectId(3);
    Type("1+*");
    Key(kInput);
    EXPECT_EQ(Message(), "INVALID INPUT !");
    EXPECT_DOUBLE_EQ(ctx->toolOffsets[3], 0.5);
    EXPECT_EQ(doc->m_strKeyIn, "1+*");
    // DELETE with text only empties the buffer; then it zeroes the field.
    Key(kDelete);
    EXPECT_TRUE(doc->m_strKeyIn.empty());
    EXPECT_DOUBLE_EQ(ctx->toolOffsets[3], 0.5);
    Key(kDelete);
    EXPECT_DOUBLE_EQ(ctx->toolOffsets[3], 0.0);
    EXPECT_EQ(SelectedText(), "0.0000");
}

// Switching the unit leaves the stored register alone: 25.4 mm is held as 1.0, and the page
// converts when it is drawn, so it reads 1.0000 in inches.
TEST_F(EmulOffsetScreen, MillimetreValueShowsInInchesAfterInputUnit) {
    SetMetric(true);
    Type("25.4");
    Key(kInput);
    EXPECT_EQ(SelectedText(), "25.40");
    Chapter(1);
    EXPECT_EQ(Title(), "SETTING (MANUAL)");
    EXPECT_EQ(Data().Text(3, 0), "INPUT UNIT");
    EXPECT_EQ(Data().Text(3, 3), "(0:MM 1:INCH)");
    EXPECT_EQ(Data().Text(4, 0), "I/O CHANEL");
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(SelectedText(), "0");
    Type("1");
    Key(kInput);
    // The setting and the context count in opposite ways: the field shows 1 for inches while
    // ctx->metric becomes 0.
    EXPECT_EQ(ctx->metric.load(), 0);
    EXPECT_EQ(SelectedText(), "1");
    Chapter(0);
    EXPECT_EQ(Data().Text(1, 1), "1.0000");
}

TEST_F(EmulOffsetScreen, InputUnitRefusesOtherValuesAndOtherCellsKeepTheBuffer) {
    Chapter(1);
    Type("2");
    Key(kInput);
    EXPECT_EQ(Message(), "INVALID INPUT !");
    EXPECT_EQ(doc->m_strKeyIn, "2");
    Key(kDown);  // I/O CHANEL
    EXPECT_EQ(Selected(), 2);
    // INPUT on this cell changes nothing: the typed 0 stays in the buffer and the cell still shows
    // 1.
    Type("0");
    Key(kInput);
    EXPECT_EQ(doc->m_strKeyIn, "0");
    EXPECT_EQ(SelectedText(), "1");
    // The setting chapter has no operation keys.
    Soft(5);
    EXPECT_EQ(doc->m_nSoftKeyLevel, 0);
}

// Four pages of eight registers make 32 fields in one ring for the cursor: down from 8 opens page
// 1 on 9, and up from 1 wraps to page 3 on 32. The page keys wrap in the same way, also between
// the two setting pages.
TEST_F(EmulOffsetScreen, CursorRunsOnAcrossPagesAndPagesWrap) {
    SelectId(4);
    Key(kDown);
    EXPECT_EQ(Selected(), 5);
    EXPECT_EQ(Data().CellId(1, 3), 5);
    SelectId(8);
    Key(kDown);
    EXPECT_EQ(Page(), 1);
    EXPECT_EQ(Selected(), 9);
    Key(kUp);
    EXPECT_EQ(Page(), 0);
    EXPECT_EQ(Selected(), 8);  // the last field of the page before
    SelectId(1);
    Key(kUp);
    EXPECT_EQ(Page(), 3);
    EXPECT_EQ(Selected(), 32);
    Key(kKeyPageDown);
    EXPECT_EQ(Page(), 0);

    Chapter(1);
    Key(kKeyPageUp);
    EXPECT_EQ(Title(), "SETTING (GENERAL)");
    EXPECT_EQ(Data().Text(1, 2), "PROGPATH");
    Key(kKeyPageDown);
    EXPECT_EQ(Title(), "SETTING (MANUAL)");
}

// With eight registers a page, 17 is the first on page 2, since (17 - 1) / 8 = 2. Numbers past 32,
// negative ones, other text and an empty buffer leave both cursor and buffer as they were.
TEST_F(EmulOffsetScreen, NumberSearchTurnsToTheRegister) {
    Soft(5);
    Type("17");
    Soft(1);
    EXPECT_EQ(Page(), 2);
    EXPECT_EQ(Selected(), 17);
    EXPECT_TRUE(doc->m_strKeyIn.empty());
    for (const char* refused : {"33", "x", "-1", ""}) {
        SCOPED_TRACE(refused);
        Type(refused);
        Soft(1);
        EXPECT_EQ(Selected(), 17);
        EXPECT_EQ(doc->m_strKeyIn, refused);
    }
}

TEST_F(EmulOffsetScreen, WorkCoordinatesShowTheSystemsAndSearchKeepsTheAxis) {
    // The field ids below are worked out with three axes, so another count would make them
    // meaningless.
    ASSERT_EQ(ctx->axisCount.load(), 3);
    ctx->g92Offset[0] = 0.25;
    Chapter(2);
    EXPECT_EQ(Title(), "WORK COORDINATES");
    EXPECT_EQ(Data().Text(1, 0), "00");
    EXPECT_EQ(Data().Text(2, 0), "(EXT)");
    EXPECT_EQ(Data().Text(5, 0), "01");
    EXPECT_EQ(Data().Text(6, 0), "(G54)");
    EXPECT_EQ(Data().Text(1, 3), "02");
    EXPECT_EQ(Data().Text(5, 3), "03");
    EXPECT_EQ(Data().Text(3, 1), "Z");
    EXPECT_EQ(Data().Text(4, 1), "");  // no A on three axes
    EXPECT_EQ(Data().Text(1, 2), "0.2500");
    EXPECT_EQ(Data().CellId(6, 2), 1 * 3 + 1 + 1);  // G54 Y: k x n + a + 1
    Soft(5);                                        // the operation keys; the page is drawn anew
    // The cursor is put on Y so that the search has an axis to keep: system 5 is the second of
    // page 1, which starts at system 4, and its Y has id 5 x 3 + 1 + 1 = 17.
    SelectId(5);                                    // G54 Y
    Type("5");
    Soft(1);
    EXPECT_EQ(Page(), 1);
    EXPECT_EQ(Data().Text(5, 0), "05");
    EXPECT_EQ(Data().Text(6, 0), "(G58)");
    EXPECT_EQ(Selected(), 5 * 3 + 1 + 1);
    EXPECT_EQ(Data().Text(5, 3), "");  // block D stays empty on page 1
}

// A work offset must reach both the context and the position server at once. Unlike after a tool
// offset edit, STATE_OFFSETS_CHANGED is clear afterwards.
TEST_F(EmulOffsetScreen, WorkOffsetWritesArePublished) {
    ASSERT_GE(ctx->workOffsets.size(), 3u);
    ctx->workOffsets[2][0] = 1.5;
    Chapter(2);
    Soft(5);
    SelectId(2 * 3 + 1);  // G55 X
    Type("0.75");
    // At level 1 soft key 5 is INPUT, which replaces the 1.5; soft key 4, used below, adds to the
    // value.
    Soft(5);
    EXPECT_DOUBLE_EQ(ctx->workOffsets[2][0], 0.75);
    EXPECT_DOUBLE_EQ(ctx->positionServer->WorkOffsets()[2][0], 0.75);
    EXPECT_FALSE(ctx->state.load() & STATE_OFFSETS_CHANGED);
    Key(kDelete);
    EXPECT_DOUBLE_EQ(ctx->workOffsets[2][0], 0.0);
    EXPECT_DOUBLE_EQ(ctx->positionServer->WorkOffsets()[2][0], 0.0);
    // The common shift is the G92 offset.
    SelectId(1);
    Type("2");
    Soft(4);
    EXPECT_DOUBLE_EQ(ctx->g92Offset[0], 2.0);
}

TEST_F(EmulOffsetScreen, SystemsTheMachineLacksAreNeverIndexed) {
    // Indexing a vector past its end is undefined, so a field may exist only where the tables have
    // an entry. Three systems leave indices 0 to 2, and ten tool offsets end at register 9.
    ctx->workOffsets.resize(3);  // G54 and G55 only
    ctx->toolOffsets.resize(10);
    Chapter(2);
    EXPECT_EQ(Data().Text(5, 5), "");
    EXPECT_EQ(Data().CellId(5, 5), 0);  // G56 has no field
    Soft(5);
    Type("6");
    Soft(1);
    // The number stays in the buffer, which shows that the search refused a system the table does
    // not hold.
    EXPECT_EQ(doc->m_strKeyIn, "6");
    Soft(0);
    Chapter(0);
    Key(kKeyPageDown);
    EXPECT_EQ(Data().Text(1, 0), "009");
    EXPECT_EQ(Data().CellId(1, 1), 9);
    EXPECT_EQ(Data().CellId(2, 1), 0);  // register 10 is past the table
}

}  // namespace offset_screen_test
