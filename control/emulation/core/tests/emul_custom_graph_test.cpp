// The CUSTOM and GRAPH screens on the simulated mill against a main window
// held in memory: where CUSTOM lays the bars over the CRT, and GRAPH's
// parameters, view angles, colours, soft keys and runs.

#include <gtest/gtest.h>

#include "control/emulation/core/emul_custom_layout.h"
#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/core/emul_graph_geometry.h"
#include "control/emulation/core/emul_screen_keys.h"
#include "control/emulation/core/emul_scrn_custom.h"
#include "control/emulation/core/emul_scrn_graph.h"
#include "control/emulation/core/tests/emul_fixture.h"
#include "control/emulation/core/tests/emul_recording_main_window.h"
#include "control/kernel/core/control_flags.h"
#include "control/kernel/machine/ctl_functions.h"
#include "platform/profile/profile_file.h"

namespace custom_graph_test {

using namespace emul;  // the key ids and parts

// `info` and `position` are the expected bar heights. On 4 axes a height of 150 is below 92 + 90,
// so the bars share it as 150 / 5 x 3 = 90 and 60. One axis gets no position bar.
TEST(EmulCustomLayout, BarHeightsByAxesAndByTheCrtHeight) {
    struct Case {
        int axes, height, info, position;
    } cases[] = {
        {2, 400, 90, 54}, {3, 400, 90, 66}, {4, 400, 90, 92},
        {1, 400, 90, 0},  {3, 120, 72, 48},  // H < P + 90: M = (H / 5) x 3, P = H - M
        {4, 150, 90, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.axes) + " axes, " + std::to_string(c.height));
        const CustomPlacement p = place_custom_windows({10, 20, 300, c.height}, c.axes, 40);
        EXPECT_EQ(p.info, (PaneRect{10, 20 + c.height - c.info, 300, c.info}));
        EXPECT_EQ(p.position, (PaneRect{10, 20 + c.height - c.info - c.position, 300, c.position}));
        // What the two bars leave over: 400 - 90 - 92 = 218 on four axes, and nothing in the two
        // low cases, where 72 + 48 = 120 and 90 + 60 = 150.
        const int upper = c.height - c.info - c.position;
        // Above three axes the upper part keeps the full width and there is no toolbar to check.
        // Otherwise the toolbar takes 40 on the left and the rest starts at 10 + 40 with a width
        // of 260.
        if (c.axes > 3) {
            EXPECT_TRUE(p.logo);
            EXPECT_EQ(p.upper, (PaneRect{10, 20, 300, upper}));
        } else {
            EXPECT_EQ(p.toolbar, (PaneRect{10, 20, 40, upper}));
            EXPECT_EQ(p.upper, (PaneRect{50, 20, 260, upper}));
        }
    }
    // The toolbar never grows past the pane.
    EXPECT_EQ(place_custom_windows({0, 0, 30, 400}, 3, 40).toolbar.width, 30);
}

// Only axis 3 follows the angles passed in, and adds 60 to each: 10 gives 70 and -20 gives 40.
// Axes 0 to 2 have their own plane angles, and the unknown axis 7 gives zeros like axis 0.
TEST(EmulGraphGeometry, AnglesOfThePlanes) {
    struct Case {
        int axis;
        double rotation, tilt;
    } cases[] = {{0, 0, 0}, {1, 0, 90}, {2, 90, 90}, {3, 70, 40}, {7, 0, 0}};
    for (const Case& c : cases) {
        const ViewAngles a = graph_view_angles(c.axis, 10, -20);
        EXPECT_DOUBLE_EQ(a.rotation, c.rotation) << c.axis;
        EXPECT_DOUBLE_EQ(a.tilt, c.tilt) << c.axis;
    }
}

