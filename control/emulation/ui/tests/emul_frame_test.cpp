// The emulation's frame on the simulated mill, offscreen: the splitter
// sizes of its layouts, the keys' mouse tracking and relayout, the PC
// keyboard's routing, the close refused while a program runs, the CRT
// pane's messages and its colour scheme.

#include <QApplication>
#include <QMouseEvent>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/core/emul_frame_layout.h"
#include "control/emulation/core/emul_key_faces.h"
#include "control/emulation/core/emul_settings.h"
#include "control/emulation/core/tests/emul_fixture.h"
#include "control/emulation/ui/emul_frame.h"
#include "control/emulation/ui/emul_grid_adapter.h"
#include "control/emulation/ui/emul_knobs.h"
#include "control/emulation/ui/emul_view.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/panels/knobs/rotary_knob.h"
#include "control/panels/grid/vs_flex_grid.h"
#include "platform/profile/profile.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace {

using emul::CEmulButton;
using emul::CEmulFrame;

// SetUp homes the sample mill and stores a screen and mode, a test then builds its frame with
// Make, and the frame's callbacks leave their traces in refused and closed. The knob and wheel
// tests call Open themselves and build a bare panel, so frame stays null there.
class EmulFrame : public emul_test::EmulFixture {
protected:
    void SetUp() override {
        EmulFixture::SetUp();
        StartSampleMill();
        Home();
        // Written before a test calls Open, so the document can start from it. The keyboard test
        // relies on the resulting open key-in line, and the message test on MDI in the status
        // grid.
        WriteIni("[GENERAL]\nSCREEN=2\nMODE=2\n");
    }
    void TearDown() override {
        // The frame was built on the fixture's document and its callbacks read ctx, so it has to
        // go before the base class tears down. Left to the member's destructor, it would go after.
        frame.reset();
        EmulFixture::TearDown();
    }
    // The frame as the main frame makes it, the document's stored screen
    // shown in it.
    CEmulFrame& Make(int layout, QSize size) {
        Open();
        emul::EmulFrameWiring wiring;
        // The callbacks capture the fixture and no locals of Make, because they run long after
        // Make has returned.
        wiring.running = [this] { return ctx->HasRunFlags(RUN_RUNNING); };
        wiring.refuse = [this](const std::string& text) { refused.push_back(text); };
        wiring.closed = [this] { ++closed; };
        frame = std::make_unique<CEmulFrame>(*doc, layout, wiring);
        frame->resize(size);
        frame->show();
        // Lets the pending show and layout events run, so that the tests measure settled sizes.
        QApplication::processEvents();
        // Hands the document the screen and mode it already holds, now that the panes exist to
        // show them.
        doc->SetScreen(doc->m_nScreen, doc->m_nMode, true);
        return *frame;
    }
    // Size of the splitter's first section along its own direction. value(0) yields 0 for a
    // splitter without sections instead of reading past the list.
    static int First(QSplitter* splitter) { return splitter->sizes().value(0); }
    // Sends the event straight to the target, with no hit test, so a point outside the widget
    // still arrives there, as it does while a real mouse is grabbed. The buttons argument is the
    // state after the event: the left button for a press or a drag, none for a release.
    static void Mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    std::unique_ptr<CEmulFrame> frame;
    // Texts passed to the refuse callback, in order; comparing the whole list also shows that no
    // second message came.
    std::vector<std::string> refused;
    int closed = 0;
};

// The width goes from 1000 to 700 while the height stays, so the change from 516 to 370 shows that
// the outer splitter's first section follows the width.
TEST_F(EmulFrame, LayoutZeroSizesColumnScreenAndKeypad) {
    CEmulFrame& f = Make(0, QSize(1000, 700));
    EXPECT_EQ(First(f.OuterSplitter()), 516);
    EXPECT_EQ(First(f.FirstInnerSplitter()), 350);
    EXPECT_EQ(First(f.SecondInnerSplitter()), 308);
    // The screen pane fills the first section of the inner splitter, half of the frame's 700.
    EXPECT_EQ(f.ScreenView()->height(), 350);
    f.resize(700, 700);
    QApplication::processEvents();
    EXPECT_EQ(First(f.OuterSplitter()), 370);
}

