// GRIPPER on the boxed KO4: finger motion by type, the opening reply, the
// close without a part and the grasp of a box between the fingers.
#include "sim3d/robots/grasping.h"
#include "sim3d/robots/gripper_motion.h"
#include "sim3d/robots/tests/robots_fixture.h"

namespace ko3d::test {
namespace {

using Gripper = RobotsFixture;

TEST_F(Gripper, TypeZeroDoesNothing) {
    build_ko4().gripperKind = 0;
    EXPECT_EQ(HandleGripperCommand(context, 1, 0), 0);
    EXPECT_EQ(HandleGripperCommand(context, 1, 1), 0);
}

TEST_F(Gripper, OpeningParallelFingersMovesEachHalfTheOpeningAndReplies) {
    RobotEntry& entry = build_ko4();
    context.initState = kInitSendAll;
    EXPECT_EQ(HandleGripperCommand(context, 1, 0), 1);
    EXPECT_NEAR(joint_element(fingerA, 3, 2), -0.0349995f, 1e-7);
    EXPECT_NEAR(joint_element(fingerB, 3, 2), 0.0349995f, 1e-7);
    EXPECT_EQ(entry.gripperOpening, 69999);
    EXPECT_EQ(store()[5], 69999);  // the gripper value follows the KO4's five joints
    ASSERT_FALSE(replies().empty());
    EXPECT_EQ(replies().back(), "SETGRIPPER 1 69.999000 0 ");
}

TEST_F(Gripper, ClosingAClosedGripperTriesNoGrasp) {
    RobotEntry& entry = build_ko4();
    entry.gripperOpening = 0;
    EXPECT_EQ(HandleGripperCommand(context, 1, 1), 0);
}

TEST_F(Gripper, JawsTurnByTheirTypesAngle) {
    struct Case {
        int type;
        std::int32_t opening;
        float degrees;
    };
    for (const Case c : {Case{1, 0, 27.1f}, Case{1, 20000, 18.1f}, Case{3, 59999, 26.3f - 0.45f * 59.999f}}) {
        SCOPED_TRACE(c.type);
        RobotEntry& entry = build_ko4("ROBOTJ", 1, 60 + c.type + c.opening / 1000);
        entry.gripperKind = static_cast<std::int16_t>(c.type);
        SetGripperOpening(context, entry, c.opening);
        const RwMatrix expected = RwCreateMatrix();
        RwRotateMatrix(expected, 0, 1, 0, c.degrees, rwREPLACE);
        EXPECT_NEAR(joint_element(fingerA, 0, 2), RwGetMatrixElement(expected, 0, 2), 1e-5);
        EXPECT_NEAR(joint_element(fingerB, 0, 2), -RwGetMatrixElement(expected, 0, 2), 1e-5);
        RwDestroyMatrix(expected);
        ResetRobotTasks(context);
    }
}

TEST_F(Gripper, ClosingOnABoxTakesItAndClosesToItsWidth) {
    RobotEntry& entry = build_ko4();
    entry.gripperOpening = 69999;
    // One grasp probe across the fingers (vertices 9 of each, as fitting adds them).
    for (const RwClump finger : {fingerA, fingerB}) {
        while (RwGetClumpNumVertices(finger) < 8) RwAddVertexToClump(finger, 0, 0, 0);
        RwAddVertexToClump(finger, 0, 0, 0);
    }
    std::copy_n("10000", 6, entry.graspProbes);
    const RwClump box = named_block("BOX1", "BOX", {0, 0, 0}, {0.03f, 0.03f, 0.03f}, 80);
    context.initState = kInitSendAll;
    EXPECT_EQ(HandleGripperCommand(context, 1, 1), 1);
    EXPECT_EQ(entry.grippedObject, box);
    EXPECT_EQ(RwGetClumpParent(box), hand);
    EXPECT_EQ(entry.gripperOpening, 30000);
    EXPECT_EQ(replies().back(), "SETGRIPPER 1 30.000000 0 ");
    // Opening lets it go again: it falls from where it is.
    EXPECT_EQ(HandleGripperCommand(context, 1, 0), 1);
    EXPECT_EQ(entry.grippedObject, RwClump{0});
    EXPECT_EQ(RwGetClumpParent(box), RwClump{0});
}

TEST_F(Gripper, FallStepsOfAboutFiveCentimetres) {
    struct Case {
        float y0, s;
        int count;
        float step;
    };
    for (const Case c : {Case{1.12f, 0.8f, 6, -0.32f / 6}, Case{0.82f, 0.8f, 1, -0.02f}, Case{0.31f, 0, 6, -0.31f / 6},
                         Case{0.7f, 0.8f, 0, 0}}) {
        SCOPED_TRACE(c.y0);
        const FallSteps fall = FallOnto(c.y0, c.s);
        EXPECT_EQ(fall.count, c.count);
        EXPECT_NEAR(fall.step, c.step, 1e-5);
    }
}

}  // namespace
}  // namespace ko3d::test
