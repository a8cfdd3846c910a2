// The cell devices' builders on the generated resource models: the records
// they complete, the weld cable built once, the gun's gripping vertex from
// the cell file, the POSTER's rails and the CNC cube's opacity.
#include <cmath>

#include "sim3d/cell/device_builders.h"
#include "sim3d/cell/tests/cell_fixture.h"

namespace ko3d::test {
namespace {

// Devices are built through the fixture's create call, and the tests then read the vertices, parts
// and record fields the builders leave behind. The engine mode and the cell file are inputs to a
// build, so a test sets them before it creates the device. SetUp selects kModeKelvast, and the
// weld gun test switches modes because the type recorded for a gun, and whether it is built at
// all, depend on it. PosterLowerRails is checked on its own, without a scene.
class Devices : public CellFixture {
protected:
    void SetUp() override {
        CellFixture::SetUp();
        engine().mode = kModeKelvast;
    }
    RwClump make(const char* type, int id, const char* name = nullptr, float x = 0) {
        return create(record(type, id, name), x, 0, 0);
    }
};

TEST_F(Devices, AWeldStationRecordsItsPathWhateverTheCallerGave) {
    koObjectData r = record("WELDST", 1);
    // These two values are deliberately wrong for a weld station, so finding 3 and 64 afterwards
    // shows that the builder overwrites them.
    r.approachVertex = 9;
    r.capacity = 2;
    const RwClump station = create(r);
    ASSERT_NE(station, 0u);
    EXPECT_EQ(ObjectRecord(station)->approachVertex, 3);
    EXPECT_EQ(ObjectRecord(station)->capacity, 64);
    EXPECT_EQ(ObjectRecord(station)->linkedClump, RwFindTaggedClump(station, 1));
    EXPECT_EQ(RwGetClumpState(RwFindTaggedClump(station, 11)), rwOFF);
    RwV3d first, last;
    RwGetClumpVertex(station, 3, &first);
    // The path has 64 vertices starting at number 3, so its last one is 3 + 64 - 1 = 66. Both ends
    // must lie 0.03 from the centre at x = -0.3, z = 0.
    RwGetClumpVertex(station, 66, &last);
    EXPECT_NEAR(first.z, 0.03f, 1e-6);  // the circle starts straight ahead of its centre
    EXPECT_NEAR(first.y, 1.025f, 1e-6);
    EXPECT_NEAR(std::hypot(last.x + 0.3f, last.z), 0.03f, 1e-6);
}

TEST_F(Devices, TheWeldCableIsBuiltOnceWhenGunAndMachineBothStand) {
    const RwClump gun = make("WELDGUN", 1, "GUN1");
    ASSERT_NE(gun, 0u);
    EXPECT_EQ(ObjectRecord(gun)->typeIndex, FindObjectType("GUNSTAND"));
    // A gun alone gives no cable; it appears when the first WELDING machine joins, and the second
    // machine must leave the same clump in place.
    EXPECT_EQ(context.weldCable, 0u);
    ASSERT_NE(make("WELDING", 2, "WELDING1", 1), 0u);
    const RwClump cable = context.weldCable;
    EXPECT_NE(cable, 0u);
    ASSERT_NE(make("WELDING", 3, "WELDING2", 2), 0u);
    EXPECT_EQ(context.weldCable, cable);
}

TEST_F(Devices, TheGunsGrippingVertexComesFromTheCellFile) {
    engine().mode = kModeCellSimulation;
    // The cell file has to be written before the gun is made, since the gripping point goes into
    // the model as a vertex during the build. The checks show fixed offsets added to the file's
    // values: y is 0.2 + 0.19545 = 0.39545 and z is 0.3 - 0.07045 = 0.22955.
    write_cell("[GripperFromWeldingPoint]\nX=0.1\nY=0.2\nZ=0.3\n");
    const RwClump gun = make("WELDGUN", 1, "GUN1");
    ASSERT_NE(gun, 0u);
    EXPECT_EQ(ObjectRecord(gun)->typeIndex, FindObjectType("GUN"));
    RwV3d grip, hook;
    // On a gun the record's capacity and digitalInput hold vertex numbers, here of the gripping
    // point and the hook, not an amount or a channel.
    RwGetClumpVertex(gun, ObjectRecord(gun)->capacity, &grip);
    EXPECT_NEAR(grip.x, 0.1f, 1e-6);
    EXPECT_NEAR(grip.y, 0.39545f, 1e-6);
    EXPECT_NEAR(grip.z, 0.22955f, 1e-6);
    RwGetClumpVertex(gun, ObjectRecord(gun)->digitalInput, &hook);
    EXPECT_NEAR(hook.y, 0.1595f, 1e-6);
    engine().mode = kModeTovrana;
    EXPECT_EQ(make("WELDGUN", 2, "GUN2"), 0u);  // no gun in a production line
}

TEST_F(Devices, JigsRecordTheirReferenceVerticesAndHideTheirSlots) {
    const RwClump jig = make("WELDJIG1", 1);
    ASSERT_NE(jig, 0u);
    RwV3d first;
    // Jigs also keep vertex numbers in capacity and digitalInput, so code that reads these fields
    // must know the object's type.
    RwGetClumpVertex(jig, ObjectRecord(jig)->capacity, &first);
    EXPECT_NEAR(first.x, -0.005f, 1e-6);
    EXPECT_EQ(RwGetClumpState(RwFindTaggedClump(jig, 12)), rwOFF);
    const RwClump jigA = make("WELDJIGA", 2, nullptr, 1);
    ASSERT_NE(jigA, 0u);
    RwV3d second;
    RwGetClumpVertex(jigA, ObjectRecord(jigA)->digitalInput, &second);
    EXPECT_NEAR(second.y, 0.06f, 1e-6);
}

TEST(PosterRails, TheFrontLowerRailStandsBackByAThirdOfTheDepthUpToThirtyCentimetres) {
    // The rails stand 0.02 outside half the depth. For depth 0.6 that is 0.32, less a third of the
    // depth, 0.2, giving 0.12 in front; for 0.9 it is 0.47 less the capped 0.3, giving 0.17. The
    // last case, only 0.2 wide, has no set-back, so front and back mirror each other.
    struct Case {
        float w, d, front, back;
    } cases[] = {{1.2f, 0.6f, 0.12f, -0.32f}, {1.2f, 0.9f, 0.17f, -0.47f}, {0.2f, 0.6f, 0.32f, -0.32f}};
    for (const Case& k : cases) {
        const PosterRails r = PosterLowerRails(k.w, k.d);
        EXPECT_NEAR(r.frontZ, k.front, 1e-6) << k.w << " " << k.d;
        EXPECT_NEAR(r.backZ, k.back, 1e-6) << k.w << " " << k.d;
    }
}

TEST_F(Devices, APosterIsATableTopAtTableHeightAndACubeWithoutMaterialIsSeeThrough) {
    koObjectData p = record("POSTER", 1);
    p.scale[0] = 1.2f;
    p.scale[1] = 0.6f;
    const RwClump poster = create(p, 2, 0, 2);
    ASSERT_NE(poster, 0u);
    RwV3d origin;
    RwGetClumpOrigin(poster, &origin);
    // The poster was created at height 0, so the 0.8 comes from the builder.
    EXPECT_FLOAT_EQ(origin.y, 0.8f);
    EXPECT_EQ(RwGetClumpNumChildren(poster), 13);  // feet, 4 legs, 4 upper and 4 lower rails
    for (int material : {0, 1}) {
        // Adding the material to the id gives the two cubes different ids, 10 and 11, as both
        // stand in the scene together.
        koObjectData c = record("CNCCUBE", 10 + material);
        c.material = material;
        const RwClump cube = create(c, 0, 0.5f, 0);
        ASSERT_NE(cube, 0u);
        const RwClump block = RwGetClumpChild(cube, 0);
        EXPECT_FLOAT_EQ(RwGetPolygonOpacity(RwGetClumpPolygon(block, 0)), material ? 1.0f : 0.7f);
        RwV3d at;
        RwGetClumpOrigin(cube, &at);
        EXPECT_FLOAT_EQ(at.y, 0.5f);  // at the given height, not a level
    }
}

TEST_F(Devices, AnEngraverWithoutItsPictureIsNotBuilt) {
    // Changing the first letter in the type's row makes the builder look for a picture that does
    // not exist. The row must be changed before make, which then returns 0.
    ObjectTypeRow(FindObjectType("LENGRV"))->bitmap1[0] = 'X';
    EXPECT_EQ(make("LENGRV", 1), 0u);
    const std::vector<std::string> l = lines();
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // reported.
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l.back(), "Error: Cannot read XENGRV0.BMP");
}

}  // namespace
}  // namespace ko3d::test
