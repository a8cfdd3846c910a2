// GRIPPER on the boxed KO4: finger motion by type, the opening reply, the
// close without a part and the grasp of a box between the fingers.
#include <cmath>

#include "sim3d/machines/task_timeline.h"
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

class Grasp : public Gripper {
protected:
    // One grasp probe across the fingers at the hand's origin (vertex 9 of
    // each finger, after its own eight), the first probe selected.
    RobotEntry& open_robot() {
        RobotEntry& entry = build_ko4();
        entry.gripperOpening = 69999;
        for (const RwClump finger : {fingerA, fingerB}) {
            while (RwGetClumpNumVertices(finger) < 8) RwAddVertexToClump(finger, 0, 0, 0);
            RwAddVertexToClump(finger, 0, 0, finger == fingerA ? -0.02f : 0.02f);
        }
        std::copy_n("10000", 6, entry.graspProbes);
        return entry;
    }
    static float world_heading(RwClump clump) {
        const RwMatrix m = RwCreateMatrix();
        RwGetClumpLTM(clump, m);
        const float h = -std::atan2(RwGetMatrixElement(m, 0, 2), RwGetMatrixElement(m, 0, 0)) * 57.29578f;
        RwDestroyMatrix(m);
        return h;
    }
};

TEST_F(Grasp, ABoxAtEightyDegreesIsTurnedSquareAndClosedToItsWidthAcross) {
    RobotEntry& entry = open_robot();
    // The gripper faces 90 degrees with every joint at 0; the box, at 10, lies at 80 to it.
    const RwClump box = named_block("BOX2", "BOX", {0, 0, 0}, {0.05f, 0.03f, 0.03f}, 81);
    const RwMatrix m = RwScratchMatrix();
    RwRotateMatrix(m, 0, 1, 0, 10, rwREPLACE);
    RwTransformClumpJoint(box, m, rwREPLACE);
    EXPECT_EQ(HandleGripperCommand(context, 1, 1), 1);
    ASSERT_EQ(entry.grippedObject, box);
    EXPECT_NEAR(world_heading(box), 0, 1e-3);
    EXPECT_EQ(entry.gripperOpening, 30000);  // its z extent, across the fingers
}

TEST_F(Grasp, AnEmptyCloseClosesUnlessTheFingersHit) {
    struct Case {
        bool obstacle;
        std::int32_t opening;
    };
    for (const Case c : {Case{false, 0}, Case{true, 69999}}) {
        SCOPED_TRACE(c.obstacle);
        ResetRobotTasks(context);
        RobotEntry& entry = open_robot();
        finger_segment({0.05f, 0, 0}, {0.15f, 0, 0});
        cell_state(context).commandJoints[0] = 1000;  // the last JOINT was not taken: the robot counts as moving
        const RwClump wall = c.obstacle ? named_block("WALL", "TABLE", {0.1f, 0, 0}, {0.02f, 0.1f, 0.1f}, 82) : 0;
        HandleGripperCommand(context, 1, 1);
        EXPECT_EQ(entry.gripperOpening, c.opening);
        EXPECT_EQ(entry.grippedObject, RwClump{0});
        if (wall) DestroySceneObject(wall);
        DestroySceneObject(robot);
    }
}

TEST_F(Grasp, AReleasedPartFallsOntoTheTableInTimedStepsAndSettlesByItsLowestFace) {
    struct Case {
        float turnAboutX;  // degrees
        int pose;          // 1 standing, 2 on its z face
    };
    for (const Case c : {Case{0, 1}, Case{90, 2}}) {
        SCOPED_TRACE(c.turnAboutX);
        ResetRobotTasks(context);
        build_ko4();
        const RwClump table = named_block("TABLE5", "TABLE", {1, 0.4f, 1}, {0.4f, 0.8f, 0.4f}, 83);
        // Its bottom 0.32 above the table top.
        const RwClump part = named_block("BOX5", "BOX", {0, 0, 0}, {0.04f, 0.04f, 0.04f}, 84);
        const RwMatrix m = RwScratchMatrix();
        RwRotateMatrix(m, 1, 0, 0, c.turnAboutX, rwREPLACE);
        RwTranslateMatrix(m, 1, 0.8f + 0.32f + 0.02f, 1, rwPOSTCONCAT);
        RwTransformClumpJoint(part, m, rwREPLACE);
        ASSERT_EQ(ReleasePart(part, context), part);
        std::vector<const MovementNode*> steps;
        for (const MovementNode* n = cell_state(context).robots.entries[0].taskList; n; n = n->next) steps.push_back(n);
        ASSERT_EQ(steps.size(), 7u);
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_NEAR(steps[i]->y, -0.32f / 6, 1e-4);
            EXPECT_EQ(steps[i]->timeKey - steps[0]->timeKey, 100 * i);
        }
        const MovementNode& settle = *steps[6];
        EXPECT_EQ(settle.value, c.pose);
        EXPECT_NEAR(settle.y, 0.82f, 1e-4);  // its origin, at its centre, half its height above the top
        EXPECT_EQ(settle.part, RwClump{0});  // a table carries nothing along
        EXPECT_EQ(settle.timeKey - steps[0]->timeKey, 600u);
        DestroySceneObject(part);
        DestroySceneObject(table);
        DestroySceneObject(robot);
    }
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
