// The SYSTEM and MESSAGE screens on the simulated mill, drawn into a pane
// held in memory: the parameter pages with the unit switch, and the alarm,
// operator message and history lists.

#include <gtest/gtest.h>

#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/core/emul_memory_pane.h"
#include "control/emulation/core/emul_screen_keys.h"
#include "control/emulation/core/emul_scrn_msg.h"
#include "control/emulation/core/emul_scrn_sys.h"
#include "control/emulation/core/tests/emul_fixture.h"

namespace system_message_test {

using emul::CTRL_DATA;
using emul::CTRL_SOFTKEYS;
using emul::CTRL_STATUS;
using emul::CTRL_TITLE;

using namespace emul;  // the key ids

// Each test gets a homed sample mill and a document drawing into the memory pane. Keys go in
// through the document, and the result is read back from the pane's title, data, soft key and
// status grids.
class EmulSystemMessage : public emul_test::EmulFixture {
protected:
    void SetUp() override {
        EmulFixture::SetUp();
        StartSampleMill();
        Home();
        host.control = control.get();
        // SCREEN and MODE are written before the document is made. The last line of SetUp then
        // draws whatever screen and mode the document holds after OnNewDocument, so the pane is
        // filled before a test presses its first key.
        WriteIni("[GENERAL]\nSCREEN=0\nMODE=4\n");
        doc = std::make_unique<emul::CEmulDoc>(paths, ctx, host);
        doc->SetScreenView(&pane);
        doc->OnNewDocument();
        doc->SetScreen(doc->m_nScreen, doc->m_nMode, true);
    }
    emul::MemoryGrid& Data() { return pane.Memory(CTRL_DATA); }
    std::string Title() { return pane.Memory(CTRL_TITLE).Text(0, 0); }
    std::string SoftKey(int col) { return pane.Memory(CTRL_SOFTKEYS).Text(0, col); }
    // Gives the cell id stored where the selection starts, not its row. The tests can so name a
    // parameter by its number on the page, wherever its row lies.
    int Selected() {
        int row = 0, col = 0, row2 = 0, col2 = 0;
        Data().GetSelection(row, col, row2, col2);
        return Data().CellId(row, col);
    }
    // Counts on the soft key ids running on from kKeySoft0. The index is also the column SoftKey()
    // reads, so Soft(1) presses the key labelled by SoftKey(1).
    void Soft(int index) { Key(kKeySoft0 + index); }

