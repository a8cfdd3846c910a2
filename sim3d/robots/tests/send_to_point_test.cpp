// Send to point on the boxed KO4: the target frame, the approach heights
// of the options and the mirrored base range of the row.
#include <cmath>

#include "sim3d/objects/kinematics_table.h"
#include "sim3d/robots/robot_equipment_hooks.h"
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

// A click on an object (mode 7) sends the tool to a point of the object's
// own: a template's marked vertex, the welding equipment's target. Each is
// compared with a plain click (mode 6) on the point it stands for.
TEST_F(SendToPoint, ObjectClicksAimAtTheObjectsOwnPoint) {
    build_ko4();
    context.initState = kInitSendAll;
    const RwV3d marked{-0.25f, 0.05f, 0.1f};
    auto sent_for_click = [&](const RwV3d& p) {
        replies().clear();
        EXPECT_EQ(SendRobotToolToScenePoint(context, 6, 0, p), 1);
        return replies().empty() ? std::string() : replies().back();
    };
    const std::string plain = sent_for_click(marked);
    ASSERT_EQ(plain.rfind("SETJOINT 1 ", 0), 0u);

    // A template: vertex 33 of its part 2.
    const RwClump templ = named_block("T1", "TEMPLATE", {-0.2f, 0, 0.1f}, {0.05f, 0.01f, 0.05f}, 150);
    const RwClump marker = part(templ, 2, {}, {});
    while (RwGetClumpNumVertices(marker) < 32) RwAddVertexToClump(marker, 0, 0, 0);
    ASSERT_EQ(RwAddVertexToClump(marker, marked.x, marked.y, marked.z), 33);
    replies().clear();
    EXPECT_EQ(SendRobotToolToScenePoint(context, 7, templ, {-0.2f, 0, 0.1f}), 1);
    EXPECT_EQ(replies().back(), plain);

    // The gun: the equipment names the point (no approach added) and the
    // solver's pitch; without the equipment the gun's origin is the target.
    const RwClump gun = named_block("GUN1", "WELDGUN", {0, 0, 0}, {0.01f, 0.01f, 0.01f}, 151);
    robot_equipment_hooks().weldTarget = [](SimWindowContext&, RwClump, RwClump, WeldTarget& out) {
        out = {{-0.25f, 0.06f, 0.1f}, 90, 0, false};
        return 1;
    };
    replies().clear();
    EXPECT_EQ(SendRobotToolToScenePoint(context, 7, gun, {}), 1);
    EXPECT_EQ(replies().back(), plain);
    robot_equipment_hooks() = {};
    replies().clear();
    SendRobotToolToScenePoint(context, 7, gun, {});
    EXPECT_NE(replies().back(), plain);
}

// A 1 m slide along the solver's y, the robot at 0. The slide stops clear of a
// target just beside its line, right at one well beside it, and short of the
// end of the travel when the base would otherwise have to turn past its stop;
// in every case the base then faces the target within the range the send accepts.
TEST_F(SendToPoint, ASlideRobotStopsWhereItsBaseCanServeTheTarget) {
    const SlideGeometry slide{0, 1000000, -174, 132};
    struct Case {
        float x, y;
        std::int32_t expected, tolerance;
    };
    for (const Case c :
         {Case{100000, -500000, -300000, 0}, Case{100000, -100000, -300000, 0}, Case{100000, -900000, -700000, 0},
          Case{500000, -400000, -400000, 0}, Case{-500000, -1300000, -744700, 50}}) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        std::int32_t value = 0;
        ASSERT_EQ(SlideReposition(slide, c.x, c.y, value), 1);
        EXPECT_NEAR(value, c.expected, c.tolerance);
        if (std::fabs(c.x) < 200000) {
            EXPECT_EQ(std::abs(static_cast<long>(c.y) - value), 200000);
        }
        const double base = std::atan2(static_cast<double>(c.y) - value, c.x) * 180 / 3.141592653589793;
        EXPECT_GE(base, -slide.baseMax - 0.001);
        EXPECT_LE(base, -slide.baseMin + 0.001);
    }
}

}  // namespace
}  // namespace ko3d::test