// Width and height both shrink by 200, and the two measured sizes both lose 120, three fifths of
// that: 390 to 270 and 502 to 382.
TEST_F(EmulFrame, LayoutOneSizesUpperRowAndScreenPane) {
    CEmulFrame& f = Make(1, QSize(900, 600));
    EXPECT_EQ(First(f.OuterSplitter()), 390);
    EXPECT_EQ(f.ScreenView()->width(), 502);
    // The 3D pane starts zero wide beside the operator panel.
    EXPECT_EQ(f.GetView3D()->width(), 0);
    f.resize(700, 400);
    QApplication::processEvents();
    EXPECT_EQ(First(f.OuterSplitter()), 270);
    EXPECT_EQ(f.ScreenView()->width(), 382);
}

TEST_F(EmulFrame, OtherLayoutsSetNoSizes) {
    CEmulFrame& f = Make(2, QSize(1000, 700));
    // The product is 0 as soon as one side is, so the check holds whichever way the splitter
    // squeezes the pane.
    EXPECT_EQ(f.ScreenView()->width() * f.ScreenView()->height(), 0);
    EXPECT_EQ(f.KeypadView()->width() * f.KeypadView()->height(), 0);
    EXPECT_GT(f.PanelView()->width(), 900);
    EXPECT_GT(f.PanelView()->height(), 600);
}

// Two kinds of key are compared: 1101 reports a click with 0 on release, while 1228 reports 1 when
// it goes down and 0 when it comes up.
TEST_F(EmulFrame, KeysReportClicksAndPressesAsTheMouseMoves) {
    CEmulFrame& f = Make(0, QSize(1000, 700));
    std::vector<std::pair<int, int>> reports;
    // Both keys write to one list, so the order of the reports is checked as well as their values.
    auto record = [&](int key, int pressed) { reports.emplace_back(key, pressed); };
    CEmulButton* reset = f.KeypadView()->Key(1101);
    CEmulButton* plusX = f.PanelView()->Key(1228);
    ASSERT_TRUE(reset && plusX);
    reset->SetDispatch(record);
    plusX->SetDispatch(record);
    const QPoint inside(3, 3), outside(-20, -20);

    // Released outside: nothing; released inside: one click.
    Mouse(reset, QEvent::MouseButtonPress, inside, Qt::LeftButton);
    Mouse(reset, QEvent::MouseMove, outside, Qt::LeftButton);
    Mouse(reset, QEvent::MouseButtonRelease, outside, Qt::NoButton);
    EXPECT_TRUE(reports.empty());
    Mouse(reset, QEvent::MouseButtonPress, inside, Qt::LeftButton);
    Mouse(reset, QEvent::MouseButtonRelease, inside, Qt::NoButton);
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{1101, 0}}));

    // +X held, dragged off and back on, released.
    reports.clear();
    Mouse(plusX, QEvent::MouseButtonPress, inside, Qt::LeftButton);
    Mouse(plusX, QEvent::MouseMove, outside, Qt::LeftButton);
    Mouse(plusX, QEvent::MouseMove, inside, Qt::LeftButton);
    Mouse(plusX, QEvent::MouseButtonRelease, inside, Qt::NoButton);
    // Press gives 1, dragging off gives 0, coming back with the button held gives 1 again, and the
    // release gives 0. Dragging off thus ends the press, and the axis key does not stay down
    // unseen.
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{1228, 1}, {1228, 0}, {1228, 1}, {1228, 0}}));
}

