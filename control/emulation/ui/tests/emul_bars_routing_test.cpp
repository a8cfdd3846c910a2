// The main frame's 3D commands while the emulation is shown, in the
// started program: in the edition with the 3D machine the click modes and
// the camera act on the emulation's 3D pane; the base edition and the
// program after leaving the emulation leave the pane alone.

#include <QApplication>
#include <QAction>

#include "control/emulation/core/tests/emul_3d_fakes.h"
#include "control/emulation/ui/emul_3d_toolbar.h"
#include "control/emulation/ui/emul_session.h"
#include "control/frame/main_frame.h"
#include "control/frame/tests/app_test_support.h"
#include "control/kernel/core/control_context.h"

namespace app_test {
namespace {

class EmulBarsRouting : public AppInstallation {
protected:
    static void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // The emulation opened from the command line, its 3D pane's bar wired
    // to the recording control as the 3D machine window would.
    CMainFrame& OpenWithRecordingControl() {
        CWVDR32App& app = StartedApp({"-OFFLINE", "-X:Fanuc"});
        Settle();
        CMainFrame& frame = *app.MainFrame();
        EXPECT_NE(frame.Emulation(), nullptr);
        emul::Emul3DToolBarWiring wiring;
        wiring.control = [this]() -> emul::Emul3DControl* { return &control; };
        wiring.saveCamera = [this] { control.calls.push_back("save camera"); };
        wiring.restoreCamera = [this] { control.calls.push_back("restore camera"); };
        if (frame.Emulation()) Bar(frame)->SetWiring(wiring);
        frame.UpdateCommandStates();
        return frame;
    }
    static emul::CDlgEmul3DToolBar* Bar(CMainFrame& frame) {
        return frame.Emulation()->Frame()->GetView3D()->ToolBar();
    }

    emul_test::Recording3D control;
};

TEST_F(EmulBarsRouting, ClickModesAndCameraReachTheEmulationsPane) {
    UseMotionEdition();
    CMainFrame& frame = OpenWithRecordingControl();
    ASSERT_NE(frame.Emulation(), nullptr);
    struct Case {
        unsigned command;
        short mode;
    } cases[] = {{33010, 4}, {33011, 5}, {33012, 10}, {33014, 12}, {33015, 11}};
    for (const Case& c : cases) {
        ASSERT_TRUE(frame.OnCommand(c.command)) << c.command;
        EXPECT_EQ(control.click, c.mode) << c.command;
        frame.UpdateCommandStates();
        EXPECT_TRUE(frame.ActionFor(c.command)->isChecked()) << c.command;
        EXPECT_TRUE(Bar(frame)->ModePressed(c.mode));
    }
    // The mode set last, given again, is cancelled.
    ASSERT_TRUE(frame.OnCommand(33015));
    EXPECT_EQ(control.click, 0);
    EXPECT_FALSE(Bar(frame)->ModePressed(11));

    control.calls.clear();
    ASSERT_TRUE(frame.OnCommand(33013));
    ASSERT_TRUE(frame.OnCommand(33032));
    EXPECT_EQ(control.calls, (std::vector<std::string>{"save camera", "restore camera"}));

    // Leaving the emulation: the commands no longer reach its control.
    ASSERT_TRUE(frame.OnCommand(33034));
    Settle();
    ASSERT_EQ(frame.Emulation(), nullptr);
    control.calls.clear();
    frame.OnCommand(33010);
    EXPECT_TRUE(control.calls.empty());
}

TEST_F(EmulBarsRouting, TheBaseEditionLeavesThePaneAlone) {
    UseBaseEdition();
    CMainFrame& frame = OpenWithRecordingControl();
    ASSERT_NE(frame.Emulation(), nullptr);
    frame.OnCommand(33010);
    EXPECT_TRUE(control.calls.empty());
    EXPECT_FALSE(Bar(frame)->ModePressed(4));
}

}  // namespace
}  // namespace app_test
