// The emulation's tool bars and grid pictures on the simulated mill,
// offscreen: the 3D pane's bar over a recording 3D control (click modes,
// send tool, workpiece, camera), the verify tool bar over a recording
// verify view and a real verify session, and cell pictures where their
// alignment puts them.

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <algorithm>

#include <gtest/gtest.h>

#include "control/emulation/core/emul_grid.h"
#include "control/emulation/core/tests/emul_3d_fakes.h"
#include "control/emulation/core/tests/emul_fixture.h"
#include "control/emulation/ui/emul_3d_toolbar.h"
#include "control/emulation/ui/emul_frame.h"
#include "control/emulation/ui/emul_grid_adapter.h"
#include "control/emulation/ui/emul_verify_toolbar.h"
#include "control/emulation/ui/emul_view.h"
#include "control/emulation/core/emul_lathe_build.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/panels/buttons/list_and_links.h"
#include "control/panels/grid/vs_flex_grid.h"
#include "control/verify/verify_session.h"

namespace {

using emul::CDlgEmul3DToolBar;
using emul::CDlgEmulVerifyToolBar;
using Bar = emul::EmulVerifyToolBar;

// Runs a frame on a homed sample mill and records what its 3D bar asks for. The recorder and the
// camera keeper are declared before the frame, because the camera is built from the recorder and
// the frame's hooks reach both.
class EmulBars : public emul_test::EmulFixture {
protected:
    void SetUp() override {
        EmulFixture::SetUp();
        StartSampleMill();
        Home();
    }
    void TearDown() override {
        // The frame refers to the fixture's document and to the recorders, so it goes before the
        // base class clears up.
        frame.reset();
        EmulFixture::TearDown();
    }
    // The frame with its 3D pane's bar wired to the recording control.
    CDlgEmul3DToolBar& MakeFrame() {
        Open();
        emul::EmulFrameWiring wiring;
        wiring.toolBar3d.control = [this]() -> emul::Emul3DControl* { return &control; };
        wiring.toolBar3d.modelReady = [] { return true; };
        wiring.toolBar3d.resetWorkpiece = [this] { control.calls.push_back("reset workpiece"); };
        // This hook and the next share one flag, so the bar can read back the effect of a click on
        // the workpiece button when it chooses its picture.
        wiring.toolBar3d.workpieceShown = [this] { return workpieceShown; };
        wiring.toolBar3d.setWorkpieceVisible = [this](bool shown) { workpieceShown = shown; };
        wiring.toolBar3d.saveCamera = [this] { camera.SaveCameraPos(1236); };
        wiring.toolBar3d.restoreCamera = [this] { camera.RestoreCameraPos(1236); };
        wiring.toolBar3d.sendToolToOrigin = [this] { control.calls.push_back("tool to origin"); };
        frame = std::make_unique<emul::CEmulFrame>(*doc, 0, wiring);
        frame->resize(1000, 700);
        frame->show();
        // Lets the show and resize events run, so the bar has its final size before a test
        // measures it or clicks in it.
        QApplication::processEvents();
        return *frame->GetView3D()->ToolBar();
    }
    static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    emul_test::Recording3D control;
    emul::EmulCameraKeeper camera{control};
    bool workpieceShown = true;
    std::unique_ptr<emul::CEmulFrame> frame;
};

TEST_F(EmulBars, RedirectCameraTwiceLeavesNoModeAndEscapeCancels) {
    CDlgEmul3DToolBar& bar = MakeFrame();
    EXPECT_EQ(bar.width(), CDlgEmul3DToolBar::kWidth);
    EXPECT_EQ(bar.Button(CDlgEmul3DToolBar::IDC_REDIRECT)->toolTip(), "Redirect Camera");
    auto* redirect = bar.Button(CDlgEmul3DToolBar::IDC_REDIRECT);
    Click(redirect);
    EXPECT_TRUE(redirect->isChecked());
    EXPECT_TRUE(bar.ModePressed(4));
    Click(redirect);
    EXPECT_FALSE(redirect->isChecked());
    EXPECT_FALSE(bar.ModePressed(4));
    EXPECT_EQ(control.click, 0);
    // The first click leaves 39 and 5:4, the second 39 and 6. The 4 after the colon is the mode,
    // and 6 is what a cancel ends with, as the Escape below shows again.
    EXPECT_EQ(control.calls, (std::vector<std::string>{"39", "5:4", "39", "6"}));

    // Another mode releases the first; Escape in the bar cancels and is taken.
    Click(redirect);
    Click(bar.Button(CDlgEmul3DToolBar::IDC_DRAG));
    EXPECT_FALSE(redirect->isChecked());
    EXPECT_TRUE(bar.Button(CDlgEmul3DToolBar::IDC_DRAG)->isChecked());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&bar, &escape);
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_EQ(control.calls.back(), "6");
    EXPECT_FALSE(bar.Button(CDlgEmul3DToolBar::IDC_DRAG)->isChecked());
}