TEST_F(EmulFrame, SoftKeysSpreadOverAWiderPane) {
    CEmulFrame& f = Make(0, QSize(1000, 700));
    CEmulButton* first = f.ScreenView()->Key(1001);
    CEmulButton* last = f.ScreenView()->Key(1007);
    // The qualified name takes the base class's rectangle, bypassing an override in the pane's own
    // class.
    const QRect dialog = f.ScreenView()->CEmulView::InitialRect();
    // Back to the dialog's size, then 700 wider and 30 higher.
    f.ScreenView()->resize(dialog.size());
    // Positions are taken after the resize to the dialog's size, because the frame's layout had
    // already given the pane another one.
    const QPoint first0 = first->pos(), last0 = last->pos();
    f.ScreenView()->resize(dialog.width() + 700, dialog.height() + 30);
    // Of the 700 extra pixels the first key takes 2 percent, 14, and the last takes the full 700.
    // Both move down by the whole 30.
    EXPECT_EQ(first->pos() - first0, QPoint(14, 30));
    EXPECT_EQ(last->pos() - last0, QPoint(700, 30));
}

// 1217 and 1237 are the keys that the hand wheel test maps to one jog button, 1070. Key 1228 is
// the counter-check that an existing axis keeps its text.
TEST_F(EmulFrame, TheFourthAxisKeysAreBlankWithThreeAxes) {
    CEmulFrame& f = Make(0, QSize(1000, 700));
    EXPECT_EQ(f.PanelView()->Key(1217)->FacePicture(), emul::kBlankFace);
    EXPECT_EQ(f.PanelView()->Key(1237)->text(), "");
    EXPECT_EQ(f.PanelView()->Key(1228)->text(), "+X");
}

// RouteKey's result says whether the key is used up: true even for a character without effect,
// false when the caller should go on with it.
TEST_F(EmulFrame, KeyboardGoesToTheDocumentOnce) {
    CEmulFrame& f = Make(0, QSize(1000, 700));  // OFFSET screen: the key-in line is open
    // With a closed key-in line the text checks below would prove nothing, so the test stops here.
    ASSERT_TRUE(doc->Screen()->IsKeyInOpen());
    EXPECT_TRUE(f.RouteKey(Qt::Key_G, Qt::NoModifier, "g"));
    EXPECT_EQ(doc->m_strKeyIn, "G");
    // A character the emulation does not map is swallowed all the same.
    EXPECT_TRUE(f.RouteKey(Qt::Key_AsciiTilde, Qt::NoModifier, "~"));
    EXPECT_EQ(doc->m_strKeyIn, "G");
    // Backspace is special key 8 + 255: CAN.
    EXPECT_TRUE(f.RouteKey(Qt::Key_Backspace, Qt::NoModifier, ""));
    EXPECT_EQ(doc->m_strKeyIn, "");
    // A key typed into the frame reaches the document once.
    QTest::keyClick(&f, Qt::Key_X);
    EXPECT_EQ(doc->m_strKeyIn, "X");
    QTest::keyClick(&f, Qt::Key_Backspace);
    EXPECT_EQ(doc->m_strKeyIn, "");
    // Ctrl+Space stays the application's stop key.
    EXPECT_FALSE(f.RouteKey(Qt::Key_Space, Qt::ControlModifier, " "));
    // 46 is the Windows virtual-key code of Delete; 0 is the answer for a key without a mapping.
    EXPECT_EQ(emul::emulation_virtual_key(Qt::Key_Delete), 46);
    EXPECT_EQ(emul::emulation_virtual_key(Qt::Key_F5), 0);
}

TEST_F(EmulFrame, CloseIsRefusedWhileARunIsActiveAndTheFrameStaysOpen) {
    CEmulFrame& f = Make(0, QSize(1000, 700));
    ctl_set_run_flags(ctx, RUN_RUNNING, 1);
    // The request asks the running callback, reports through refuse and returns false, leaving the
    // closed callback uncalled.
    EXPECT_FALSE(f.RequestClose());
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ(refused, std::vector<std::string>{"You must stop running or verifying the program first."});
    EXPECT_EQ(closed, 0);
    ctl_set_run_flags(ctx, RUN_RUNNING, 0);
    // The close command succeeds once the flag is cleared, and the closed callback runs exactly
    // once.
    EXPECT_TRUE(f.OnCommand(CEmulFrame::kCommandClose));
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(closed, 1);
}