class EmulCustomGraph : public emul_test::EmulFixture {
protected:
    // The settings file is written before the document is made, and SetScreen then opens the
    // screen and mode the document holds. `overrides` changes the sample machine, such as its
    // number of axes, so it has to be passed before anything else is built.
    void Open(const std::string& overrides = "") {
        StartSampleMill(overrides);
        Home();
        WriteIni("[GENERAL]\nSCREEN=0\nMODE=4\n");
        doc = std::make_unique<CEmulDoc>(paths, ctx, host);
        doc->SetScreenView(&pane);
        doc->OnNewDocument();
        doc->SetScreen(doc->m_nScreen, doc->m_nMode, true);
        pane.Memory(CTRL_DATA).SetClientSize(4000, 3000);
    }
    emul_test::RecordingMainWindow& Main() { return pane.main; }
    MemoryGrid& Data() { return pane.Memory(CTRL_DATA); }
    std::string SoftKey(int col) { return pane.Memory(CTRL_SOFTKEYS).Text(0, col); }
    // The index matches SoftKey's column: where column 5 reads "DELETE", Soft(5) presses it.
    void Soft(int index) { Key(kKeySoft0 + index); }
    // The id of the cell at the selection's first corner. On the parameter page the tests expect 1
    // for the axis, 2 for ROTATION, 3 for TILTING and 4 for the scale.
    int Selected() {
        int row = 0, col = 0, row2 = 0, col2 = 0;
        Data().GetSelection(row, col, row2, col2);
        return Data().CellId(row, col);
    }
    // Puts the text straight into the input buffer, then presses INPUT. A refused value stays in
    // the buffer.
    void Input(const std::string& text) {
        doc->m_strKeyIn = text;
        Key(kKeyInput);
    }
    // Updates the screen before reading, so that the status grid holds the message of the last
    // key.
    std::string Message() {
        doc->Screen()->Update(ctx);
        return pane.Memory(CTRL_STATUS).Text(0, 1);
    }

    emul_test::PaneWithMainWindow pane;
};

// The pane is only 120 high, too low for bars of 66 and 90 on three axes. They shrink to 48 and
// 72, which puts the info bar at 50 + 48 = 98.
TEST_F(EmulCustomGraph, CustomLaysTheBarsOverTheCrtAndGivesThemBack) {
    Open();
    Main().paneRect = {100, 50, 600, 120};
    Key(kKeyCustomScreen);
    ASSERT_NE(dynamic_cast<CEmulScrnCustom*>(doc->Screen()), nullptr);
    EXPECT_TRUE(Main().Saw("1237 0"));
    EXPECT_TRUE(Main().Saw("create toolbar"));
    EXPECT_TRUE(Main().Saw("hide pane"));
    EXPECT_TRUE(Main().Saw("show bars"));
    EXPECT_TRUE(Main().verifyShown);
    EXPECT_EQ(Main().placed[PART_INFO_BAR], (PaneRect{100, 98, 600, 72}));
    EXPECT_EQ(Main().placed[PART_POSITION_BAR], (PaneRect{100, 50, 600, 48}));
    // Typed keys and soft keys do nothing on the hidden CRT.
    doc->m_strKeyIn = "12";
    Soft(1);
    Key(kKeyInput);
    EXPECT_EQ(doc->m_strKeyIn, "12");

    // Emptied so that the checks below see only what leaving the screen does; each step undoes one
    // made on entry.
    Main().events.clear();
    Key(kKeyOffsetScreen);
    EXPECT_TRUE(Main().Saw("1237 1"));
    EXPECT_TRUE(Main().Saw("destroy toolbar"));
    EXPECT_TRUE(Main().Saw("dock bars"));
    EXPECT_TRUE(Main().Saw("show pane"));
    EXPECT_GE(pane.BarsHidden(), 1);
}

// The fourth axis raises the position bar to 92, and the logo takes the 218 left of the pane's
// 400. The last check uses count because the [] of the other checks could add an entry for a part
// that was not placed.
TEST_F(EmulCustomGraph, CustomOnFourAxesShowsTheLogoAndNoToolbar) {
    Open("[Settings]\nNumAxes=4\n[Axis3]\nID=A\n");
    ASSERT_EQ(ctx->axisCount.load(), 4);
    Key(kKeyCustomScreen);
    EXPECT_TRUE(Main().Saw("show logo"));
    EXPECT_FALSE(Main().Saw("create toolbar"));
    EXPECT_FALSE(Main().Saw("1237 0"));
    EXPECT_EQ(Main().placed[PART_LOGO], (PaneRect{100, 50, 600, 400 - 90 - 92}));
    EXPECT_EQ(Main().placed.count(PART_VERIFY_BAR), 0u);
}