    emul::MemoryScreenPane pane;
};

TEST_F(EmulSystemMessage, ParameterPagesWrapAndTheCursorRunsOn) {
    Key(kKeySystemScreen);
    ASSERT_NE(dynamic_cast<emul::CEmulScrnSys*>(doc->Screen()), nullptr);
    EXPECT_EQ(Title(), "PARAMETER (MANUAL)");
    EXPECT_EQ(SoftKey(1), "PARAM.");
    EXPECT_EQ(SoftKey(4), "SYSTEM");
    EXPECT_EQ(SoftKey(5), "(OPRT)");
    // Six page-downs from MANUAL: five other pages, then MANUAL again, which shows the wrap after
    // the last page.
    const char* titles[] = {"PARAMETER (TIMER)",       "PARAMETER (RS232C INTERFACE)", "PARAMETER (PLC-BITS)",
                            "PARAMETER (COORDINATES)", "PARAMETER (GENERAL)",          "PARAMETER (MANUAL)"};
    for (const char* title : titles) {
        Key(kKeyPageDown);
        EXPECT_EQ(Title(), title);
    }
    Key(kKeyCursorDown);  // I/O CHANEL
    Key(kKeyCursorDown);  // SEQUENCE NO.
    EXPECT_EQ(Selected(), 3);
    // Two steps down led from id 1 to id 3, the last one here. A further step does not stop at the
    // end but turns to the TIMER page and selects its first parameter.
    Key(kKeyCursorDown);
    EXPECT_EQ(Title(), "PARAMETER (TIMER)");
    EXPECT_EQ(Data().Text(0, 0), "PARTS TOTAL");
    EXPECT_EQ(Selected(), 1);
}

TEST_F(EmulSystemMessage, InputUnitSwitchesTheControlAndOtherKeysDoNothing) {
    control->SetMetricMode(false, true);  // millimetres
    Key(kKeySystemScreen);
    // An entry of 1 on the first parameter sets the control's metric value to 0, and the row shows
    // the 1 that was typed.
    doc->m_strKeyIn = "1";
    Key(kKeyInput);
    EXPECT_EQ(ctx->metric.load(), 0);
    EXPECT_EQ(Data().Text(3, 2), "1");
    // 2 is refused: the status line names the error after the next Update, and the typed text
    // stays in the key-in line so that the operator can correct it.
    doc->m_strKeyIn = "2";
    Key(kKeyInput);
    doc->Screen()->Update(ctx);
    EXPECT_EQ(pane.Memory(CTRL_STATUS).Text(0, 1), "INVALID INPUT !");
    EXPECT_EQ(doc->m_strKeyIn, "2");
    // The second parameter takes no input at all: the 0 stays in the key-in line and the unit set
    // before is unchanged.
    Key(kKeyCursorDown);
    doc->m_strKeyIn = "0";
    Key(kKeyInput);
    EXPECT_EQ(doc->m_strKeyIn, "0");
    EXPECT_EQ(ctx->metric.load(), 0);
    // Soft keys 4 and 5 carry labels, yet pressing them, like 2 and 3, leaves the level, the page
    // and the cursor on id 2 as they were.
    for (int index : {2, 3, 4, 5}) {
        SCOPED_TRACE(index);
        Soft(index);
        EXPECT_EQ(doc->m_nSoftKeyLevel, 0);
        EXPECT_EQ(Title(), "PARAMETER (MANUAL)");
        EXPECT_EQ(Selected(), 2);
    }
}

TEST_F(EmulSystemMessage, MessageScreenOpensOnWhatIsPending) {
    // With an operator message and no alarm set by the test, the screen opens on the messages
    // list.
    doc->m_operatorMessages = {"Program finished"};
    Key(kKeyMessageScreen);
    ASSERT_NE(dynamic_cast<emul::CEmulScrnMsg*>(doc->Screen()), nullptr);
    EXPECT_EQ(Title(), "OPERATOR MESSAGE");
    EXPECT_EQ(Data().Fore(), pane.ScreenColour(2));
    EXPECT_EQ(Data().Text(1, 0), "1.");
    EXPECT_EQ(Data().Text(1, 1), "Program finished");
    EXPECT_EQ(SoftKey(5), "");  // (OPRT) only with the history

    doc->m_alarms = {"  EMERGENCY STOP  "};
    // Setting the same screen again makes it choose its page anew. The operator message is still
    // pending, so this shows that an alarm goes before it.
    doc->SetScreen(emul::SCREEN_MESSAGE, doc->m_nMode, true);
    EXPECT_EQ(Title(), "ALARM MESSAGE");
    EXPECT_EQ(Data().Fore(), pane.ScreenColour(5));
    EXPECT_EQ(Data().Text(1, 1), "EMERGENCY STOP");
    // Row 0 lies above the list and rows 1 to 10 take the entries, hence 11.
    EXPECT_EQ(Data().Rows(), 11);
}

TEST_F(EmulSystemMessage, HistoryShowsTenAndClearIsOfferedOnlyThere) {
    doc->m_alarmHistory.clear();
    // Eleven entries are one more than the page holds, so "alarm 11" has no row. Index 2 is the
    // third entry and belongs to row 3.
    for (int i = 1; i <= 11; ++i) doc->m_alarmHistory.push_back("alarm " + std::to_string(i));
    doc->m_alarmHistory[2] = "   ";  // an empty entry keeps the numbering below it
    Key(kKeyMessageScreen);
    Soft(3);
    EXPECT_EQ(Title(), "ALARM HISTORY");
    EXPECT_EQ(Data().Text(1, 0), "1.");
    // A blank entry loses its number but keeps its row, so "alarm 10" still stands in row 10 as
    // number 10.
    EXPECT_EQ(Data().Text(3, 0), "");
    EXPECT_EQ(Data().Text(10, 0), "10.");
    EXPECT_EQ(Data().Text(10, 1), "alarm 10");
    EXPECT_EQ(SoftKey(5), "(OPRT)");

    Soft(1);  // back to ALARM: no operation keys there
    Soft(5);
    EXPECT_EQ(doc->m_nSoftKeyLevel, 0);
    Soft(3);
    Soft(5);
    EXPECT_EQ(SoftKey(1), "CLEAR");
    Soft(1);
    // CLEAR empties the rows shown, while the document's history keeps its 11 entries.
    EXPECT_EQ(doc->m_alarmHistory.size(), 11u);
    for (int row = 1; row <= 10; ++row) EXPECT_EQ(Data().Text(row, 1), "") << row;
}

// A message arriving during a run redraws only the page that lists it: the
// alarm pages keep their rows, and so their cursor, untouched.
TEST_F(EmulSystemMessage, ANewOperatorMessageRedrawsOnlyTheMessagesPage) {
    doc->m_alarms = {"EMERGENCY STOP"};
    doc->m_alarmHistory = {"OVERTRAVEL"};
    struct Case {
        int softKey;
        const char* title;
        bool redrawn;
    } cases[] = {{1, "ALARM MESSAGE", false}, {2, "OPERATOR MESSAGE", true}, {3, "ALARM HISTORY", false}};
    Key(kKeyMessageScreen);
    for (const Case& c : cases) {
        Soft(c.softKey);
        ASSERT_EQ(Title(), c.title);
        // Counting starts after the page has been drawn, so a write seen later can come only from
        // the status text.
        Data().ResetWrites();
        // The text differs from page to page, Tool 1 to Tool 3, so a row left from an earlier case
        // cannot pass for the new message.
        const std::string message = "Tool " + std::to_string(c.softKey);
        doc->OnStatusText(0, "  " + message + "  ");
        // The newest message goes to the front of the list, without the blanks around it,
        // whichever page is showing.
        EXPECT_EQ(doc->m_operatorMessages.front(), message);
        EXPECT_EQ(Data().Writes() > 0, c.redrawn) << c.title;
        EXPECT_EQ(Data().Text(1, 1) == message, c.redrawn) << c.title;
    }
    // The messages that came in meanwhile are there on the messages page.
    Soft(2);
    // Tool 3 arrived last, while the history was showing, and so takes the first row.
    EXPECT_EQ(Data().Text(1, 1), "Tool 3");
}

TEST_F(EmulSystemMessage, ReferencingTextDuringTheReferenceRun) {
    // Sets up a machine that is not referenced: the homed flag is off, and the alarm bit and its
    // text are put in by hand.
    ctl_set_run_flags(ctx, RUN_HOMED, 0);
    doc->m_nAlarmBits = emul::kAlarmNotReferenced;
    doc->m_alarms = {"Reference Machine !"};
    Key(kKeyMessageScreen);
    // The test leaves the alarm list alone from here on. The changed wording comes from Update
    // reading the running flag, and it goes back once the flag is cleared.
    ctl_set_run_flags(ctx, RUN_RUNNING, 1);
    doc->Screen()->Update(ctx);
    EXPECT_EQ(Data().Text(1, 1), "Referencing Machine !");
    ctl_set_run_flags(ctx, RUN_RUNNING, 0);
    doc->Screen()->Update(ctx);
    EXPECT_EQ(Data().Text(1, 1), "Reference Machine !");
}

}  // namespace system_message_test
