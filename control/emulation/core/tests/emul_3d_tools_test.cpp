// The 3D window's camera, the 3D tool bar's click modes and the verify
// tool bar's state, through recording fakes of the 3D control and the
// verify view.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/emulation/core/emul_3d_tools.h"
#include "control/emulation/core/tests/emul_3d_fakes.h"

namespace {

using emul_test::Recording3D;
using emul_test::RecordingVerify;

// Restoring sends the starting camera with the window number put in, and saving reads the
// control's camera back. The angle going from 9.8 to 45 shows that the saved one comes from the
// control.
TEST(Emul3DWindow, CameraStartsWhereTheEmulationLooksAndIsSavedBack) {
    Recording3D control;
    emul::EmulCameraKeeper camera(control);
    camera.RestoreCameraPos(1236);
    EXPECT_EQ(control.sent.window, 1236u);
    EXPECT_FLOAT_EQ(control.sent.angle, 9.8f);
    EXPECT_FLOAT_EQ(control.sent.yAngle, -344.0f);
    EXPECT_FLOAT_EQ(control.sent.distance, 2.0f);
    EXPECT_FLOAT_EQ(control.sent.targetX, 0.05f);
    EXPECT_FLOAT_EQ(control.sent.targetY, 1.19f);
    EXPECT_FLOAT_EQ(control.sent.targetZ, -0.07f);
    camera.SaveCameraPos(1236);
    EXPECT_FLOAT_EQ(camera.Camera().angle, 45.0f);
    EXPECT_EQ(control.calls, (std::vector<std::string>{"47", "50"}));
}

// A toggle first asks for the current mode ("39"). A different mode is then set ("5:4"), while the
// same mode again ends it through Escape ("6").
TEST(Emul3DToolBar, RedirectCameraTwiceLeavesNoModeAndSendingToolNeedsAnIdleSimulation) {
    Recording3D control;
    emul::Emul3DClickModes modes(control);
    modes.ToggleClickMode(4);
    EXPECT_TRUE(modes.Pressed(4));
    EXPECT_EQ(control.click, 4);
    modes.ToggleClickMode(4);
    EXPECT_FALSE(modes.Pressed(4));
    EXPECT_EQ(control.click, 0);
    EXPECT_EQ(control.calls, (std::vector<std::string>{"39", "5:4", "39", "6"}));

    modes.ToggleClickMode(5);
    modes.ToggleClickMode(10);  // another mode replaces it
    EXPECT_TRUE(modes.Pressed(10));
    EXPECT_FALSE(modes.Pressed(5));
    modes.ToggleClickMode(0);  // Escape in the tool bar
    EXPECT_EQ(control.calls.back(), "6");
    EXPECT_FALSE(modes.Pressed(10));

    // With the log emptied first, the check also shows that a refused mode does not even ask the
    // control for its current one.
    control.calls.clear();
    modes.ToggleClickMode(12, false);
    modes.ToggleClickMode(11, false);
    EXPECT_TRUE(control.calls.empty());
    modes.ToggleClickMode(11, true);
    EXPECT_TRUE(modes.Pressed(11));
}

TEST(EmulVerifyToolBar, SpeedLevelsZoomAndAngles) {
    using Bar = emul::EmulVerifyToolBar;
    RecordingVerify view;
    // One below the top level 12, so that a single press reaches the limit and the next must
    // change nothing.
    view.level = 11;
    Bar bar(view, view.Settings());
    EXPECT_TRUE(bar.Enabled(Bar::FASTER));
    bar.Press(Bar::FASTER);
    EXPECT_EQ(bar.SpeedLevel(), 12);
    EXPECT_FALSE(bar.Enabled(Bar::FASTER));
    EXPECT_EQ(bar.Picture(Bar::FASTER), 698);
    bar.Press(Bar::FASTER);
    EXPECT_EQ(bar.SpeedLevel(), 12);
    // A run that is not a verification keeps the speed.
    bar.Press(Bar::SLOWER, true, false);
    EXPECT_EQ(bar.SpeedLevel(), 12);
    bar.Press(Bar::SLOWER, true, true);
    EXPECT_EQ(bar.SpeedLevel(), 11);
    // The fake starts at level 0, the lower limit, where SLOWER is disabled and a press keeps the
    // level.
    RecordingVerify slowView;
    Bar slow(slowView, slowView.Settings());
    EXPECT_FALSE(slow.Enabled(Bar::SLOWER));
    EXPECT_EQ(slow.Picture(Bar::SLOWER), 697);
    slow.Press(Bar::SLOWER);
    EXPECT_EQ(slow.SpeedLevel(), 0);

    // The second factor is 1 / 1.1, so zooming in and then out gives the former size again.
    bar.Press(Bar::ZOOM_IN);
    bar.Press(Bar::ZOOM_OUT);
    ASSERT_EQ(view.zooms.size(), 2u);
    EXPECT_DOUBLE_EQ(view.zooms[0], 1.1);
    EXPECT_DOUBLE_EQ(view.zooms[1], 0.9090909090909091);
    // The log shows tilt before rotation: the rotate buttons change the second number by 5, the
    // tilt buttons the first.
    for (int button : {Bar::ROTATE_CW, Bar::ROTATE_CCW, Bar::TILT_DOWN, Bar::TILT_UP}) bar.Press(button);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"angles 0 5", "angles 0 -5", "angles 5 0", "angles -5 0"}));

    // Player type 1 disables the zoom buttons, which also changes their picture.
    bar.Press(Bar::SOLID);
    EXPECT_EQ(bar.PlayerType(), 1);
    EXPECT_FALSE(bar.Enabled(Bar::ZOOM_IN));
    EXPECT_EQ(bar.Picture(Bar::ZOOM_IN), 696);
    view.calls.clear();
    // The press with `true` must leave no trace: only the second one accounts for the single
    // "settings" entry.
    bar.Press(Bar::SETTINGS, true);
    bar.Press(Bar::SETTINGS);
    EXPECT_EQ(view.calls, std::vector<std::string>{"settings"});
}

}  // namespace
