// The robot's side of the welding gun on the boxed KO4: the grasp hands a
// gun to the equipment, the gripper lets it go only onto its stand, a move
// lays its hose, every robot's move makes a welding step, and the impact
// test runs the fingers to the torch tip.
// The equipment is stood in for by hooks that record what they were asked.
#include <string>
#include <utility>

#include "sim3d/machines/machine_impacts.h"
#include "sim3d/robots/grasping.h"
#include "sim3d/robots/robot_equipment_hooks.h"
#include "sim3d/robots/robot_impacts.h"
#include "sim3d/robots/tests/robots_fixture.h"

namespace ko3d::test {
namespace {

struct Equipment {
    int takes = 0, returns = 0;
    std::string calls;  // 'h' the gun's hose laid, 's' a welding step
    bool accept = true;
    RwV3d tip{0.1f, 0, 0};
};
Equipment equipment;

class WeldGun : public RobotsFixture {
protected:
    void SetUp() override {
        RobotsFixture::SetUp();
        equipment = {};
        RobotEquipmentHooks& hooks = robot_equipment_hooks();
        hooks.takeWeldGun = [](SimWindowContext&, RobotEntry& entry) -> short {
            ++equipment.takes;
            if (equipment.accept) entry.weldGun = 1;
            return equipment.accept ? 1 : 0;
        };
        hooks.returnWeldGun = [](SimWindowContext&, RobotEntry& entry) -> short {
            ++equipment.returns;
            if (!equipment.accept) return 0;
            entry.weldGun = 0;
            entry.grippedObject = 0;
            return 1;
        };
        hooks.gunMoved = [](SimWindowContext&, RobotEntry&) { equipment.calls += 'h'; };
    }
    void TearDown() override {
        robot_equipment_hooks() = {};
        RobotsFixture::TearDown();
    }
    // Grasp probe 1 of each finger at its centre, the gripper wide open.
    RobotEntry& open_robot() {
        RobotEntry& entry = build_ko4();
        entry.gripperOpening = 69999;
        for (const RwClump finger : {fingerA, fingerB})
            entry.graspVertex = RwAddVertexToClump(finger, 0, 0, finger == fingerA ? -0.02f : 0.02f);
        std::copy_n("10000", 6, entry.graspProbes);
        return entry;
    }
};

TEST_F(WeldGun, TheGraspHandsTheGunToTheEquipment) {
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        ResetRobotTasks(context);
        equipment = {};
        equipment.accept = accept;
        RobotEntry& entry = open_robot();
        const RwClump gun = named_block("GUN1", "WELDGUN", {0, 0, 0}, {0.01f, 0.01f, 0.01f}, 140);
        replies().clear();
        EXPECT_EQ(HandleGripperCommand(context, 1, 1), 1);
        EXPECT_EQ(equipment.takes, 1);
        EXPECT_EQ(entry.weldGun, accept ? 1 : 0);
        // Refused, the fingers close on nothing; taken, the equipment set them.
        EXPECT_EQ(entry.gripperOpening, accept ? 69999 : 0);
        EXPECT_EQ(entry.grippedObject, RwClump{0});
        DestroySceneObject(gun);
        DestroySceneObject(robot);
    }
}

TEST_F(WeldGun, TheGripperOpensOnlyOntoTheStand) {
    // Taking the gun leaves no gripped object: the flag alone says it is held.
    for (const auto& [accept, recorded] : {std::pair{false, true}, {true, true}, {false, false}, {true, false}}) {
        SCOPED_TRACE(testing::Message() << accept << recorded);
        ResetRobotTasks(context);
        equipment = {};
        equipment.accept = accept;
        RobotEntry& entry = build_ko4();
        const RwClump gun = named_block("GUN1", "WELDGUN", {0, -0.5f, 0}, {0.01f, 0.01f, 0.01f}, 141);
        entry.weldGun = 1;
        entry.grippedObject = recorded ? gun : 0;
        entry.gripperOpening = 19000;
        replies().clear();
        EXPECT_EQ(HandleGripperCommand(context, 1, 0), 1);
        EXPECT_EQ(equipment.returns, 1);
        EXPECT_EQ(entry.gripperOpening, accept ? 69999 : 19000);
        EXPECT_EQ(store()[5], accept ? 69999 : 19000);
        EXPECT_EQ(!replies().empty() && replies().back() == "LINEMSG ErrorCannotOpenGripper", !accept);
        DestroySceneObject(gun);
        DestroySceneObject(robot);
    }
}

TEST_F(WeldGun, OnlyTheRobotHoldingTheGunLaysItsHoseButEveryJointStepsTheWeld) {
    robot_equipment_hooks().jointMoved = [](SimWindowContext&, RobotEntry&) { equipment.calls += 's'; };
    RobotEntry& gunRobot = build_ko4();
    build_ko4("ROBOTB", 2, 51);  // the one that holds the work
    command("JOINT 1 1000 0 0 0 0");
    EXPECT_EQ(equipment.calls, "s");
    gunRobot.weldGun = 1;
    command("JOINT 1 2000 0 0 0 0");
    EXPECT_EQ(equipment.calls, "shs");  // the hose first, then the step
    command("JOINT 2 2000 0 0 0 0");
    command("JOINT 3 2000 0 0 0 0");  // an empty slot moves nothing
    EXPECT_EQ(equipment.calls, "shss");
}

TEST_F(WeldGun, HoldingTheGunTheFingersReachToTheTorchTip) {
    RobotEntry& entry = build_ko4();
    // Finger A's segment runs from the hand 0.02 along -y; the tip is 0.1 along +x.
    finger_segment({0, 0, 0.02f}, {0, -0.02f, 0.02f});
    robot_equipment_hooks().weldGunParts = [](SimWindowContext&, WeldGunParts& out) {
        out = {};
        out.tip = equipment.tip;
        out.body = equipment.tip;
        return true;
    };
    named_block("WALL", "TABLE", {0.05f, 0, 0}, {0.01f, 0.1f, 0.1f}, 142);
    cell_state(context).commandJoints[0] = 1000;  // the robot is moving
    EXPECT_EQ(ImpactTestRobot(context, entry, true), 0);
    entry.weldGun = 1;
    EXPECT_EQ(ImpactTestRobot(context, entry, true), 1);
}

TEST_F(WeldGun, AWeldPlateLetGoOverAJigIsSeatedByTheEquipment) {
    static int seated = 0;
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        ResetRobotTasks(context);
        seated = 0;
        robot_equipment_hooks().placeOnJig = [](SimWindowContext&, RwClump, RwClump) -> short {
            ++seated;
            return 1;
        };
        if (!accept) robot_equipment_hooks().placeOnJig = nullptr;
        build_ko4();
        const RwClump jig = named_block("JIG1", "WELDJIG1", {1, 0.05f, 1}, {0.2f, 0.1f, 0.2f}, 143);
        // The plate's vertex 14, 0.1 above the jig, is where it looks down from.
        const RwClump plate = named_block("WP1", "WPLATE1", {1, 0.2f, 1}, {0.05f, 0.005f, 0.05f}, 144);
        while (RwGetClumpNumVertices(plate) < 13) RwAddVertexToClump(plate, 1, 0.2f, 1);
        RwAddVertexToClump(plate, 1, 0.2f, 1);
        replies().clear();
        EXPECT_EQ(ReleasePart(plate, context), plate);
        EXPECT_EQ(seated, accept ? 1 : 0);
        // Refused, it is put aside at 0.8 with a message; it never falls.
        EXPECT_EQ(cell_state(context).robots.entries[0].taskList, nullptr);
        EXPECT_EQ(!replies().empty() && replies().back() == "LINEMSG ErrorPutPartOnJig", !accept);
        RwV3d at;
        RwGetClumpOrigin(plate, &at);
        EXPECT_NEAR(at.y, accept ? 0 : 0.8f, 1e-4);
        DestroySceneObject(plate);
        DestroySceneObject(jig);
        DestroySceneObject(robot);
    }
}

}  // namespace
}  // namespace ko3d::test
