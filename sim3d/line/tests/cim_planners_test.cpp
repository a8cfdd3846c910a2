// Planned node lists by case: their changes, counts and times for the
// articulated arm, the storage tower and the square storage, and the user
// robots that never move.
#include <gtest/gtest.h>

#include <cmath>

#include "sim3d/line/cim_planners.h"
#include "sim3d/line/tests/line_fixture.h"
#include "sim3d/objects/kinematics_table.h"

namespace ko3d::test {
namespace {

class CimPlannerTest : public LineFixture {
protected:
    void SetUp() override {
        LineFixture::SetUp();
        ASSERT_EQ(load("plan.O2B", "[General]\nRenderSteps=2\n[Objects]\nCount=4\n"
                                   "OB1=R1,KO9,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
                                   "OB2=T2,36ASRS,2,0,2,0,0,0,1,1,1,0,0,0,0,0,0,0,0,0,0\n"
                                   "OB3=S3,SQRAS,3,0,-2,0,0,0,1,1,1,0,0,0,0,0,0,0,0,0,0\n"
                                   "OB4=U4,USERROB1,4,0,0,0,2,0,1,1,1,0,0,0,0,0,0,0,0,0,0\n"),
                  1);
        ASSERT_EQ(line_state(context).robots.count, 4);
        objectsHost.replies.clear();
    }
    RwClump robot(int id) { return FindObjectByIntID(context, id); }
    int plan(int id, RwV3d offset, std::uint32_t start = 1000) {
        const RwClump r = robot(id);
        RwV3d origin;
        RwGetClumpOrigin(r, &origin);
        const RwV3d at{origin.x + offset.x, origin.y + offset.y, origin.z + offset.z};
        const std::string type = ObjectRecord(r)->type;
        return PlanCimRobotMove(context, r, origin, FindKinematicsIndex(type), CimTarget{at, 90, start});
    }
    bool replied(const std::string& text) const {
        for (const std::string& r : objectsHost.replies) {
            if (r == "LINEMSG " + text) return true;
        }
        return false;
    }
};

TEST_F(CimPlannerTest, ArticulatedMoveQueuesRenderStepsNodesAThirdOfTheMoveApart) {
    CimRobotEntry& e = entry(0);
    const float before[5] = {e.joints[0], e.joints[1], e.joints[2], e.joints[3], e.joints[4]};
    ASSERT_EQ(plan(1, {-0.3f, 0.35f, 0.1f}), 1);
    ASSERT_EQ(e.moves.size(), 2u);
    EXPECT_EQ(e.moves[0].timeKey, 1000u);
    EXPECT_EQ(e.moves[1].timeKey, 1333u);  // 2000 / 2 / 3
    // The stored joints already describe the pose after the last node.
    for (int j = 0; j < 5; ++j)
        EXPECT_NEAR(e.joints[j], before[j] + e.moves[0].values[j] + e.moves[1].values[j], 1e-4) << j;
    EXPECT_FALSE(replied("Out of range for R1."));
    // The same target again changes nothing and queues nothing.
    e.moves.clear();
    plan(1, {-0.3f, 0.35f, 0.1f});
    EXPECT_TRUE(e.moves.empty());
}

TEST_F(CimPlannerTest, OutOfReachStillPlansAndABaseChangeOfMinus270GoesPlus90) {
    CimRobotEntry& e = entry(0);
    e.joints[0] = 270;
    // 10 m along -x from the base at its own height: the base angle is 0.
    RwV3d origin;
    RwGetClumpOrigin(robot(1), &origin);
    ASSERT_EQ(plan(1, {e.baseOrigin[0] - origin.x - 10, e.baseOrigin[1] - origin.y, e.baseOrigin[2] - origin.z}), 1);
    EXPECT_TRUE(replied("Out of range for R1."));
    ASSERT_EQ(e.moves.size(), 2u);
    EXPECT_NEAR(e.moves[0].values[0], 45, 1e-4);  // 0 - 270 is turned the short way
    EXPECT_NEAR(e.joints[0], 360, 1e-4);
    // The other joints go to 0, joint 4 to the robot's own approach angle.
    EXPECT_NEAR(e.joints[1], 0, 1e-4);
    EXPECT_NEAR(e.joints[3], e.approachAngle, 1e-4);
}

TEST_F(CimPlannerTest, TowerRefusesHighTargetsAndCutsLongForkReaches) {
    CimRobotEntry& tower = entry(1);
    EXPECT_EQ(plan(2, {0, 1.7f, 0.8f}), 1);
    EXPECT_TRUE(replied("Out of range for ASRS."));
    EXPECT_TRUE(tower.moves.empty());

    objectsHost.replies.clear();
    // In front, 1.2 across: reach 1.2 - 0.655 + 0.11 - 0.055 - 0.17 = 0.43 is cut to 0.12.
    plan(2, {0, 1.2f, 1.2f});
    EXPECT_TRUE(replied("Out of range for ASRS."));
    ASSERT_EQ(tower.moves.size(), 2u + 4u);  // travel and lift together, then the fork
    const float c = (1.2f - (1.2f + 0.11f - 0.655f)) / 2, w = (1.2f - 1.042f) / 2;
    EXPECT_NEAR(tower.moves[0].values[0], c, 1e-6);
    EXPECT_NEAR(tower.moves[0].values[2], w, 1e-6);
    EXPECT_NEAR(tower.moves[2].values[3], 0.03f, 1e-6);
    EXPECT_EQ(tower.moves[1].timeKey - tower.moves[0].timeKey, static_cast<std::uint32_t>(2000 / 3 / 2));
}

TEST(SquareStorageWeightTest, NineStepsEaseInAndOut) {
    int w[9];
    SquareStorageWeights(9, w);
    EXPECT_EQ(std::vector<int>(w, w + 9), (std::vector<int>{1, 2, 3, 3, 3, 3, 3, 2, 1}));
    int sum = 0;
    for (int v : w) sum += v;
    EXPECT_EQ(sum, 3 * 9 - 6);
}

TEST_F(CimPlannerTest, SquareStorageTravelSplitsByTheWeights) {
    line_state(context).renderSteps = 9;
    CimRobotEntry& storage = entry(2);
    plan(3, {0.2f, 1.2f, 0});  // in front: travel and lift, nothing else
    ASSERT_EQ(storage.moves.size(), 9u);
    const float unit = (0.2f - 0.33f) / 21;
    const int weights[9] = {1, 2, 3, 3, 3, 3, 3, 2, 1};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(storage.moves[k].values[0], weights[k] * unit, 1e-6) << k;
    EXPECT_EQ(storage.moves[1].timeKey - storage.moves[0].timeKey, 2000u / (3 * 21 + 8));
}

TEST_F(CimPlannerTest, AnArmWithoutItsBasePartPlansNothing) {
    CimRobotEntry& e = entry(0);
    e.basePart = 0;
    plan(1, {-0.3f, 0.35f, 0.1f});
    EXPECT_TRUE(replied("Base not found."));
    EXPECT_TRUE(e.moves.empty());
}

RwV3d joint_move(RwClump link) {
    const RwMatrix m = RwScratchMatrix();
    RwGetClumpJointMatrix(link, m);
    return {RwGetMatrixElement(m, 3, 0), RwGetMatrixElement(m, 3, 1), RwGetMatrixElement(m, 3, 2)};
}

TEST_F(CimPlannerTest, AppliersMoveTowerAndStorageLinksAlongTheirAxes) {
    struct Case {
        int slot;
        int link;  // from 0
        RwV3d moved;
    };
    CimMoveNode node;
    for (int j = 0; j < 5; ++j) node.values[j] = 0.01f * (j + 1);
    const Case cases[] = {
        {1, 0, {0, 0, 0.01f}},  // tower: travel along z
        {1, 2, {0, 0.03f, 0}},  // lift along y
        {1, 3, {0, 0, 0.04f}},  // fork along z
        {2, 0, {0.01f, 0, 0}},  // square storage: travel along x
        {2, 1, {0, 0.02f, 0}},  // lift along y
        {2, 2, {0, 0, 0.03f}},  // fork along z
    };
    std::vector<RwV3d> before;  // the models start with joints of their own
    for (const Case& c : cases) before.push_back(joint_move(entry(c.slot).links[c.link]));
    ApplyCimMoveNode(entry(1), node);
    ApplyCimMoveNode(entry(2), node);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(c.slot) + " " + std::to_string(c.link));
        const RwClump link = entry(c.slot).links[c.link];
        ASSERT_NE(link, 0u);
        RwV3d moved = joint_move(link);
        moved = {moved.x - before[i].x, moved.y - before[i].y, moved.z - before[i].z};
        EXPECT_NEAR(moved.x, c.moved.x, 1e-6);
        EXPECT_NEAR(moved.y, c.moved.y, 1e-6);
        EXPECT_NEAR(moved.z, c.moved.z, 1e-6);
    }
}