TEST_F(EmulFrame, ScreenPaneMessagesReachTheDocument) {
    CEmulFrame& f = Make(0, QSize(1000, 700));
    QWidget* pane = f.ScreenView();
    // A zero text pointer must be tolerated and leaves the text empty.
    ui::send_window_message(pane, ui::UWM_POSITIONS_TEXT, 0, 0);
    EXPECT_EQ(doc->m_positionTexts[0], "");
    // The zeroed buffer ends the text, since the copy below takes the six characters without a
    // terminator.
    char block[256] = {};
    std::memcpy(block, "1.2345", 6);
    ui::send_window_message(pane, ui::UWM_POSITIONS_TEXT, 0, reinterpret_cast<ui::LParam>(block));
    EXPECT_EQ(doc->m_positionTexts[0], "1.2345");
    const char* text = "  Tool change  ";
    ui::send_window_message(pane, ui::UWM_EMUL_STATUS_TEXT, 0, reinterpret_cast<ui::LParam>(text));
    // The null text must not displace the trimmed message at the front of the list.
    ui::send_window_message(pane, ui::UWM_EMUL_STATUS_TEXT, 0, 0);
    ASSERT_FALSE(doc->m_operatorMessages.empty());
    EXPECT_EQ(doc->m_operatorMessages.front(), "Tool change");

    // The idle refresh updates the screen; without a screen object nothing.
    EXPECT_EQ(f.ScreenView()->GridControl(emul::CTRL_STATUS)->GetTextMatrix(0, 0), "MDI");
    // Cleared so that the list holds just what the refresh causes: a single update.
    screenLog.clear();
    ui::send_window_message(pane, ui::UWM_IDLE_REFRESH, 0, 6);
    EXPECT_EQ(screenLog, std::vector<std::string>{"update"});
    // Both messages must now get by without a screen object and leave the log empty.
    doc->m_pScreen.reset();
    screenLog.clear();
    ui::send_window_message(pane, ui::UWM_IDLE_REFRESH, 0, 6);
    ui::send_window_message(pane, ui::UWM_RUN_FINISHED, 0, 0);
    EXPECT_TRUE(screenLog.empty());
}

TEST_F(EmulFrame, NewStyleTurnsTheGridsLightAndIsKeptInTheSettings) {
    CEmulFrame& f = Make(0, QSize(1000, 700));
    auto* title = f.ScreenView()->GridControl(emul::CTRL_TITLE);
    EXPECT_EQ(title->GetBackColor(), emul::make_colour(0, 0, 0));
    f.ScreenView()->ApplyColorScheme(1);
    EXPECT_EQ(title->GetBackColor(), emul::make_colour(227, 240, 246));
    EXPECT_EQ(f.ScreenView()->ScreenColour(1), emul::make_colour(0, 0, 0));
    frame.reset();
    // With the frame gone and the cached profile dropped, the 1 has to come from the ini file
    // itself.
    platform::profile_cache_clear();
    EXPECT_EQ(emul::load_colour_scheme(paths.iniFile), 1);
}

