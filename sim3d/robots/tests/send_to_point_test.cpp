// Send to point on the boxed KO4: the target frame, the approach heights
// of the options and the mirrored base range of the row.
#include <cmath>

#include "sim3d/objects/kinematics_table.h"
#include "sim3d/robots/send_to_point.h"
#include "sim3d/robots/tests/robots_fixture.h"

namespace ko3d::test {
namespace {

using SendToPoint = RobotsFixture;

// The base angle of the SETJOINT line's first value, degrees.
double sent_base(const std::string& reply) {
    long j1 = 0;
    std::sscanf(reply.c_str(), "SETJOINT 1 %ld", &j1);
    return static_cast<double>(j1) / 1000.0;
}

TEST_F(SendToPoint, DefaultsAndModeEightApproach) {
    float pitch = 0, roll = 0, approach = 0;
    GetSendTargetOrientation(context, 6, pitch, roll, approach);
    EXPECT_EQ(pitch, -90);
    EXPECT_EQ(roll, 0);
    EXPECT_FLOAT_EQ(approach, 0.01f);
    GetSendTargetOrientation(context, 8, pitch, roll, approach);
    EXPECT_FLOAT_EQ(approach, 0.1f);
    const std::int32_t options[6] = {0, 0, -45, 30, 20, 50};
    SetRobotSendOptions(context, options, 0);
    GetSendTargetOrientation(context, 6, pitch, roll, approach);
    EXPECT_EQ(pitch, -45);
    EXPECT_EQ(roll, 30);
    SetRobotSendOptions(context, nullptr, 1);
    EXPECT_EQ(context.sendOptions[2], -90);
}

TEST_F(SendToPoint, BaseAnglesOutsideTheMirroredRangeAreRefused) {
    build_ko4();
    context.initState = kInitSendAll;
    struct Case {
        double degrees;  // the direction of the point seen from the robot, as the solver's base angle
        bool sent;
    };
    // The row's -174..132 mirrored: -132..174.
    for (const Case c :
         {Case{0, true}, Case{150, true}, Case{170, true}, Case{176, false}, Case{-130, true}, Case{-140, false}}) {
        SCOPED_TRACE(c.degrees);
        replies().clear();
        // The solver's frame has x = -scene x and y = scene z; its base angle is atan2(y, x).
        const double a = c.degrees * 3.141592 / 180;
        const RwV3d point{static_cast<float>(-0.3 * std::cos(a)), 0.1f, static_cast<float>(0.3 * std::sin(a))};
        const int result = SendRobotToolToScenePoint(context, 6, 0, point);
        EXPECT_EQ(result, c.sent ? 1 : 0);
        ASSERT_FALSE(replies().empty());
        if (c.sent) {
            EXPECT_NEAR(sent_base(replies().back()), c.degrees, 0.01);
        } else {
            EXPECT_EQ(replies().back(), "LINEMSG TargetIsOutOfRobotsReach");
        }
    }
}

}  // namespace
}  // namespace ko3d::test
