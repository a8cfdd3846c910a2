// Object transforms: positions through the mirrored interface, headings
// (of scaled objects too), the scale limits, machine parts moved by tag,
// capacity, the welding hose's direction.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/profile/profile.h"
#include "sim3d/scene/object_rows.h"
#include "sim3d/scene/object_transforms.h"
#include "sim3d/scene/scene_saving.h"
#include "sim3d/scene/tests/scene_fixture.h"

namespace ko3d::test {
namespace {

class TransformTest : public SceneFixture {
protected:
    // A bare clump standing at a point.
    static RwClump point_at(const RwV3d& p) {
        // One vertex and no polygons: these tests need only the clump's joint transform, not a
        // shape.
        RwClumpBegin();
        RwVertex(0, 0, 0);
        const RwClump clump = RwClumpEnd();
        const RwMatrix m = RwScratchMatrix();
        RwTranslateMatrix(m, p.x, p.y, p.z, rwREPLACE);
        RwTransformClumpJoint(clump, m, rwREPLACE);
        return clump;
    }
};

TEST_F(TransformTest, PositionsMirrorXAndHeadingsAreKept) {
    const RwClump box = create(record("BOX", 1));
    ASSERT_NE(box, 0u);
    // The interface's x is the scene's x negated: 1 goes in, the clump stands at -1, and reading
    // the position back gives 1 again. z passes through unchanged.
    ASSERT_EQ(SimSetObjectPosition(1, 1, 0, 2, 90), 1);
    RwV3d at;
    RwGetClumpOrigin(box, &at);
    EXPECT_NEAR(at.x, -1, 1e-5);
    EXPECT_NEAR(at.z, 2, 1e-5);
    float x = 0, y = 0, z = 0, heading = 0;
    ASSERT_EQ(SimGetObjectPosition(1, &x, &y, &z, &heading), 1);
    EXPECT_NEAR(x, 1, 1e-5);
    EXPECT_NEAR(z, 2, 1e-5);
    EXPECT_NEAR(heading, 90, 1e-3);
    // Turning again keeps the place and reaches the heading asked for, either way round.
    ASSERT_EQ(SimRotateObject(1, -45), 1);
    // The angle is absolute. Added to the earlier 90 degrees, -45 would have left the box at 45.
    EXPECT_NEAR(GetClumpJointAngle(box), -45, 1e-3);
    RwGetClumpOrigin(box, &at);
    EXPECT_NEAR(at.x, -1, 1e-5);

    // No object has id 77, so the call answers 0 and also puts up a message box naming the id.
    EXPECT_EQ(SimGetObjectPosition(77, &x, &y, &z, &heading), 0);
    ASSERT_FALSE(objectsHost.boxes.empty());
    EXPECT_NE(objectsHost.boxes.back().text.find("Cant find Object by Internal ID 77"), std::string::npos);
}

TEST_F(TransformTest, HeadingsOfOppositeTurnsDifferInSign) {
    // Two separate objects are used, so neither heading can depend on a turn made before it.
    const RwClump left = create(record("BOX", 1)), right = create(record("BOX", 2));
    SimRotateObject(1, 30);
    SimRotateObject(2, -30);
    EXPECT_NEAR(GetClumpAngleY(left), 30, 1e-3);
    EXPECT_NEAR(GetClumpAngleY(right), -30, 1e-3);
}

TEST_F(TransformTest, ConveyorsAreNotTurned) {
    const RwClump belt = create(record("BOX", 3));
    // The type is overwritten in the live record after creation, so the object is a box in all but
    // this code, and the refusal must come from the record's type.
    std::strcpy(ObjectRecord(belt)->type, "CNV");
    EXPECT_EQ(SimRotateObject(3, 45), 0);
    EXPECT_NEAR(GetClumpJointAngle(belt), 0, 1e-4);
}

TEST_F(TransformTest, ScalesMultiplyInTheirOrderWithinTheLimits) {
    create(record("BOX", 1));
    koObjectData* r = ObjectRecord(FindObjectByIntID(context, 1));
    // Starting from 1 makes the products below exact, whatever scale the record was created with.
    r->scale[0] = r->scale[1] = r->scale[2] = 1;
    ASSERT_EQ(SimScaleObject(1, 2, 1, 1), 1);
    EXPECT_FLOAT_EQ(r->scale[0], 2);
    EXPECT_FLOAT_EQ(r->scale[1], 1);
    // Factors multiply what is already there: 2 * 25 = 50. The refused call must leave the record
    // at 2, which the next line checks.
    EXPECT_EQ(SimScaleObject(1, 25, 1, 1), 0);  // 50 is beyond 20.001
    EXPECT_FLOAT_EQ(r->scale[0], 2);
    ASSERT_EQ(SimScaleObject(1, 1, 3, 4), 1);  // the record's second value takes fz, its third fy
    EXPECT_FLOAT_EQ(r->scale[1], 4);
    EXPECT_FLOAT_EQ(r->scale[2], 3);
    // The lower limit is tested the same way: the third value is 3, and 3 * 0.001 = 0.003 is
    // refused.
    EXPECT_EQ(SimScaleObject(1, 1, 0.001f, 1), 0);
}

// The heading of a scaled object is its turn alone: read back, turned
// again, placed again and saved.
TEST_F(TransformTest, HeadingsOfScaledObjectsAreTheirTurn) {
    // Set before any object is made, since the rows are read back from this same path after the
    // save.
    const std::string file = (folder / "scaled.3DO").string();
    context.sceneFile = file;
    struct Case {
        float turn;
        float scale[3];
    } cases[] = {
        {30, {2, 1, 1}}, {0, {0.5f, 1, 1}}, {135, {1, 1, 1}}, {-150, {1, 3, 0.4f}}, {-60, {4, 1, 0.25f}},
    };
    // Ids run from 1 in the order of the cases, which is why a row's case is found below at intId
    // - 1.
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        ASSERT_NE(create(record("BOX", ++id)), 0u);
        ASSERT_EQ(SimRotateObject(id, c.turn), 1);
        // Scaling after the turn puts both into one joint matrix. Uneven x and z factors, such as
        // 1 and 0.4 in the -150 case, would skew an angle taken from that matrix without first
        // removing the scale.
        ASSERT_EQ(SimScaleObject(id, c.scale[0], c.scale[1], c.scale[2]), 1);
        float x = 0, y = 0, z = 0, heading = 0;
        ASSERT_EQ(SimGetObjectPosition(id, &x, &y, &z, &heading), 1);
        EXPECT_NEAR(heading, c.turn, 1e-3);
        // Again an absolute heading: the 30 case must read 50, not 80. The largest sum is 155 and
        // the smallest -130, so no case wraps past 180.
        ASSERT_EQ(SimRotateObject(id, c.turn + 20), 1);
        EXPECT_NEAR(GetClumpJointAngle(FindObjectByIntID(context, id)), c.turn + 20, 1e-3);
        // Puts the object back at the place just read with its first heading, which is the one the
        // saved row must hold.
        ASSERT_EQ(SimSetObjectPosition(id, x, y, z, c.turn), 1);
        EXPECT_NEAR(GetClumpAngleY(FindObjectByIntID(context, id)), c.turn, 1e-3);
    }
    ASSERT_EQ(SimSave3DFile(""), 1);
    for (int n = 1; n <= id; ++n) {
        SCOPED_TRACE(n);
        SceneObjectRow row;
        ASSERT_TRUE(
            ParseObjectRow(platform::get_private_profile_string("Objects", "OB" + std::to_string(n), "", file), row));
        // The row's own id picks the case, so the test does not depend on the order in which
        // objects are written.
        EXPECT_NEAR(row.heading, cases[row.record.intId - 1].turn, 1e-3);
    }
}

// The hose turns about the vertical only: towards its end in the ground
// plane, however high the end is, and as long as the whole way there.
TEST_F(TransformTest, WeldHosePointsAtItsEndInTheGroundPlane) {
    struct Case {
        RwV3d from, to;
    } cases[] = {
        {{0, 0, 0}, {0.3f, 1, 0.3f}}, {{0.5f, 0.2f, -1}, {0, 2, -0.6f}}, {{0, 0, 0}, {0, 0, -1}},
        {{1, 1, 1}, {1.4f, 1, 1}},    {{0, 0, 0}, {-0.2f, 3, -0.6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x << " " << c.to.y << " " << c.to.z);
        // The hose starts at the origin, unturned and unscaled, so whatever the matrix shows
        // afterwards was put there by RestretchWeldHose.
        const RwClump ends[2] = {point_at(c.from), point_at(c.to)}, hose = point_at({});
        context.weldHose = hose;
        context.weldHoseEnds[0] = ends[0];
        context.weldHoseEnds[1] = ends[1];
        // With a rest length of 0.5 the stretch is twice the distance: the third case spans 1, so
        // its z axis must come out 2 long.
        context.weldHoseRestLength = 0.5f;
        RestretchWeldHose(context);
        const RwMatrix m = RwCreateMatrix();
        RwGetClumpLTM(hose, m);
        const RwV3d d{c.to.x - c.from.x, c.to.y - c.from.y, c.to.z - c.from.z};
        // Row 2 is where the hose's own z axis points.
        const float zx = RwGetMatrixElement(m, 2, 0), zy = RwGetMatrixElement(m, 2, 1),
                    zz = RwGetMatrixElement(m, 2, 2);
        // Heading is measured from +z towards +x. In the fourth case the offset is (0.4, 0, 0),
        // which gives a quarter turn.
        EXPECT_NEAR(std::atan2(zx, zz), std::atan2(d.x, d.z), 1e-4);
        EXPECT_NEAR(zy, 0, 1e-6);
        // The stretch uses the full distance, height included. In the last case that is about
        // 3.07, a factor of 6.13, where the ground distance of 0.63 alone would give only 1.26.
        EXPECT_NEAR(std::sqrt(zx * zx + zz * zz), std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / 0.5f, 1e-4);
        // Row 3 holds the translation. Only x and z are compared with the starting end.
        EXPECT_NEAR(RwGetMatrixElement(m, 3, 0), c.from.x, 1e-6);
        EXPECT_NEAR(RwGetMatrixElement(m, 3, 2), c.from.z, 1e-6);
        RwDestroyMatrix(m);
        for (RwClump clump : {ends[0], ends[1], hose}) RwDestroyClump(clump);
    }
    // The clumps were destroyed in the loop, so the context must not keep their handles when the
    // fixture is torn down.
    context.weldHose = 0;
    context.weldHoseEnds[0] = context.weldHoseEnds[1] = 0;
}

TEST_F(TransformTest, MoveClumpMovesMillPartsOnlyAndAnswersZero) {
    const RwClump robot = create(record("KO9", 1));
    ASSERT_NE(robot, 0u);
    RwV3d before, after;
    RwGetClumpOrigin(robot, &before);
    // The answer is 0 whether or not anything moved, so only the origins before and after can tell
    // the two cases apart.
    EXPECT_EQ(SimMoveClump(1, 0, 1, 0, 0, 0.5f, 0, 0), 0);
    RwGetClumpOrigin(robot, &after);
    EXPECT_NEAR(after.x, before.x, 1e-6);

    const RwClump mill = create(record("1000VDR", 2), 2, 0, 0);
    ASSERT_NE(mill, 0u);
    EXPECT_EQ(SimMoveClump(2, 0, 0, 0, 1, 0.25f, 0, 0), 0);
    RwGetClumpOrigin(mill, &after);
    EXPECT_NEAR(after.z, 0.25f, 1e-5);
    // Had the move been added to the previous one, z would be 0.75. x going to 0 shows that the
    // mill's own placement at creation is replaced as well.
    EXPECT_EQ(SimMoveClump(2, 0, 0, 0, 1, 0.5f, 0, 1), 0);  // replaces the part's transform
    RwGetClumpOrigin(mill, &after);
    EXPECT_NEAR(after.x, 0, 1e-5);
    EXPECT_NEAR(after.z, 0.5f, 1e-5);
}

TEST_F(TransformTest, CapacityIsStoredInTheRecord) {
    create(record("TABLE", 5));
    ASSERT_EQ(SimSetObjectCapacity(5, 3), 1);
    EXPECT_EQ(ObjectRecord(FindObjectByIntID(context, 5))->capacity, 3);
    // No object 6 was created, so there is no record to store the capacity in and the call answers
    // 0.
    EXPECT_EQ(SimSetObjectCapacity(6, 3), 0);
}

}  // namespace
}  // namespace ko3d::test
