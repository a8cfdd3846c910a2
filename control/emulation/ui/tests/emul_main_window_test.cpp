// The CUSTOM, GRAPH and SYSTEM screens in the started control program: the
// main window's bars laid over the CRT float there and go back to their
// docks, the main window itself never moves, the verify view takes the
// emulation's settings, and the screens reach the application's control
// object.

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QTest>

#include "control/emulation/core/emul_doc.h"
#include "control/emulation/core/emul_frame_ids.h"
#include "control/emulation/core/emul_screen_keys.h"
#include "control/emulation/ui/emul_qt_main_window.h"
#include "control/emulation/ui/emul_session.h"
#include "control/emulation/ui/emul_verify_toolbar.h"
#include "control/frame/main_frame.h"
#include "control/frame/tests/app_test_support.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/run/run_host.h"
#include "control/panels/machine_info/machine_info_view.h"
#include "control/panels/position/pos_all.h"
#include "control/verify/ui/verify_commands.h"
#include "control/verify/ui/verify_frame.h"
#include "platform/profile/profile_file.h"

namespace app_test {
namespace {

class EmulMainWindowParts : public AppInstallation {
protected:
    static void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    emul::CEmulDoc& Open() {
        app = &StartedApp({"-OFFLINE", "-X:Fanuc"});
        // The start-up's deferred work (the window layout) runs first.
        QTest::qWait(300);
        Settle();
        EXPECT_NE(app->MainFrame()->Emulation(), nullptr);
        return app->MainFrame()->Emulation()->Document();
    }
    void Key(int key) {
        app->MainFrame()->Emulation()->Document().OnPanelKey(key, 0);
        Settle();
    }
    CWVDR32App* app = nullptr;
};

TEST_F(EmulMainWindowParts, CustomFloatsTheDockedBarsOverTheCrtAndDocksThemAgain) {
    emul::CEmulDoc& doc = Open();
    CMainFrame& frame = *app->MainFrame();
    CPosBar* positions = frame.PositionAllBar();
    CMachineInfoBar* info = frame.MachineInfoBar();
    ASSERT_NE(positions, nullptr);
    ASSERT_NE(info, nullptr);
    // Docked in the main window: the frame they report is the main window.
    positions->setFloating(false);
    info->setFloating(false);
    Settle();
    const QRect mainPlace = frame.geometry();
    std::vector<std::pair<QWidget*, QSize>> minimums;
    for (QWidget* inside : info->findChildren<QWidget*>()) minimums.emplace_back(inside, inside->minimumSize());

    Key(emul::kKeyCustomScreen);
    auto* pane = frame.Emulation()->Frame()->ScreenView();
    const QPoint crt = pane->mapToGlobal(QPoint(0, 0));
    EXPECT_TRUE(positions->isFloating());
    EXPECT_TRUE(info->isFloating());
    EXPECT_TRUE(positions->isVisible());
    EXPECT_EQ(positions->geometry().left(), crt.x());
    EXPECT_EQ(frame.geometry(), mainPlace);
    // The screen's sizes hold over what the bars' views ask at least: the
    // machine information bar ends at the CRT's bottom, not below it.
    EXPECT_EQ(info->geometry().top(), positions->geometry().bottom() + 1);
    EXPECT_EQ(info->geometry().bottom(), crt.y() + pane->height() - 1);
    // Three axes: the verify view with the emulation's toolbar beside it.
    auto* verifyBar = dynamic_cast<verify::CVerifyFrame*>(frame.VerifyBar());
    ASSERT_NE(verifyBar, nullptr);
    EXPECT_TRUE(verifyBar->isVisible());
    auto* toolbar = frame.findChild<emul::CDlgEmulVerifyToolBar*>();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(verifyBar->geometry().left(), crt.x() + toolbar->width());
    // The bars take no input there, yet read as they do in the main window.
    for (QWidget* bar : {static_cast<QWidget*>(positions), static_cast<QWidget*>(info)}) {
        EXPECT_FALSE(bar->isEnabled());
        const QImage asShown = bar->grab().toImage();
        bar->setEnabled(true);
        const QImage enabled = bar->grab().toImage();
        bar->setEnabled(false);
        EXPECT_EQ(asShown, enabled) << bar->windowTitle().toStdString() << " is drawn pale";
    }

    Key(emul::kKeyOffsetScreen);
    EXPECT_FALSE(positions->isFloating());
    EXPECT_FALSE(info->isFloating());
    EXPECT_FALSE(positions->isVisible());
    for (const auto& [inside, minimum] : minimums) EXPECT_EQ(inside->minimumSize(), minimum);
    EXPECT_EQ(frame.findChild<emul::CDlgEmulVerifyToolBar*>(), nullptr);
    EXPECT_EQ(frame.geometry(), mainPlace);
    EXPECT_EQ(doc.m_nScreen, emul::SCREEN_OFFSET);
}

TEST_F(EmulMainWindowParts, GraphDrawsThroughTheVerifyViewWithTheEmulationsSettings) {
#ifdef __SANITIZE_THREAD__
    // The fastest centre-line replay posts its drawing to the window thread
    // call by call; the thread sanitizer weighs every posted call against
    // Qt's unseen queue and falls minutes behind. The plain build runs it.
    GTEST_SKIP() << "too slow under the thread sanitizer";
#endif
    emul::CEmulDoc& doc = Open();
    CMainFrame& frame = *app->MainFrame();
    Key(emul::kKeyGraphScreen);
    ASSERT_EQ(doc.m_nScreen, emul::SCREEN_GRAPH);
    auto* verifyBar = dynamic_cast<verify::CVerifyFrame*>(frame.VerifyBar());
    ASSERT_NE(verifyBar, nullptr);
    verifyBar->setFloating(false);
    const QRect mainPlace = frame.geometry();
    EXPECT_FALSE(verifyBar->isVisible());  // the parameter page
    doc.m_graph.scale = 126;               // K 1.50
    Key(emul::kKeySoft0 + 2);              // EXEC
    EXPECT_TRUE(verifyBar->isVisible());
    ASSERT_NE(verifyBar->View(), nullptr);
    verify::VerifySession& session = *verifyBar->View()->Session();
    EXPECT_EQ(session.Settings().playerType, verify::PLAYER_CENTERLINE);
    EXPECT_EQ(session.SpeedIndex(), 12);
    EXPECT_EQ(session.CLine().rapidColor, 11842740u);
    // The view's own rescale on resizing gives way to the scale set.
    QTest::qWait(100);
    EXPECT_DOUBLE_EQ(session.Settings().viewScale, 126);
    EXPECT_DOUBLE_EQ(doc.m_graph.scale, 126);
    const platform::ProfileFile profile(doc.m_paths.profile.c_str());
    EXPECT_EQ(profile.GetInt("EmulVerify", "PlayerType", 0), verify::PLAYER_CENTERLINE);
    EXPECT_EQ(profile.GetLong("EmulVerifyCLine", "LinearColor", 0), 13158400);
    // The drawing stands left of the data grid, over the CRT.
    auto* pane = frame.Emulation()->Frame()->ScreenView();
    const QPoint crt = pane->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(verifyBar->geometry().left(), crt.x());
    EXPECT_LT(verifyBar->geometry().right(), crt.x() + pane->width());

    EXPECT_EQ(frame.geometry(), mainPlace);

    Key(emul::kKeyOffsetScreen);
    EXPECT_FALSE(verifyBar->isVisible());
    EXPECT_FALSE(verifyBar->isFloating());
}

// A run's start shows the verify bar where it is hidden, and View > Verify
// toggles it; over the emulation either would float the bar over its keys.
// Only the GRAPH screen shows it there, without a caption whose buttons
// would close or float it off the CRT.
TEST_F(EmulMainWindowParts, OnlyTheGraphScreenShowsTheVerifyBarWhileTheEmulationIsOpen) {
    emul::CEmulDoc& doc = Open();
    CMainFrame& frame = *app->MainFrame();
    auto* verifyBar = dynamic_cast<verify::CVerifyFrame*>(frame.VerifyBar());
    ASSERT_NE(verifyBar, nullptr);
    ASSERT_FALSE(verifyBar->isVisible());
    run_host().ShowVerifyView();  // what a run's start does
    Settle();
    EXPECT_FALSE(verifyBar->isVisible()) << "shown by the run's start";
    frame.OnCommand(verify::ID_VIEW_VERIFY);
    Settle();
    EXPECT_FALSE(verifyBar->isVisible()) << "shown by View > Verify";

    Key(emul::kKeyGraphScreen);
    Key(emul::kKeySoft0 + 2);  // EXEC
    ASSERT_EQ(doc.m_nScreen, emul::SCREEN_GRAPH);
    EXPECT_TRUE(verifyBar->isVisible());
    EXPECT_EQ(verifyBar->DockMode(), 0);
    EXPECT_EQ(verifyBar->features(), QDockWidget::NoDockWidgetFeatures);
    EXPECT_NE(verifyBar->titleBarWidget(), nullptr) << "an empty caption in place of Qt's";

    Key(emul::kKeyOffsetScreen);
    frame.OpenFanucEmulator(false);
    Settle();
    ASSERT_EQ(frame.Emulation(), nullptr);
    EXPECT_EQ(verifyBar->DockMode(), verify::CVerifyFrame::kDockAllowed);
    EXPECT_EQ(verifyBar->titleBarWidget(), nullptr);
    EXPECT_EQ(verifyBar->features(), CDockFloat::kBarFeatures);
    if (verifyBar->isVisible()) frame.OnCommand(verify::ID_VIEW_VERIFY);
    run_host().ShowVerifyView();
    Settle();
    EXPECT_TRUE(verifyBar->isVisible()) << "the normal face shows the bar again";
}

// The unit switch itself is checked on the kernel's fixture (offset and
// system tests); here, that the screens reach the application's control.
TEST_F(EmulMainWindowParts, TheScreensReachTheApplicationsControl) {
    emul::CEmulDoc& doc = Open();
    EXPECT_EQ(doc.Host().Control(), app->Controller());
    Key(emul::kKeySystemScreen);
    doc.m_strKeyIn = "2";
    Key(emul::kKeyInput);
    EXPECT_EQ(doc.m_strMessage, "INVALID INPUT !");
}

}  // namespace
}  // namespace app_test