// The bar's buttons take no focus, so Escape typed after choosing a mode
// reaches the emulation's window: it cancels the mode there, and only
// without one is it the emulated control's RESET.
TEST_F(EmulBars, EscapeInTheWindowCancelsAPressedClickModeBeforeItResets) {
    CDlgEmul3DToolBar& bar = MakeFrame();
    frame->activateWindow();
    frame->setFocus();
    QApplication::processEvents();
    // Looks up the focus widget afresh for each key, and falls back to the frame when no widget
    // has the focus.
    auto typeEscape = [this] {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : frame.get(), Qt::Key_Escape);
        QApplication::processEvents();
    };
    Click(bar.Button(CDlgEmul3DToolBar::IDC_REDIRECT));
    ASSERT_TRUE(bar.ModePressed(4));
    // Emptied after the mode is set, so that only resets caused by the Escape keys are counted.
    screenLog.clear();
    typeEscape();
    EXPECT_EQ(control.calls.back(), "6");
    EXPECT_FALSE(bar.ModePressed(4));
    EXPECT_FALSE(bar.Button(CDlgEmul3DToolBar::IDC_REDIRECT)->isChecked());
    EXPECT_EQ(std::count(screenLog.begin(), screenLog.end(), "reset"), 0) << "the mode's Escape reset the control";

    control.calls.clear();
    typeEscape();
    EXPECT_TRUE(control.calls.empty());
    EXPECT_EQ(std::count(screenLog.begin(), screenLog.end(), "reset"), 1);
}

// Tries each obstacle by itself: the mill starts idle with the spindle off, then output 0 is set,
// and it is cleared again before the running flag is raised. Otherwise the second refusal could
// not be told from the first.
TEST_F(EmulBars, SendingTheToolNeedsAnIdleSimulatedMillWithTheSpindleOff) {
    CDlgEmul3DToolBar& bar = MakeFrame();
    ASSERT_EQ(ctx->kind, KIND_SIMULATION);
    auto* corner = bar.Button(CDlgEmul3DToolBar::IDC_CORNER);
    EXPECT_TRUE(corner->isEnabled());
    Click(corner);
    EXPECT_EQ(control.click, 12);

    ctx->outputs.Set(0, true);  // the spindle runs
    control.calls.clear();
    // A refused mode still refreshes the buttons: no UpdateButtons() call stands between this line
    // and the check that IDC_POINT is disabled.
    bar.ToggleClickMode(11);
    EXPECT_TRUE(control.calls.empty()) << "no call reaches the control";
    EXPECT_FALSE(bar.Button(CDlgEmul3DToolBar::IDC_POINT)->isEnabled());
    ctx->outputs.Set(0, false);

    ctl_set_run_flags(ctx, RUN_RUNNING, 1);
    bar.UpdateButtons();
    EXPECT_FALSE(corner->isEnabled());
    EXPECT_FALSE(bar.Button(CDlgEmul3DToolBar::IDC_RESET)->isEnabled());
    EXPECT_TRUE(bar.Button(CDlgEmul3DToolBar::IDC_REDIRECT)->isEnabled());
    ctl_set_run_flags(ctx, RUN_RUNNING, 0);
}

TEST_F(EmulBars, WorkpieceButtonShowsTheOtherStateAndCameraGoesToTheSecondWindow) {
    CDlgEmul3DToolBar& bar = MakeFrame();
    auto* workpiece = bar.Button(CDlgEmul3DToolBar::IDC_WORKPIECE);
    // Picture and tip name what the next click does, not the current state: 875 with "Hide
    // Workpiece" while it is shown, 874 with "Show Workpiece" once it is hidden.
    EXPECT_EQ(bar.Icon(CDlgEmul3DToolBar::IDC_WORKPIECE), 875);
    EXPECT_EQ(workpiece->toolTip(), "Hide Workpiece");
    Click(workpiece);
    EXPECT_FALSE(workpieceShown);
    EXPECT_EQ(bar.Icon(CDlgEmul3DToolBar::IDC_WORKPIECE), 874);
    EXPECT_EQ(workpiece->toolTip(), "Show Workpiece");
    Click(workpiece);
    EXPECT_TRUE(workpieceShown);

    Click(bar.Button(CDlgEmul3DToolBar::IDC_RESET));
    EXPECT_EQ(control.calls.back(), "reset workpiece");
    // Restoring comes before this test has saved anything, so the angle checked below does not
    // stem from a SaveCamera() call made here.
    ASSERT_TRUE(bar.RestoreCamera());
    EXPECT_EQ(control.sent.window, 1236u);
    EXPECT_FLOAT_EQ(control.sent.yAngle, -344.0f);
    ASSERT_TRUE(bar.SaveCamera());
    EXPECT_EQ(control.calls.back(), "50");
}

