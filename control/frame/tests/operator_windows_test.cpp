// The operator windows of the running program: placed by the first screen layout, their
// places kept from one run to the next, and their position thread ended
// before the controller is.

#include <QAction>
#include <QPointer>
#include <QToolBar>
#include <algorithm>
#include <sstream>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/panels/machine_info/machine_info_view.h"
#include "control/panels/observers/info_manager.h"
#include "control/panels/position/pos_all.h"
#include "control/panels/position/pos_view.h"
#include "control/panels/status_strip/machine_status.h"
#include "control/frame/app_strings.h"
#include "control/frame/main_frame.h"
#include "control/frame/tests/app_test_support.h"

namespace app_test {
namespace {

using OperatorWindowsTest = AppInstallation;

// The numbers of a [FloatWindow] entry.
std::vector<int> numbers(const std::string& text) {
    // Splits at commas, so "12,0,1" gives {12, 0, 1} and empty text gives an empty vector. An item
    // that is not a number becomes 0 through atoi, so callers check the count first: a missing
    // entry shows up as a wrong size and not as zeros.
    std::vector<int> out;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) out.push_back(std::atoi(item.c_str()));
    return out;
}

TEST_F(OperatorWindowsTest, AFirstStartShowsThePanelsOnThePreparationScreenWithTheirDisplaysRegistered) {
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame->PositionBar(), nullptr);
    ASSERT_NE(frame->PositionAllBar(), nullptr);
    ASSERT_NE(frame->MachineInfoBar(), nullptr);
    ASSERT_NE(frame->MachineStatus(), nullptr);
    // The screen layout places its windows in their floating form.
    for (QDockWidget* bar : std::initializer_list<QDockWidget*>{frame->PositionAllBar(), frame->MachineInfoBar()}) {
        // The loop runs the same checks on two bars; the title in the trace tells which one
        // failed.
        SCOPED_TRACE(bar->windowTitle().toStdString());
        EXPECT_TRUE(bar->isFloating());
        EXPECT_TRUE(bar->isVisible());
    }
    EXPECT_TRUE(frame->PositionBar()->isVisible());
    EXPECT_EQ(frame->PositionBar()->windowTitle(), "Absolute Position");
    EXPECT_EQ(frame->PositionAllBar()->windowTitle(), "Actual Position");
    EXPECT_TRUE(frame->MachineStatus()->isVisible());
    EXPECT_TRUE(frame->PositionBar()->View()->ThreadRunning());
    EXPECT_EQ(frame->Observers().DisplayCount(),
              3u);  // the status strip, the machine information, the tool-change button
    app.ExitInstance();
}