// Adapter sizes are in twips, 15 to a pixel: a width of 600 becomes 40 pixels and a height of 300
// becomes 20.
TEST(EmulGrid, CountsInTwipsMergesEqualCellsAndKeepsIds) {
    CVSFlexGrid control;
    control.resize(300, 40);
    emul::EmulGridAdapter grid(control);
    grid.SetRows(1);
    grid.SetCols(4);
    EXPECT_EQ(grid.ClientWidth(), control.GetClientWidth() * 15);
    grid.SetColWidth(0, 600);
    EXPECT_EQ(control.columnWidth(0), 40);
    grid.SetRowHeight(0, 300);
    EXPECT_EQ(control.rowHeight(0), 20);

    grid.SetMergeRow(0, true);
    grid.SetMergeCells(true);
    // Three neighbouring cells with equal text in a merging row show as one cell spanning three
    // columns; switching merging off brings the span back to 1.
    for (int col = 1; col <= 3; ++col) grid.SetText(0, col, "INVALID INPUT !");
    EXPECT_EQ(control.columnSpan(0, 1), 3);
    grid.SetMergeCells(false);
    EXPECT_EQ(control.columnSpan(0, 1), 1);

    grid.SetCellId(0, 2, 7);
    EXPECT_EQ(grid.CellId(0, 2), 7);
    // A cell that was given no id reads as 0.
    EXPECT_EQ(grid.CellId(0, 3), 0);
    grid.SetCellFore(0, 2, emul::make_colour(1, 2, 3));
    EXPECT_EQ(grid.CellFore(0, 2), emul::make_colour(1, 2, 3));
    // Selecting from code marks the cell even though the control's own selection mode is off.
    grid.Select(0, 2, 0, 2);
    EXPECT_TRUE(grid.IsSelected(0, 2));
    EXPECT_FALSE(grid.IsSelected(0, 1));
    // The mouse selects nothing.
    EXPECT_EQ(control.selectionMode(), QAbstractItemView::NoSelection);
}

TEST_F(EmulFrame, FeedKnobStartsAtTheOverrideAndSetsItOnlyAfterItsFirstRelayout) {
    Open();
    ctl_set_feed_override(ctx, 0.8);
    emul::CEmulViewMachCtl panel(*doc);  // never shown: no relayout yet
    emul::CEmulRotary* knob = panel.FeedKnob();
    EXPECT_EQ(knob->Value(), 80);
    // Before the first relayout a new value moves the knob alone, so building the panel cannot
    // disturb the override of 0.8.
    knob->SetValue(150);
    EXPECT_DOUBLE_EQ(ctx->feedOverride.load(), 0.8);
    // Sent by hand to the inner knob, because a panel that is not shown gets no relayout. From
    // here on values reach the override as percent: 120 becomes 1.2.
    ui::send_window_message(knob->Knob(), emul::UWM_EMUL_RELAYOUT, 0, 0);
    knob->SetValue(120);
    EXPECT_DOUBLE_EQ(ctx->feedOverride.load(), 1.2);
    // SetValue returns the value it settled on, here 250 cut to the upper limit of 200.
    EXPECT_EQ(knob->SetValue(250), 200);
}