TEST_F(CimPlannerTest, UserRobotsNeverMove) {
    plan(4, {0.2f, 0.3f, 0.1f});
    EXPECT_TRUE(entry(3).moves.empty());
}

}  // namespace
}  // namespace ko3d::test

namespace ko3d::test {
namespace {

class SlidePlannerTest : public LineFixture {
protected:
    void SetUp() override {
        LineFixture::SetUp();
        ASSERT_EQ(load("slides.O2B", "[General]\nRenderSteps=2\n[Objects]\nCount=4\n"
                                     "OB1=X1,KOXY,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
                                     "OB2=X2,KO_X,2,0,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
                                     "OB3=G3,GENTRY,3,0,-2,0,0,0,2,1,1,0,0,0,0,0,0,0,0,0,0\n"
                                     "OB4=P4,PROCST,4,0,0,0,2,0,1,1,1,0,0,0,0,0,0,0,0,0,0\n"),
                  1);
        ASSERT_EQ(line_state(context).robots.count, 4);
    }
};

TEST_F(SlidePlannerTest, LinearGantryAndStationTargetsAreLimitedByTheirRows) {
    struct Case {
        int slot;
        RwV3d offset;
        float joints[3];  // the stored joints after the plan
    };
    const Case cases[] = {
        {0, {0.5f, 0.1f, -0.05f}, {0.16f, -0.05f, 0}},  // KOXY: along within UpperArm, across within ForeArm
        {1, {0.5f, 0.1f, -0.05f}, {0.16f, 0, 0}},       // KO_X: no second axis
        {2, {1.5f, 0.4f, 0}, {1, 0.4f, 0}},              // gantry: half its width, up to its height
        {3, {0.2f, 0.3f, 0.1f}, {0.2f, 0.1f, 0.4f}},     // station: joint 3 from the tool height offset
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        CimRobotEntry& e = entry(c.slot);
        RwV3d origin;
        RwGetClumpOrigin(e.robot, &origin);
        const RwV3d at{origin.x + c.offset.x, origin.y + c.offset.y, origin.z + c.offset.z};
        PlanCimRobotMove(context, e.robot, origin, e.kinematicsRow, CimTarget{at, 90, 500});
        ASSERT_EQ(e.moves.size(), 2u);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(e.joints[j], c.joints[j], 1e-5) << j;
        EXPECT_NEAR(e.moves[0].values[0], e.moves[1].values[0], 1e-6);  // equal steps
    }
}

}  // namespace
}  // namespace ko3d::test