// The lathe's bar: its own pictures, and both tool buttons only with an
// active turret; its corner button is the model's move, not a click mode.
TEST_F(EmulBars, TheLathesBarSendsItsToolOnlyWithAnActiveTurret) {
    emul::LatheEmulation lathe;
    lathe.on = true;
    // This setting lies outside the fixture, so it is made before the bar is built and undone on
    // the test's last line. The checks in between are EXPECTs, which carry on after a failure, so
    // a failed check does not keep that line from running.
    emul::set_lathe_emulation(lathe);
    CDlgEmul3DToolBar& bar = MakeFrame();
    const struct {
        int id, icon;
        const char* tip;
    } buttons[] = {{CDlgEmul3DToolBar::IDC_REDIRECT, 865, "Redirect Camera"},
                   {CDlgEmul3DToolBar::IDC_FOLLOW, 866, "Follow Me Camera"},
                   {CDlgEmul3DToolBar::IDC_DRAG, 867, "Drag Image"},
                   {CDlgEmul3DToolBar::IDC_WORKPIECE, 877, "Hide Workpiece"},
                   {CDlgEmul3DToolBar::IDC_CORNER, 869, "Send Tool to Origin"},
                   {CDlgEmul3DToolBar::IDC_POINT, 871, "Send Tool to Point"},
                   {CDlgEmul3DToolBar::IDC_RESET, 873, "Reset Workpiece"}};
    for (const auto& b : buttons) {
        EXPECT_EQ(bar.Icon(b.id), b.icon) << b.id;
        EXPECT_EQ(bar.Button(b.id)->toolTip(), b.tip) << b.id;
        // The number alone could match while no picture is found for it, hence the check of the
        // icon itself.
        EXPECT_FALSE(bar.Button(b.id)->icon().isNull()) << b.tip << " is a blank button";
    }
    Click(bar.Button(CDlgEmul3DToolBar::IDC_WORKPIECE));
    EXPECT_EQ(bar.Icon(CDlgEmul3DToolBar::IDC_WORKPIECE), 876);
    EXPECT_FALSE(bar.Button(CDlgEmul3DToolBar::IDC_WORKPIECE)->icon().isNull());

    auto* origin = bar.Button(CDlgEmul3DToolBar::IDC_CORNER);
    auto* point = bar.Button(CDlgEmul3DToolBar::IDC_POINT);
    EXPECT_FALSE(origin->isEnabled()) << "no turret";
    EXPECT_FALSE(point->isEnabled());
    // Calling the mode directly goes round the disabled button, on which a click would do nothing,
    // so the bar itself has to refuse.
    bar.ToggleClickMode(11);
    EXPECT_EQ(control.click, 0);

    CATC turret;
    turret.active = true;
    // The context now points at a local object; the pointer is cleared before the test ends, or it
    // would be left dangling for the fixture's TearDown().
    ctx->toolChanger = &turret;
    bar.UpdateButtons();
    EXPECT_TRUE(origin->isEnabled());
    // On the lathe this button calls the sendToolToOrigin hook; on the mill the same button sets
    // click mode 12.
    Click(origin);
    EXPECT_EQ(control.calls.back(), "tool to origin");
    EXPECT_EQ(control.click, 0) << "no click mode for the origin";
    Click(point);
    EXPECT_EQ(control.click, 11);
    ctx->toolChanger = nullptr;
    emul::set_lathe_emulation({});
}

