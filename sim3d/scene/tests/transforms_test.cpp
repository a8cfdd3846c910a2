// Object transforms: positions through the mirrored interface, headings,
// the scale limits, machine parts moved by tag, capacity.
#include <gtest/gtest.h>

#include "sim3d/scene/object_transforms.h"
#include "sim3d/scene/tests/scene_fixture.h"

namespace ko3d::test {
namespace {

class TransformTest : public SceneFixture {};

TEST_F(TransformTest, PositionsMirrorXAndHeadingsAreKept) {
    const RwClump box = create(record("BOX", 1));
    ASSERT_NE(box, 0u);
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
    EXPECT_NEAR(GetClumpJointAngle(box), -45, 1e-3);
    RwGetClumpOrigin(box, &at);
    EXPECT_NEAR(at.x, -1, 1e-5);

    EXPECT_EQ(SimGetObjectPosition(77, &x, &y, &z, &heading), 0);
    ASSERT_FALSE(objectsHost.boxes.empty());
    EXPECT_NE(objectsHost.boxes.back().text.find("Cant find Object by Internal ID 77"), std::string::npos);
}

TEST_F(TransformTest, HeadingsOfOppositeTurnsDifferInSign) {
    const RwClump left = create(record("BOX", 1)), right = create(record("BOX", 2));
    SimRotateObject(1, 30);
    SimRotateObject(2, -30);
    EXPECT_NEAR(GetClumpAngleY(left), 30, 1e-3);
    EXPECT_NEAR(GetClumpAngleY(right), -30, 1e-3);
}

TEST_F(TransformTest, ConveyorsAreNotTurned) {
    const RwClump belt = create(record("BOX", 3));
    std::strcpy(ObjectRecord(belt)->type, "CNV");
    EXPECT_EQ(SimRotateObject(3, 45), 0);
    EXPECT_NEAR(GetClumpJointAngle(belt), 0, 1e-4);
}

TEST_F(TransformTest, ScalesMultiplyInTheirOrderWithinTheLimits) {
    create(record("BOX", 1));
    koObjectData* r = ObjectRecord(FindObjectByIntID(context, 1));
    r->scale[0] = r->scale[1] = r->scale[2] = 1;
    ASSERT_EQ(SimScaleObject(1, 2, 1, 1), 1);
    EXPECT_FLOAT_EQ(r->scale[0], 2);
    EXPECT_FLOAT_EQ(r->scale[1], 1);
    EXPECT_EQ(SimScaleObject(1, 25, 1, 1), 0);  // 50 is beyond 20.001
    EXPECT_FLOAT_EQ(r->scale[0], 2);
    ASSERT_EQ(SimScaleObject(1, 1, 3, 4), 1);  // the record's second value takes fz, its third fy
    EXPECT_FLOAT_EQ(r->scale[1], 4);
    EXPECT_FLOAT_EQ(r->scale[2], 3);
    EXPECT_EQ(SimScaleObject(1, 1, 0.001f, 1), 0);
}

TEST_F(TransformTest, MoveClumpMovesMillPartsOnlyAndAnswersZero) {
    const RwClump robot = create(record("KO9", 1));
    ASSERT_NE(robot, 0u);
    RwV3d before, after;
    RwGetClumpOrigin(robot, &before);
    EXPECT_EQ(SimMoveClump(1, 0, 1, 0, 0, 0.5f, 0, 0), 0);
    RwGetClumpOrigin(robot, &after);
    EXPECT_NEAR(after.x, before.x, 1e-6);

    const RwClump mill = create(record("1000VDR", 2), 2, 0, 0);
    ASSERT_NE(mill, 0u);
    EXPECT_EQ(SimMoveClump(2, 0, 0, 0, 1, 0.25f, 0, 0), 0);
    RwGetClumpOrigin(mill, &after);
    EXPECT_NEAR(after.z, 0.25f, 1e-5);
    EXPECT_EQ(SimMoveClump(2, 0, 0, 0, 1, 0.5f, 0, 1), 0);  // replaces the part's transform
    RwGetClumpOrigin(mill, &after);
    EXPECT_NEAR(after.x, 0, 1e-5);
    EXPECT_NEAR(after.z, 0.5f, 1e-5);
}

TEST_F(TransformTest, CapacityIsStoredInTheRecord) {
    create(record("TABLE", 5));
    ASSERT_EQ(SimSetObjectCapacity(5, 3), 1);
    EXPECT_EQ(ObjectRecord(FindObjectByIntID(context, 5))->capacity, 3);
    EXPECT_EQ(SimSetObjectCapacity(6, 3), 0);
}

}  // namespace
}  // namespace ko3d::test
