// A production-line window of the control: the sample line's robots move
// on the window's timer when their nodes fall due, and the views are drawn
// again for it; a conveyor's new external id is saved with the line.
#include <filesystem>

#include "platform/files/tests/test_folder.h"
#include "platform/profile/profile.h"
#include "sim3d/control/render_views.h"
#include "sim3d/control/render_window.h"
#include "sim3d/control/tests/control_fixture.h"
#include "sim3d/engine/object_lookup.h"
#include "sim3d/line/cim_robots.h"
#include "sim3d/line/line_state.h"

namespace ko3d::test {
namespace {

using LineWindow = ControlFixture;

TEST_F(LineWindow, DueMovesRunOnTheTimerInListOrder) {
    const auto control = make_control();
    RenderWindow* window =
        RenderWindow::of(static_cast<WindowId>(open3d(*control, 3, std::string(KO3D_SAMPLE_DIR) + "/SampleLine.O2B")));
    ASSERT_TRUE(window);
    SimWindowContext& context = *window->context();
    ASSERT_EQ(line_state(context).robots.count, 2);  // the robot and the tower
    const RwClump robot = FindObjectByIntID(context, 1);
    CimRobotEntry* entry = FindCimRobotEntry(context, robot);
    ASSERT_NE(entry, nullptr);
    SetCurrentContext(&context);
    const float turn[5] = {30, 0, 0, 0, 0};
    const std::uint32_t now = platform::tick_count();
    ASSERT_EQ(AddCimMoveForClump(robot, turn, 0, now + 100), 1);
    ASSERT_EQ(AddCimMoveForClump(robot, turn, 0, 0), 1);  // due at once, but behind the first
    EXPECT_TRUE(engine().timedStepOn);
    const int renders = window_scene_views().renders;
    timers.tick(clock);  // 55 ms on: the first is not due, the second waits behind it
    EXPECT_EQ(entry->moves.size(), 2u);
    timers.tick(clock);  // 110 ms on
    EXPECT_TRUE(entry->moves.empty());
    EXPECT_GT(window_scene_views().renders, renders);
    const RwMatrix m = RwCreateMatrix();
    RwGetClumpJointMatrix(entry->links[0], m);
    EXPECT_NEAR(RwGetMatrixElement(m, 0, 0), 0.5f, 1e-5);  // cos 60: both turns applied
    RwDestroyMatrix(m);
}

// The line and the scene file know a conveyor by the ids in its slot.
TEST_F(LineWindow, AConveyorsNewExternalIdIsSavedWithTheLine) {
    platform::test::TempFolder folder;
    const std::string line = (folder / "Line.O2B").string();
    std::filesystem::copy_file(std::string(KO3D_SAMPLE_DIR) + "/SampleLine.O2B", line);
    const auto control = make_control();
    ASSERT_NE(open3d(*control, 3, line), 0);
    EXPECT_EQ(call_short(*control, "SetExternalID", {std::int16_t(20), std::int16_t(77)}), 1);
    ASSERT_EQ(call_short(*control, "Save3DFile", {std::string()}), 1);
    EXPECT_EQ(platform::get_private_profile_string("Conveyer0", "Basic", "", line),
              "Belt1,CNV,20,77,0,-1.200000,-1.700000");
}

}  // namespace
}  // namespace ko3d::test