TEST_F(EmulBars, WithoutA3DControlTheBarIsDisabled) {
    Open();
    // Empty wiring leaves the bar without a 3D control. It is built here directly, without a frame
    // around it.
    CDlgEmul3DToolBar bar(ctx, {});
    for (int id : {1286, 1287, 1288, 1289, 1290, 1291, 1292}) EXPECT_FALSE(bar.Button(id)->isEnabled()) << id;
    bar.ToggleClickMode(4);  // does nothing, and nothing shows pressed
    EXPECT_FALSE(bar.ModePressed(4));
    EXPECT_FALSE(bar.SaveCamera());
}

TEST_F(EmulBars, VerifyBarLimitsSpeedAndZoomAndDrivesTheView) {
    emul_test::RecordingVerify view;
    // One below the top level of 12, so a single click reaches the limit.
    view.level = 11;
    CDlgEmulVerifyToolBar bar(view, view.Settings(), ctx);
    EXPECT_EQ(bar.Button(Bar::FASTER)->toolTip(), "Verify Faster");
    EXPECT_TRUE(bar.Button(Bar::CENTRE_LINE)->isChecked());
    Click(bar.Button(Bar::FASTER));
    EXPECT_EQ(view.level, 12);
    EXPECT_FALSE(bar.Button(Bar::FASTER)->isEnabled());
    EXPECT_EQ(bar.Picture(Bar::FASTER), 698);

    Click(bar.Button(Bar::ZOOM_IN));
    Click(bar.Button(Bar::ZOOM_OUT));
    // The two factors are reciprocal, so zooming in once and out once ends at the starting scale.
    EXPECT_EQ(view.zooms, (std::vector<double>{1.1, 1 / 1.1}));
    Click(bar.Button(Bar::ROTATE_CCW));
    Click(bar.Button(Bar::TILT_UP));
    EXPECT_EQ(view.calls, (std::vector<std::string>{"angles 0 -5", "angles -5 0"}));

    // Solid: the zoom buttons dim; a real run keeps the speed.
    Click(bar.Button(Bar::SOLID));
    EXPECT_TRUE(bar.Button(Bar::SOLID)->isChecked());
    EXPECT_FALSE(bar.Button(Bar::CENTRE_LINE)->isChecked());
    EXPECT_FALSE(bar.Button(Bar::ZOOM_IN)->isEnabled());
    EXPECT_EQ(bar.Picture(Bar::ZOOM_OUT), 695);
    ctl_set_run_flags(ctx, RUN_RUNNING, 1);
    // Press() bypasses the mouse and the widget, so the refusal has to come from the tool bar's
    // own logic and not from a disabled button.
    bar.Press(Bar::SLOWER);
    bar.Press(Bar::SETTINGS);
    EXPECT_EQ(view.level, 12);
    // Joins RUN_RUNNING, which is still set: with both flags on, the same press takes the level
    // from 12 to 11.
    ctl_set_run_flags(ctx, RUN_VERIFY, 1);
    bar.Press(Bar::SLOWER);
    EXPECT_EQ(view.level, 11) << "a verification may change its speed";
    ctl_set_run_flags(ctx, RUN_RUNNING | RUN_VERIFY, 0);
    // The last recorded call is still the one from the click on SOLID, so SETTINGS did not reach
    // the view during the run.
    EXPECT_EQ(view.calls.back(), "player 1");
}

TEST_F(EmulBars, VerifyBarStartsFromTheSessionsSettings) {
    verify::VerifySession::Options options;
    // Without the player thread nothing plays in the background, so the checks see only what the
    // test does.
    options.playerThread = false;
    verify::VerifySession session(options);
    session.SetSpeedIndex(0);
    emul_test::RecordingVerify view;
    // The settings come from the session while the view is a mere recorder, so a speed change
    // shows up in the session and view.level plays no part.
    CDlgEmulVerifyToolBar bar(view, emul::verify_settings_for(session), ctx);
    EXPECT_EQ(bar.State().PlayerType(), session.Settings().playerType);
    EXPECT_FALSE(bar.Button(Bar::SLOWER)->isEnabled());
    EXPECT_EQ(bar.Picture(Bar::SLOWER), 697);
    bar.Press(Bar::FASTER);
    EXPECT_EQ(session.SpeedIndex(), 1);
    EXPECT_TRUE(bar.Button(Bar::SLOWER)->isEnabled());
}

