// Impact tests of the boxed KO4: one finger segment along +x from the hand
// and obstacles placed so the ray's reach, the moved-robot rule and the
// names that never count are each decided by one block.
#include "sim3d/machines/machine_impacts.h"
#include "sim3d/robots/robot_impacts.h"
#include "sim3d/robots/tests/robots_fixture.h"

namespace ko3d::test {
namespace {

using RobotImpacts = RobotsFixture;

// Finger A's segment runs in world x from 0 to 0.1 along the hand's axis.
constexpr float kSegmentLength = 0.1f;

TEST_F(RobotImpacts, SegmentCoversFromJustPastItsStartToJustBeforeItsEnd) {
    RobotEntry& entry = build_ko4();
    finger_segment({0, 0, 0}, {kSegmentLength, 0, 0});
    cell_state(context).commandJoints[0] = 1000;  // the robot is moving
    struct Case {
        float face;  // x of the obstacle's near face
        short hit;
    };
    for (const Case c :
         {Case{0.0005f, 0}, Case{0.002f, 1}, Case{kSegmentLength - 0.002f, 1}, Case{kSegmentLength - 0.001f, 0}}) {
        SCOPED_TRACE(c.face);
        const RwClump block = named_block("WALL", "TABLE", {c.face + 0.05f, 0, 0}, {0.1f, 0.1f, 0.1f}, 90);
        RwV3d a, b;
        WorldVertex(fingerA, cell_state(context).impactSlots[0], a);
        WorldVertex(fingerA, cell_state(context).impactSlots[1], b);
        EXPECT_EQ(ImpactSegment(context, a, b, entry), c.hit);
        DestroySceneObject(block);
    }
}

TEST_F(RobotImpacts, OnlyAMovedRobotAndCountedNamesReportImpacts) {
    struct Case {
        const char* name;
        const char* type;
        bool withData;
        bool moved;
        bool reported;
    };
    for (const Case c : {Case{"TABLE1", "TABLE", true, true, true}, Case{"TABLE1", "TABLE", true, false, false},
                         Case{"ROBOT1", "KO2", true, true, false}, Case{"ROBOT1", "KO4", true, true, true},
                         Case{"", "", false, true, false}}) {
        SCOPED_TRACE(std::string(c.name) + " " + c.type);
        ResetRobotTasks(context);
        RobotEntry& entry = build_ko4();
        finger_segment({0, 0, 0}, {kSegmentLength, 0, 0});
        const RwClump block = c.withData ? named_block(c.name, c.type, {0.05f, 0, 0}, {0.02f, 0.1f, 0.1f}, 91)
                                         : obstacle(0, {0.05f, 0, 0}, {0.02f, 0.1f, 0.1f});
        RwV3d a, b;
        WorldVertex(fingerA, cell_state(context).impactSlots[0], a);
        WorldVertex(fingerA, cell_state(context).impactSlots[1], b);
        cell_state(context).commandJoints[0] = c.moved ? 1000 : 0;
        replies().clear();
        EXPECT_EQ(ImpactSegment(context, a, b, entry), c.reported ? 1 : 0);
        EXPECT_EQ(!replies().empty() && replies().back().find("ImpactWith") != std::string::npos, c.reported);
        DestroySceneObject(block);
        DestroySceneObject(robot);
    }
}

TEST_F(RobotImpacts, AJointIntoAnObstacleKeepsTheOldValuesAndReplies) {
    build_ko4();
    // Turning link 1 by 90 degrees about y swings the finger segment from
    // +x (world) to -z, where the wall stands.
    finger_segment({0, 0, 0}, {kSegmentLength, 0, 0});
    named_block("WALL", "TABLE", {0, 0, -0.06f}, {0.04f, 0.1f, 0.03f}, 92);
    context.initState = kInitSendAll;
    command("JOINT 1 1000 0 0 0 0");
    EXPECT_EQ(store()[0], 1000);
    command("JOINT 1 90000 0 0 0 0");
    EXPECT_EQ(store()[0], 1000);
    ASSERT_FALSE(replies().empty());
    EXPECT_EQ(replies().back(), "IMPACTSETJOINT 1 1000 0 0 0 0 0 0 0 0 0 0 0");
}

TEST_F(RobotImpacts, AHeldBoxSetDownOntoAnotherPartReports) {
    RobotEntry& entry = build_ko4();
    // The held box hangs below the hand; the robot's finger tests meet nothing.
    const RwClump held = named_block("BOXH", "BOX", {0, -0.05f, 0}, {0.04f, 0.04f, 0.04f}, 93);
    RwRemoveClumpFromScene(held);
    RwAddChildToClump(hand, held);
    entry.grippedObject = held;
    const RwClump below = named_block("BOXB", "BOX", {0, -0.08f, 0}, {0.04f, 0.04f, 0.04f}, 94);
    cell_state(context).commandJoints[0] = 1000;
    EXPECT_TRUE(RunRobotImpactCheck(context, entry, 1, true, kImpactSetJoint).hit);
    EXPECT_FALSE(RunRobotImpactCheck(context, entry, 1, false, kImpactSetJoint).hit);
    // A held PART4_0 is never tested.
    std::snprintf(ObjectRecord(held)->type, sizeof ObjectRecord(held)->type, "PART4_0");
    EXPECT_FALSE(RunRobotImpactCheck(context, entry, 1, true, kImpactSetJoint).hit);
    (void)below;
}

TEST_F(RobotImpacts, AHeldWeldedGroupIsTestedPartByPart) {
    for (const bool welded : {true, false}) {
        SCOPED_TRACE(welded);
        ResetRobotTasks(context);
        RobotEntry& entry = build_ko4();
        // The held box is clear of the block below; the part welded under it is not.
        const RwClump held = named_block("WG0", "BOX", {}, {0.04f, 0.04f, 0.04f}, 97);
        const RwClump under = named_block("WG1", "BOX", {}, {0.04f, 0.04f, 0.04f}, 98);
        const RwMatrix m = RwScratchMatrix();
        RwTranslateMatrix(m, 0, -0.06f, 0, rwREPLACE);
        RwTransformClumpJoint(held, m, rwREPLACE);
        RwTransformClumpJoint(under, m, rwREPLACE);
        RwRemoveClumpFromScene(held);
        RwRemoveClumpFromScene(under);
        RwAddChildToClump(hand, held);
        RwAddChildToClump(held, under);
        ObjectRecord(held)->slideLength = ObjectRecord(under)->slideLength = welded ? 1.0f : 0.0f;
        entry.grippedObject = held;
        const RwClump below = named_block("BOXB", "BOX", {0, -0.14f, 0}, {0.04f, 0.04f, 0.04f}, 99);
        cell_state(context).commandJoints[0] = 1000;
        EXPECT_EQ(RunRobotImpactCheck(context, entry, 1, true, kImpactSetJoint).hit, welded);
        DestroySceneObject(below);
        DestroySceneObject(robot);
    }
}

TEST_F(RobotImpacts, HeldUserPartsAreTestedAsTheirCellFileChooses) {
    write_cell("[UserPartsDefinition]\nImpactDetectionForUserPart1=1\nImpactDetectionForUserPart2=2\n"
               "ImpactDetectionForUserPart3=0\n");
    struct Case {
        const char* type;
        bool subPart;  // its box is a part tagged 2001 below an empty root
        bool hit;
    };
    for (const Case c : {Case{"PART1_0", false, true}, Case{"PART2_0", true, true}, Case{"PART2_0", false, false},
                         Case{"PART3_0", false, false}, Case{"PART4_0", false, false}}) {
        SCOPED_TRACE(std::string(c.type) + (c.subPart ? " with part 2001" : ""));
        ResetRobotTasks(context);
        RobotEntry& entry = build_ko4();
        // The held part's box overlaps the block below it.
        const RwClump held = c.subPart ? named_block("UP", c.type, {0, -0.05f, 0}, {0, 0, 0}, 95)
                                       : named_block("UP", c.type, {0, -0.05f, 0}, {0.04f, 0.04f, 0.04f}, 95);
        if (c.subPart) part(held, 2001, {0, -0.05f, 0}, {0.04f, 0.04f, 0.04f});
        RwRemoveClumpFromScene(held);
        RwAddChildToClump(hand, held);
        entry.grippedObject = held;
        const RwClump below = named_block("BOXB", "BOX", {0, -0.08f, 0}, {0.04f, 0.04f, 0.04f}, 96);
        cell_state(context).commandJoints[0] = 1000;
        EXPECT_EQ(RunRobotImpactCheck(context, entry, 1, true, kImpactSetJoint).hit, c.hit);
        DestroySceneObject(below);
        DestroySceneObject(robot);
    }
}

TEST_F(RobotImpacts, ToolPointNeedsARobotInSlotOne) {
    RwV3d point;
    EXPECT_EQ(GetRobotToolPoint(context, point), 0);
    RobotEntry& entry = build_ko4();
    entry.toolPointVertex = RwAddVertexToClump(entry.links[3], -0.3f, 0.2f, 0);
    ASSERT_EQ(GetRobotToolPoint(context, point), 1);
    EXPECT_NEAR(point.x, -0.3f, 1e-6);
    EXPECT_NEAR(point.y, 0.2f, 1e-6);
}

}  // namespace
}  // namespace ko3d::test