// The page shows the scale in other units than it stores: 67.2 appears as 0.80, a ratio of 84, so
// typing 1.5 stores 126.
TEST_F(EmulCustomGraph, GraphParametersAreEditedAndStored) {
    Open();
    Key(kKeyGraphScreen);
    ASSERT_NE(dynamic_cast<CEmulScrnGraph*>(doc->Screen()), nullptr);
    EXPECT_EQ(pane.Memory(CTRL_TITLE).Text(0, 0), "GRAPHIC PATH (PARAMETER)");
    EXPECT_EQ(Data().Text(0, 3), "0");
    EXPECT_EQ(Data().Text(3, 3), "0.00");
    EXPECT_EQ(Data().Text(4, 3), "0.00");
    EXPECT_EQ(Data().Text(5, 3), "0.80");
    EXPECT_EQ(Data().Text(3, 0), "  ROTATION");
    EXPECT_EQ(Selected(), 1);
    EXPECT_FALSE(Main().verifyShown);

    // An axis above the range is refused: the old one stays, the cursor does not move on and the
    // text is kept for correction.
    Input("4");
    EXPECT_EQ(Message(), "INVALID INPUT !");
    EXPECT_EQ(doc->m_graph.axis, 0);
    EXPECT_EQ(doc->m_strKeyIn, "4");
    // The axis is cut to a whole number, not rounded: 2.9 gives 2. An accepted value moves the
    // cursor to the next parameter.
    Input("2.9");
    EXPECT_EQ(doc->m_graph.axis, 2);
    EXPECT_EQ(Selected(), 2);  // on to ROTATION
    Input("10");
    Input("-20");
    EXPECT_DOUBLE_EQ(doc->m_graph.rotation, 10);
    EXPECT_DOUBLE_EQ(doc->m_graph.tilting, -20);
    Input("1.5");
    EXPECT_DOUBLE_EQ(doc->m_graph.scale, 126);
    EXPECT_EQ(Data().Text(5, 3), "1.50");

    // Page up and page down go to the first and last parameter, and cursor up on the first one
    // stays there.
    Key(kKeyPageUp);
    EXPECT_EQ(Selected(), 1);
    Key(kKeyCursorUp);
    EXPECT_EQ(Selected(), 1);
    Key(kKeyCursorDown);
    Key(kKeyDelete);  // ROTATION := 0, on to TILTING
    EXPECT_DOUBLE_EQ(doc->m_graph.rotation, 0);
    EXPECT_EQ(Selected(), 3);
    Key(kKeyPageDown);
    EXPECT_EQ(Selected(), 4);
    // The parameters are kept in the profile.
    doc.reset();
    // The document is gone by now, so this value can only come from the profile.
    EXPECT_DOUBLE_EQ(load_graph_settings(paths.profile).scale, 126);
}