TEST_F(EmulFrame, HandWheelJogsInMpgAndMovesTheCursorOtherwise) {
    Open();
    emul::CEmulViewMachCtl panel(*doc);
    emul::CEmulMpg* wheel = panel.HandWheel();
    EXPECT_EQ(wheel->Value(), 18);
    ui::send_window_message(wheel->Knob(), emul::UWM_EMUL_RELAYOUT, 0, 0);
    // The step is recorded before the value changes, because the change handler takes the
    // direction from lastStep. The handler then resets it to 0, so one step gives one jog.
    auto turn = [&](int step) {
        wheel->Knob()->Data().lastStep = step;
        wheel->AddToValue(step);
    };
    doc->m_nMode = emul::MODE_MPG;
    doc->m_nLastAxisKey = 1218;  // +Z
    host.events.clear();
    turn(+1);
    turn(-1);
    // With 1218 as the last axis key, a step of +1 jogs button 1073 and a step of -1 jogs 1074.
    EXPECT_EQ(host.events, (std::vector<std::string>{"jog 1073 1", "jog 1074 1"}));
    EXPECT_EQ(wheel->Knob()->Data().lastStep, 0);
    // A value change without a recorded step does nothing.
    host.events.clear();
    wheel->SetValue(3);
    EXPECT_TRUE(host.events.empty());

    // Pressing the wheel in MPG mode marks the wheel active for the jog panel.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(wheel->Knob(), &press);
    EXPECT_TRUE(host.wheelActive);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(wheel->Knob(), &release);
    EXPECT_FALSE(host.wheelActive);

    const std::pair<int, int> maps[] = {{1217, 1070}, {1237, 1070}, {1219, 1080}, {1235, 1080},
                                        {1226, 1075}, {1228, 1075}, {1201, 0}};
    // Both keys of an axis give the same button, as 1226 and 1228 give 1075: the key picks the
    // axis and the step's sign picks the direction. That is why 1228 with -1 gives 1078 below. Key
    // 1201 has no axis and gives 0.
    for (auto [key, button] : maps) EXPECT_EQ(emul::CEmulMpg::MapJogKey(key, +1), button) << key;
    EXPECT_EQ(emul::CEmulMpg::MapJogKey(1228, -1), 1078);
    EXPECT_EQ(emul::CEmulMpg::MapJogKey(1235, -1), 1082);
}

}  // namespace

namespace {

// The main frame asks for the 3D pane's bar whenever the focus moves, and
// the panes' deletion moves it: while they go, the frame and the pane must
// already answer that they have none.
TEST_F(EmulFrame, PanesReadAsGoneWhileTheyAreDeleted) {
    CEmulFrame& f = Make(0, QSize(1000, 700));
    emul::CEmulView3D* pane = f.GetView3D();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->ToolBar(), nullptr);
    // Counts the signals, since stillThere would also stay false if neither handler had run.
    int asked = 0;
    bool stillThere = false;
    // The handlers go through f, because unique_ptr's reset empties frame before it deletes the
    // object.
    QObject::connect(pane->ToolBar(), &QObject::destroyed, [&] {
        ++asked;
        stillThere = stillThere || f.GetView3D() != nullptr;
    });
    QObject::connect(pane, &QObject::destroyed, [&] {
        ++asked;
        stillThere = stillThere || f.GetView3D() != nullptr || f.ScreenView() != nullptr;
    });
    frame.reset();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(stillThere);
}

}  // namespace

namespace {

// The 3D pane's bar drives the 3D window beside it: without one the pane
// shows only its placeholder, centred on the whole pane.
TEST(Emul3DPane, ShowsItsBarOnlyBesideA3DWindow) {
    const QColor back(111, 130, 149), picture(60, 70, 82);
    for (bool withWindow : {true, false}) {
        SCOPED_TRACE(withWindow ? "with a 3D window" : "without");
        QWidget window3d;  // outlives the pane, which hides it as it goes
        QWidget top;
        // Owned by top through Qt's parent link, so it needs no delete here.
        auto* pane = new emul::CEmulView3D(withWindow ? &window3d : nullptr, &top);
        top.resize(400, 300);
        pane->setGeometry(top.rect());
        // isVisible is true only when the parents are shown too, so top has to be shown before the
        // bar is checked.
        top.show();
        QApplication::processEvents();
        EXPECT_EQ(pane->ToolBar()->isVisible(), withWindow);
        if (withWindow) continue;
        const QImage shown = pane->grab().toImage();
        EXPECT_EQ(shown.pixelColor(5, 150), back);  // where a bar would be
        EXPECT_EQ(shown.pixelColor(87, 150), back);
        // The probes mirror each other about the middle of the 400 columns: 93 + 306 and 87 + 312
        // both make 399. A placeholder shifted aside by space kept for a bar would fail one of
        // them.
        EXPECT_EQ(shown.pixelColor(93, 150), picture);
        EXPECT_EQ(shown.pixelColor(306, 150), picture);
        EXPECT_EQ(shown.pixelColor(312, 150), back);
    }
}

}  // namespace
