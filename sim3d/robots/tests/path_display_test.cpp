// The path markers and the XYZ line of slot 1's robot.
#include "sim3d/engine/engine_state.h"
#include "sim3d/robots/path_display.h"
#include "sim3d/robots/tests/robots_fixture.h"

namespace ko3d::test {
namespace {

using PathDisplay = RobotsFixture;

TEST_F(PathDisplay, XyzLineInTheHostsAxes) {
    const std::int32_t joints[5] = {0, 10000, 20000, -60000, 45999};
    EXPECT_EQ(RobotXyzText({-0.3f, 0.2f, 0}, joints), "XYZ P R:  300 0 200 30 45 ");
}

TEST_F(PathDisplay, MarkersRunFrom1001To1500AndStartAgain) {
    RobotEntry& entry = build_ko4();
    entry.toolPointVertex = RwAddVertexToClump(entry.links[3], -0.3f, 0.2f, 0);
    ClearRobotPath(context);
    SetCurrentContext(&context);
    SimShowRobotPath(1);  // the first marker, at the present tool point
    for (int i = 1; i < 500; ++i) command("JOINT 1 " + std::to_string(i) + " 0 0 0 0");
    EXPECT_EQ(NextPathMarkerTag(), 1501);
    command("JOINT 1 0 0 0 0 0");
    EXPECT_EQ(NextPathMarkerTag(), 1002);
    SimShowRobotPath(0);
    SimShowRobotXYZ(1);
    EXPECT_EQ(context.robotJointDisplay, 0);
    command("JOINT 1 0 0 0 0 0");
    EXPECT_EQ(replies().back(), "LINEMSG XYZ P R:  300 0 200 0 0 ");
    SetCurrentContext(nullptr);
}

}  // namespace
}  // namespace ko3d::test
