// Send-tool-to-point targets on welding equipment: each rule's point in
// the host's coordinates and its pitch and roll, and the rule a click on
// a jig's part, the gun or its stand chooses.
#include <cstdio>

#include "sim3d/robots/send_to_point.h"
#include "sim3d/welding/tests/welding_fixture.h"
#include "sim3d/welding/weld_targets.h"

namespace ko3d::test {
namespace {

class WeldTargets : public WeldingFixture {
protected:
    // The host's coordinates of a point of an unturned object's own frame.
    static RwV3d host_of(RwClump object, RwV3d own) {
        RwV3d o;
        RwGetClumpOrigin(object, &o);
        return {-(o.x + own.x), o.z + own.z, -(o.y + own.y)};
    }
    static void expect_near(const RwV3d& a, const RwV3d& b) {
        EXPECT_NEAR(a.x, b.x, 1e-5);
        EXPECT_NEAR(a.y, b.y, 1e-5);
        EXPECT_NEAR(a.z, b.z, 1e-5);
    }
};

TEST_F(WeldTargets, EachRuleGivesItsVertexAndTheToolAnglesForTheRobot) {
    // A WELDJIG1 at (2, 0, 2) from the robot at the origin: its second
    // reference vertex (-0.034, 0.05, 0) lies nearer the robot's base than
    // its first (-0.005, 0.06, 0), and its origin farther than the first.
    const RwClump jig = create(record("WELDJIG1", 40), 2, 0, 2);
    ASSERT_NE(jig, 0u);
    const RwV3d first{-0.005f, 0.06f, 0}, second{-0.034f, 0.05f, 0};
    const struct {
        WeldTargetRule rule;
        RwV3d own;
        float pitch;
    } cases[] = {{WeldTargetRule::JigFirst, first, 115},
                 {WeldTargetRule::JigSecond, second, 45},
                 {WeldTargetRule::Part, first, 45},
                 {WeldTargetRule::Plain, second, 90}};
    const RobotEntry& robot = *EntryOfSlot(context, 1);
    for (const auto& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.rule));
        WeldPose pose;
        ASSERT_TRUE(WeldTargetPose(context, k.rule, jig, robot, pose));
        expect_near(pose.host, host_of(jig, k.own));
        EXPECT_FLOAT_EQ(pose.pitch, k.pitch);
        EXPECT_FLOAT_EQ(pose.roll, 90);
    }
    // Seen from the far side the jig's angles turn over.
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, 4.5f, 0, 0, rwREPLACE);
    RwTransformClump(EntryOfSlot(context, 1)->clump, m, rwPOSTCONCAT);
    for (const auto& [rule, pitch] : {std::pair{WeldTargetRule::JigFirst, 65.0f}, {WeldTargetRule::JigSecond, 135.0f},
                                      {WeldTargetRule::Part, 135.0f}}) {
        WeldPose pose;
        ASSERT_TRUE(WeldTargetPose(context, rule, jig, robot, pose));
        EXPECT_FLOAT_EQ(pose.pitch, pitch) << static_cast<int>(rule);
    }
}

TEST_F(WeldTargets, TheGunsGripTurnedWithTheClickedObject) {
    const RwMatrix m = RwScratchMatrix();
    RwRotateMatrix(m, 0, 1, 0, 30, rwREPLACE);
    RwTransformClump(gun, m, rwPRECONCAT);
    RwTransformClump(state().equipment.stand, m, rwPRECONCAT);
    RwV3d grip;
    ASSERT_TRUE(WorldVertex(gun, ObjectRecord(gun)->capacity, grip));
    for (const RwClump clicked : {gun, state().equipment.stand}) {
        WeldPose pose;
        ASSERT_TRUE(WeldTargetPose(context, WeldTargetRule::Gun, clicked, *EntryOfSlot(context, 1), pose));
        expect_near(pose.host, {-grip.x, grip.z, -grip.y});
        EXPECT_FLOAT_EQ(pose.pitch, 90);
        EXPECT_NEAR(pose.roll, 90 - 30, 1e-3);
    }
}

TEST_F(WeldTargets, TheClickedPartChoosesTheRule) {
    const RwClump jig1 = create(record("WELDJIG1", 40), 2, 0, 2);
    const RwClump jigA = create(record("WELDJIGA", 41), -2, 0, 2);
    ASSERT_NE(jig1, 0u);
    ASSERT_NE(jigA, 0u);
    const RobotEntry& robot = *EntryOfSlot(context, 1);
    const struct {
        RwClump object, hit;
        int result;
        WeldTargetRule rule;
        bool baseInRoll;
    } cases[] = {
        {jig1, RwFindTaggedClump(jig1, 2), 1, WeldTargetRule::JigFirst, false},
        {jig1, RwFindTaggedClump(jig1, 3), 1, WeldTargetRule::JigSecond, false},
        {jig1, jig1, 0, WeldTargetRule::Plain, false},
        {jigA, RwFindTaggedClump(jigA, 4), 1, WeldTargetRule::Part, false},
        {jigA, RwFindTaggedClump(jigA, 2), 1, WeldTargetRule::Plain, false},
        {gun, gun, 1, WeldTargetRule::Gun, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.rule));
        ASSERT_NE(k.hit, 0u);
        WeldTarget target;
        ASSERT_EQ(WeldTargetOfClick(context, k.object, k.hit, target), k.result);
        if (!k.result) continue;
        WeldPose pose;
        ASSERT_TRUE(WeldTargetPose(context, k.rule, k.object, robot, pose));
        expect_near(target.point, {-pose.host.x, -pose.host.z, pose.host.y});
        EXPECT_FLOAT_EQ(target.pitch, pose.pitch);
        EXPECT_EQ(target.addBaseToRoll, k.baseInRoll);
    }
}

TEST_F(WeldTargets, AClickOnAJigSendsTheRobotToItsWeldPosition) {
    // A WELDJIGA's plain position (-0.02, 0.06, 0) within the KO4's reach;
    // the position's roll of 90 degrees shows in joint 5 (an object's own
    // target keeps the options' roll of 0).
    const RwClump jig = create(record("WELDJIGA", 40), -0.23f, 0, 0.1f);
    ASSERT_NE(jig, 0u);
    RwV3d o;
    RwGetClumpOrigin(jig, &o);  // on the floor, not at the catalogue's table height
    const RwMatrix m = RwScratchMatrix();
    RwTranslateMatrix(m, 0, -o.y, 0, rwREPLACE);
    RwTransformClump(jig, m, rwPOSTCONCAT);
    objectsHost.replies.clear();
    ASSERT_EQ(SendRobotToolToScenePoint(context, 7, RwFindTaggedClump(jig, 2), {}), 1)
        << (objectsHost.replies.empty() ? "" : objectsHost.replies.back());
    long joints[5] = {};
    ASSERT_EQ(std::sscanf(objectsHost.replies.back().c_str(), "SETJOINT 1 %ld %ld %ld %ld %ld", &joints[0], &joints[1],
                          &joints[2], &joints[3], &joints[4]),
              5)
        << objectsHost.replies.back();
    EXPECT_EQ(joints[4], 90000);
}

}  // namespace
}  // namespace ko3d::test