TEST_F(EmulCustomGraph, DrawingPagesConfigureTheViewThroughTheProfile) {
    Open();
    doc->m_graph.axis = 3;
    doc->m_graph.rotation = 10;
    doc->m_graph.tilting = -20;
    // Set to the other player type beforehand, so that the change to 2 is really made by the
    // drawing page.
    Main().view.playerType = 1;
    Key(kKeyGraphScreen);
    Soft(2);  // EXEC
    EXPECT_EQ(pane.Memory(CTRL_TITLE).Text(0, 0), "GRAPHIC PATH (EXECUTION)");
    EXPECT_DOUBLE_EQ(Main().view.theta, 70);
    EXPECT_DOUBLE_EQ(Main().view.phi, 40);
    EXPECT_EQ(Main().view.playerType, 2);
    EXPECT_TRUE(Main().Saw("player 2"));
    EXPECT_EQ(Main().view.speedIndex, 12);
    EXPECT_TRUE(Main().verifyShown);
    // Each activation draws everything twice.
    EXPECT_EQ(Main().Count("load sections"), 2);
    // The colours are read from the profile's section, where the page leaves them for the view.
    // The background's default of -1 keeps a missing key from passing as a colour of 0.
    platform::ProfileFile profile(paths.profile.c_str());
    EXPECT_EQ(profile.GetLong("EmulVerifyCLine", "ToolColor", 0), 32896);
    EXPECT_EQ(profile.GetLong("EmulVerifyCLine", "LinearColor", 0), 13158400);
    EXPECT_EQ(profile.GetLong("EmulVerifyCLine", "RapidColor", 0), 11842740);
    EXPECT_EQ(profile.GetLong("EmulVerifyCLine", "StockColor", 0), 255);
    EXPECT_EQ(profile.GetLong("EmulVerifyCLine", "BkColor", -1), static_cast<long>(pane.ScreenColour(0)));
    // Without a verify run the positions are zeros in the unit shown.
    EXPECT_EQ(Data().Text(0, 0), "X  0.0000 in");
    EXPECT_EQ(Data().Text(2, 2), "Z  0.0000 in");
    EXPECT_EQ(Data().Text(3, 0), "XYZ");
    EXPECT_EQ(Data().Text(5, 1), "0.80");
    // The drawing fills the data area left of the grid.
    const PaneRect verify = Main().placed[PART_VERIFY_BAR];
    EXPECT_EQ(verify.x, Main().paneRect.x + pane.Placed(CTRL_KEYIN).x);
    EXPECT_EQ(verify.width, pane.Placed(CTRL_KEYIN).width - pane.Placed(CTRL_DATA).width);

    Soft(5);  // the operation keys
    EXPECT_EQ(SoftKey(2), "START");
    EXPECT_EQ(SoftKey(5), "DELETE");
    // Each P multiplies the scale by 1.1, so three give 1.331, and the M after them divides once,
    // back to 1.21. The letters act at once and must not collect in the input buffer.
    for (int i = 0; i < 3; ++i) doc->Screen()->OnKeyIn('P');
    EXPECT_NEAR(doc->m_graph.scale, 67.2 * 1.331, 1e-9);
    doc->Screen()->OnKeyIn('M');
    EXPECT_NEAR(doc->m_graph.scale, 67.2 * 1.21, 1e-9);
    EXPECT_TRUE(doc->m_strKeyIn.empty());
}

TEST_F(EmulCustomGraph, ScaleSolidAndParameterPagesKeys) {
    Open();
    Key(kKeyGraphScreen);
    EXPECT_EQ(SoftKey(5), "");  // no (OPRT) on the parameter page
    // The last soft key changes between the parameter page and the solid page; pressed again
    // below, it leads back.
    Soft(6);
    EXPECT_EQ(pane.Memory(CTRL_TITLE).Text(0, 0), " SOLID GRAPHIC");
    EXPECT_EQ(SoftKey(1), "3DVIEW");
    EXPECT_EQ(SoftKey(2), "");
    EXPECT_EQ(SoftKey(6), ">");
    EXPECT_EQ(Main().view.playerType, 1);
    EXPECT_EQ(Main().placed[PART_VERIFY_BAR].height, pane.Placed(CTRL_DATA).height);
    Soft(1);  // nothing on the solid page
    EXPECT_EQ(doc->Screen()->GetChapter(), CEmulScrnGraph::CHAPTER_SOLID);
    Soft(6);
    EXPECT_EQ(doc->Screen()->GetChapter(), CEmulScrnGraph::CHAPTER_PARAM);

    // SCALE opens its page and the next key its operation keys. From there the same soft keys move
    // the drawing instead of changing pages.
    Soft(3);  // SCALE
    Soft(5);
    // Taken after the page is open, since only the moves count: each shifts one coordinate by 10
    // and replays the drawing once, which makes the two replays below.
    const double x = Main().view.origin[0], y = Main().view.origin[1];
    Main().events.clear();
    Soft(2);
    EXPECT_DOUBLE_EQ(Main().view.origin[0], x - 10);
    Soft(5);
    EXPECT_DOUBLE_EQ(Main().view.origin[1], y - 10);
    EXPECT_EQ(Main().Count("replay"), 2);
    Soft(1);  // back to EXEC at level 0
    EXPECT_EQ(doc->Screen()->GetChapter(), CEmulScrnGraph::CHAPTER_EXEC);
    EXPECT_EQ(doc->m_nSoftKeyLevel, 0);
}