TEST_F(OperatorWindowsTest, ViewCommandsShowHideAndFloatTheWindows) {
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    CMachineInfoBar* info = frame->MachineInfoBar();
    // The steps below count from a docked, visible window, so that state is set up here and not
    // taken from the layout.
    info->Dock(false);  // the first start's screen layout left it floating
    // Each row holds the state expected after its command, and the rows build on each other, so
    // their order matters. Every command is sent twice and the second sending undoes the first:
    // ID_DOCKABLE_MACHINE_INFO goes from docked to floating and back to docked while the window
    // stays visible.
    struct Step {
        unsigned command;
        bool visible;
        bool docked;
    } steps[] = {
        {ID_VIEW_MACHINE_INFO, false, true},     {ID_VIEW_MACHINE_INFO, true, true},
        {ID_HIDE_MACHINE_INFO, false, true},     {ID_HIDE_MACHINE_INFO, true, true},
        {ID_DOCKABLE_MACHINE_INFO, true, false}, {ID_DOCKABLE_MACHINE_INFO, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        ASSERT_TRUE(frame->OnCommand(s.command));
        // Lets Qt deliver the events posted by the command before the window's state is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(info->IsBarVisible() != 0, s.visible);
        EXPECT_EQ(info->IsDocked(), s.docked);
        // The check marks are compared only after this refresh, so they are tested against the
        // state the command has just produced.
        frame->UpdateCommandStates();
        EXPECT_EQ(frame->ActionFor(ID_VIEW_MACHINE_INFO)->isChecked(), s.visible);
        EXPECT_EQ(frame->ActionFor(ID_DOCKABLE_MACHINE_INFO)->isChecked(), s.docked);
    }
    // From here the frame has no machine information window: the view command is reported as not
    // handled and the accessor returns null, so callers have to allow for both.
    frame->DestroyOperatorWindows();
    EXPECT_FALSE(frame->OnCommand(ID_VIEW_MACHINE_INFO));  // gone with the windows
    EXPECT_EQ(frame->MachineInfoBar(), nullptr);
    app.ExitInstance();
}

TEST_F(OperatorWindowsTest, ClosingStopsThePositionThreadAndTheWindowsGoBeforeTheController) {
    CWVDR32App& app = StartedApp();
    CMainFrame* frame = app.MainFrame();
    // A QPointer turns null when the view is destroyed, so it can still be asked after the window
    // has gone, where a plain pointer would dangle.
    QPointer<CWndPosView> view = frame->PositionBar()->View();
    ASSERT_TRUE(view && view->ThreadRunning());

    // Starts as true so that the last check also fails if the unload hook is never called.
    bool viewAliveAtControllerStop = true;
    // Keeps a copy of the real service. The replacement notes whether the view still exists at
    // that moment and then calls the copy, so the extensions are still unloaded as usual.
    auto unload = kernel_services().unloadExtensions;
    kernel_services().unloadExtensions = [&](ControlContext* ctx) {
        viewAliveAtControllerStop = !view.isNull();
        unload(ctx);
    };
    // Shutdown has two stages. Closing the frame ends the thread but leaves the view object in
    // place; ExitInstance then destroys the view before it reaches the unload hook.
    ASSERT_TRUE(frame->close());
    ASSERT_FALSE(view.isNull());
    EXPECT_FALSE(view->ThreadRunning());
    app.ExitInstance();
    EXPECT_FALSE(viewAliveAtControllerStop);
}

TEST_F(OperatorWindowsTest, EachPanelKeepsItsPlaceFromOneRunToTheNext) {
    CWVDR32App& first = StartedApp();
    // The first start's screen layout floats the windows; the operator docks two.
    ASSERT_EQ(first.MainFrame()->PositionBar()->Dock(false), 1);
    ASSERT_EQ(first.MainFrame()->MachineInfoBar()->Dock(false), 1);
    // One panel is left floating and two docked, so the saved flags and the second start must tell
    // the panels apart; one shared state for all three would not pass.
    ASSERT_EQ(first.MainFrame()->PositionAllBar()->Float(false), 1);
    ASSERT_TRUE(first.MainFrame()->close());
    first.ExitInstance();
    const fs::path profile = ConfigFolder() / "App.ini";
    for (const char* key : {"PositionMain", "PositionAllMain", "InfoMain"}) {
        SCOPED_TRACE(key);
        const std::vector<int> saved = numbers(Setting(profile, "FloatWindow", key));
        // Stops the test on a short entry, because the lines below read indexes 9 and 10 without a
        // check of their own.
        ASSERT_EQ(saved.size(), 11u);
        // The key is made a std::string so that its characters are compared and not the addresses
        // of two literals.
        const bool floating = std::string(key) == "PositionAllMain";
        EXPECT_EQ(saved[9], floating ? 0 : 1);  // the docked flag
        EXPECT_EQ(saved[10], 1);                // visible
    }

    // Both runs share one process. The first application is destroyed and the process-wide exit
    // event reset before the second starts, so what the second shows comes from the saved profile.
    DestroyApps();
    platform::app_exit_event().reset();
    CWVDR32App& again = StartedApp();
    EXPECT_TRUE(again.MainFrame()->PositionAllBar()->isFloating());
    EXPECT_FALSE(again.MainFrame()->PositionBar()->isFloating());
    EXPECT_FALSE(again.MainFrame()->MachineInfoBar()->isFloating());
    EXPECT_TRUE(again.MainFrame()->PositionBar()->View()->ThreadRunning());
    again.ExitInstance();
}

TEST_F(OperatorWindowsTest, FloatingPanelsHiddenWithTheWholeProgramComeBackAtTheNextStart) {
    CWVDR32App& first = StartedApp();
    CMainFrame* frame = first.MainFrame();
    // The first start's screen layout floats both; the operator closes one.
    ASSERT_TRUE(frame->PositionAllBar()->isFloating() && frame->MachineInfoBar()->isFloating());
    // The operator's own close has to be remembered as hidden, unlike the hiding of the whole
    // program that follows.
    ASSERT_TRUE(frame->MachineInfoBar()->close());
    // An automation client hides the program: the frame and every window it owns.
    for (QWidget* child : frame->findChildren<QWidget*>())
        if (child->isWindow() && child->isVisible()) child->hide();
    // The loop above reaches floating panels because they are windows of their own; docked ones
    // fail isWindow() and disappear with the frame here.
    frame->hide();
    ASSERT_TRUE(frame->close());
    first.ExitInstance();
    const fs::path profile = ConfigFolder() / "App.ini";
    // The expected visible flag is not simply what isVisible() says at closing, since both panels
    // are hidden by then. Only the one the operator closed is saved as 0.
    const struct {
        const char* key;
        bool visible;
    } bars[] = {{"PositionAllMain", true}, {"InfoMain", false}};
    for (const auto& bar : bars) {
        SCOPED_TRACE(bar.key);
        const std::vector<int> saved = numbers(Setting(profile, "FloatWindow", bar.key));
        ASSERT_EQ(saved.size(), 11u);
        EXPECT_EQ(saved[9], 0);  // floating
        EXPECT_EQ(saved[10], bar.visible ? 1 : 0);
    }

    DestroyApps();
    platform::app_exit_event().reset();
    CWVDR32App& again = StartedApp();
    CMainFrame* next = again.MainFrame();
    EXPECT_TRUE(next->PositionAllBar()->isFloating());
    EXPECT_TRUE(next->PositionAllBar()->isVisible());
    EXPECT_TRUE(next->MachineInfoBar()->isFloating());
    EXPECT_FALSE(next->MachineInfoBar()->isVisible());
    again.ExitInstance();
}

}  // namespace
}  // namespace app_test
