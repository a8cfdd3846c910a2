/*
 * Checks the conversions between camera pitch and scroll position, and the names of the
 * render-window modes. Neither needs a window or the engine state.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "sim3d/engine/camera_view.h"
#include "sim3d/engine/sim_window_context.h"

namespace ko3d {
namespace {

TEST(CameraViewPitch, ScrollPositionAndPitchFollowEachOther) {
    const CameraView view;
    EXPECT_FLOAT_EQ(view.CameraAngle, 89.9f);
    EXPECT_FLOAT_EQ(view.FixedDistance, 8.0f);
    for (int position : {0, 1, 37, 50, 99, 100}) {
        // The pitch falls as the position rises: position 0 gives 89.9 degrees and position 100
        // gives 0.9.
        EXPECT_FLOAT_EQ(camera_angle_of_scroll(position), 89.9f - 0.89f * position);
        EXPECT_EQ(scroll_of_camera_angle(camera_angle_of_scroll(position)), position);
    }
    EXPECT_EQ(scroll_of_camera_angle(45.0f), 50);  // (89.9 - 45) / 0.89 = 50.4: the integer part
}

// Pitches from commands, peers and scene files may be anything a float holds.
TEST(CameraViewPitch, APitchNoBarCanShowGoesToAnEnd) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The signs swap because a lower pitch means a higher position; a pitch that is not a number
    // gives 0.
    EXPECT_EQ(scroll_of_camera_angle(-kInf), INT_MAX);
    EXPECT_EQ(scroll_of_camera_angle(kInf), INT_MIN);
    EXPECT_EQ(scroll_of_camera_angle(-3e38f), INT_MAX);
    EXPECT_EQ(scroll_of_camera_angle(3e38f), INT_MIN);
    EXPECT_EQ(scroll_of_camera_angle(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(RenderWindowModes, NameTheWindowClasses) {
    const char* names[] = {"", "Tovrana", "Kelvast", "CIMSimulation", "CellSimulation", "ProcessControl", ""};
    // The index is the mode itself, with 0 and 6 testing one step outside either end.
    for (int mode = 0; mode <= 6; ++mode) EXPECT_STREQ(mode_name(mode), names[mode]) << mode;
}

}  // namespace
}  // namespace ko3d