TEST_F(EmulCustomGraph, EraseAndSetupFollowTheView) {
    Open();
    Key(kKeyGraphScreen);
    Soft(2);
    Soft(5);
    Main().events.clear();
    // The scale the automatic setup will report. It is 1.5 times 67.2, so the page must show 1.5 x
    // 0.80 = 1.20.
    Main().setupScale = 100.8;
    Soft(5);  // DELETE: a blank stock, then the automatic setup
    // Stops the test here if events are missing, because the next lines index into the list. Their
    // order matters: the stock is reset and the view sized before the setup runs.
    ASSERT_GE(Main().events.size(), 3u);
    EXPECT_EQ(Main().events[0], "reset stock");
    EXPECT_EQ(Main().events[1], "size view");
    EXPECT_EQ(Main().events[2], "verify setup");
    EXPECT_DOUBLE_EQ(doc->m_graph.scale, 100.8);  // K follows the view
    EXPECT_EQ(Data().Text(5, 0), "1.20");
}

TEST_F(EmulCustomGraph, StartStopsARealRunAndVerifyRunsShowPositions) {
    // Eighty moves make the run long enough to be still going when START is pressed further down.
    std::string program = "%\nO0001\n";
    for (int i = 0; i < 40; ++i) program += "G01 X1 F0.5\nG01 X0\n";
    WriteProgram("O0001.FNC", program + "%\n");
    Open();
    doc->m_nMode = MODE_MEM;
    Key(kKeyCycleStart);
    // Both checks are needed: the run must be going and must not be a verify run, or the stop
    // below would prove nothing about machine runs.
    ASSERT_TRUE(ctx->HasRunFlags(RUN_RUNNING));
    ASSERT_FALSE(ctx->HasRunFlags(RUN_VERIFY));
    doc->SetScreen(SCREEN_GRAPH, MODE_MEM, true);
    Soft(2);  // EXEC
    Soft(5);
    Soft(2);  // START: a machine run is stopped, never verified from here
    EXPECT_FALSE(ctx->HasRunFlags(RUN_RUNNING));
    EXPECT_EQ(ctx->stopCode, STOP_OPERATOR);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_VERIFY));

    // While a verify run draws, the rows show the absolute positions.
    ctl_set_run_flags(ctx, RUN_VERIFY, 1);
    // A writable buffer with zero bytes after the text, as the call takes a char pointer. The tab
    // between letter and number must come out as a blank, and the one position appears in both
    // columns.
    std::string block(256, '\0');
    block.replace(0, 11, "X\t  1.2500");
    doc->OnPositionsText(block.data());
    EXPECT_EQ(Data().Text(0, 0), "X   1.2500");
    EXPECT_EQ(Data().Text(0, 2), "X   1.2500");
    // Cleared by hand because the flag was set directly and no verify run exists that would end
    // and clear it.
    ctl_set_run_flags(ctx, RUN_VERIFY, 0);
}

TEST_F(EmulCustomGraph, NothingIsPlacedWhileTheFrameCloses) {
    Open();
    // Changed only after Open, so the document is complete and just the placing is held back. With
    // the frame open, the same two keys do place the verify view.
    Main().frameOpen = false;
    Key(kKeyGraphScreen);
    Soft(2);
    EXPECT_EQ(Main().placed.count(PART_VERIFY_BAR), 0u);
}

}  // namespace custom_graph_test