// The session's player and speed change outside the bar too (the verify
// settings, the main window's commands): each button works from them.
TEST_F(EmulBars, VerifyBarFollowsTheSessionsPlayerAndSpeed) {
    verify::VerifySession::Options options;
    options.playerThread = false;
    verify::VerifySession session(options);
    session.SetPlayerType(2);
    emul_test::RecordingVerify view;
    CDlgEmulVerifyToolBar bar(view, emul::verify_settings_for(session), ctx);
    ASSERT_TRUE(bar.Button(Bar::CENTRE_LINE)->isChecked());
    session.SetPlayerType(1);
    session.SetSpeedIndex(12);
    // The two changes above were made behind the bar's back, and it catches up when pressed.
    // REDRAW serves for that because it changes neither player nor speed.
    bar.Press(Bar::REDRAW);
    EXPECT_TRUE(bar.Button(Bar::SOLID)->isChecked());
    EXPECT_FALSE(bar.Button(Bar::CENTRE_LINE)->isChecked());
    EXPECT_FALSE(bar.Button(Bar::ZOOM_IN)->isEnabled()) << "zoom offered in solid mode";
    EXPECT_FALSE(bar.Button(Bar::FASTER)->isEnabled()) << "faster offered at the top level";
    EXPECT_EQ(bar.Picture(Bar::FASTER), 698);
    bar.Press(Bar::SLOWER);
    EXPECT_EQ(session.SpeedIndex(), 11) << "slower counted from a stale level";
}

// Cell pictures: stored per cell, removed with 0, and drawn where their
// alignment puts them.
TEST(EmulGridPictures, PicturesSitWhereTheirAlignmentPutsThem) {
    CVSFlexGrid control;
    emul::EmulGridAdapter grid(control);
    grid.SetRows(2);
    grid.SetCols(1);
    // Sizes are given at 15 units a pixel, so the column is 200 pixels wide and each row 40 high;
    // the 240 by 120 control has room for both rows.
    grid.SetColWidth(0, 200 * 15);
    grid.SetRowHeight(0, 40 * 15);
    grid.SetRowHeight(1, 40 * 15);
    control.resize(240, 120);
    control.show();
    QApplication::processEvents();
    EXPECT_EQ(grid.CellPicture(1, 0), 0);
    EXPECT_EQ(grid.CellPictureAlignment(1, 0), emul::PICTURE_CENTRE);

    const QSize size(20, 20);
    const QRect cell = control.visualRect(control.model()->index(1, 0)).adjusted(1, 1, -1, -1);
    // QRect's right() and bottom() are inclusive, hence the + 1: a cell with top 0 and height 38
    // has bottom 37, and a 20-pixel picture on its lower edge starts at 37 + 1 - 20 = 18.
    struct Case {
        int alignment;
        QPoint topLeft;
    } cases[] = {
        {emul::PICTURE_LEFT, {cell.left(), cell.top() + (cell.height() - 20) / 2}},
        {emul::PICTURE_CENTRE, {cell.left() + (cell.width() - 20) / 2, cell.top() + (cell.height() - 20) / 2}},
        {emul::PICTURE_CENTRE_BOTTOM, {cell.left() + (cell.width() - 20) / 2, cell.bottom() + 1 - 20}},
        {emul::PICTURE_RIGHT, {cell.right() + 1 - 20, cell.top() + (cell.height() - 20) / 2}},
    };
    for (const Case& c : cases) {
        grid.SetCellPictureAlignment(1, 0, c.alignment);
        EXPECT_EQ(grid.PicturePlace(1, 0, size).topLeft(), c.topLeft) << c.alignment;
    }

    // An arrow on the left of row 1 changes pixels there, none on the
    // right; removing it gives the empty cell back.
    auto grab = [&] { return control.viewport()->grab().toImage(); };
    // Taken while the cell has no picture; the later images are compared with this one.
    const QImage empty = grab();
    grid.SetCellPicture(1, 0, 671);
    grid.SetCellPictureAlignment(1, 0, emul::PICTURE_LEFT);
    EXPECT_EQ(grid.CellPicture(1, 0), 671);
    auto changed = [&](const QImage& image, QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) n += image.pixel(x, y) != empty.pixel(x, y);
        return n;
    };
    // Squares as wide as the cell is high, one at each end of the 200-pixel column, so they do not
    // overlap.
    const QRect left(cell.left(), cell.top(), cell.height(), cell.height());
    const QRect right(cell.right() - cell.height(), cell.top(), cell.height(), cell.height());
    const QImage drawn = grab();
    EXPECT_GT(changed(drawn, left), 20);
    EXPECT_EQ(changed(drawn, right), 0);
    grid.SetCellPicture(1, 0, 0);
    EXPECT_EQ(grid.CellPicture(1, 0), 0);
    EXPECT_EQ(changed(grab(), left), 0);
}

}  // namespace
