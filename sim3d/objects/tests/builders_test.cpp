/*
 * Builds scene objects from koObjectData records and checks the clumps that result: their
 * measures, tags, visibility and children, and the messages shown when a build is refused. A test
 * fills a record, hands it to the fixture's create and reads the clump back, mostly in world
 * coordinates. The engine mode, the resource folder and the type and kinematics tables are shared
 * state that the builders read and in part rewrite, so they have to be set or reset before create
 * is called. Message boxes collect in objectsHost and are cleared before a step that counts them.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/profile/profile.h"
#include "sim3d/engine/language.h"
#include "sim3d/objects/char_width.h"
#include "sim3d/objects/table_builders.h"
#include "sim3d/objects/tests/objects_fixture.h"

namespace fs = std::filesystem;

namespace ko3d::test {
namespace {

class Builders : public ObjectsFixture {
protected:
    // The lowest and highest world y of a clump's own vertices after its origin.
    static std::pair<float, float> y_range(RwClump clump) {
        // The bounds start inverted so that the first vertex read sets both. Vertices count from 1
        // and the first is the clump's origin, so the loop starts at 2. Children are not visited,
        // and a clump with nothing but its origin returns the inverted bounds.
        float low = 1e9f, high = -1e9f;
        for (int n = 2; n <= RwGetClumpNumVertices(clump); ++n) {
            const RwV3d v = world_vertex(clump, n);
            low = std::min(low, v.y);
            high = std::max(high, v.y);
        }
        return {low, high};
    }
    static RwV3d origin(RwClump clump) {
        RwV3d o;
        RwGetClumpOrigin(clump, &o);
        return o;
    }
};

// Every type of the catalogue is built from the generated resources, in a
// set-up and in a simulation mode, except those that cannot be instantiated.
TEST_F(Builders, EveryCatalogueTypeBuildsFromTheGeneratedResources) {
    // DEMO_PART takes its model name from the context and not from the record, so it must be set
    // before the loop reaches that type.
    context.demoPartModel = "PART1_0";
    for (int mode : {kModeKelvast, kModeCellSimulation, kModeCimSimulation}) {
        engine().mode = mode;
        for (int row = 0; row < kObjectTypeCount; ++row) {
            const std::string type = ObjectTypeTable()[row].typeName;
            // These four types must give no clump, and they must do so without a message: the
            // check for an empty box list below applies to them too.
            const bool none = type == "PART" || type == "POSTER" || type == "WELDGUN" || type == "CNCCUBE";
            koObjectData r = record(type.c_str(), 1000 + row);
            // Names the builders turn into file names: a model, a bitmap, characters.
            if (type == "RWXNAME") std::strcpy(r.name, "ANALOG");
            if (type == "TEXT") std::strcpy(r.name, "dio");
            if (type == "TEXT3D") std::strcpy(r.name, "AB");
            // Cleared for each type, so that a message found below belongs to the type named in
            // the failure text.
            objectsHost.boxes.clear();
            const RwClump clump = create(r, 0.1f * static_cast<float>(row), 0, 0);
            EXPECT_EQ(clump != 0, !none) << type << " in mode " << mode;
            EXPECT_TRUE(objectsHost.boxes.empty())
                << type << ": " << (objectsHost.boxes.empty() ? "" : objectsHost.boxes[0].text);
            // The same ids come round again in the next mode, so each object leaves the scene
            // before then.
            if (clump) DestroySceneObject(clump);
        }
    }
}

TEST_F(Builders, BoxesBallsAndCylindersRestOnTheirGroundPoint) {
    struct Case {
        const char* type;
        float sx, sy, sz;
        float low, high;
    };
    // Bottoms are expected 0.0001 above the 0.8 given to create. The height is scale[1] for the
    // boxes and the upright cylinder, so 0.04 and 0.1, but it is the diameter in scale[0] for the
    // lying cylinder and the ball, so 0.04 and 0.05.
    const Case cases[] = {{"BOX", 0.1f, 0.04f, 0.06f, 0.8001f, 0.8401f},
                          {"WELDBOX", 0.1f, 0.04f, 0.06f, 0.8001f, 0.8401f},
                          {"CYLINDER", 0.04f, 0.1f, 0, 0.8001f, 0.9001f},
                          {"HCYLINDER", 0.04f, 0.1f, 0, 0.8001f, 0.8401f},
                          {"BALL", 0.05f, 0, 0, 0.8001f, 0.8501f}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        koObjectData r = record(c.type, ++id);
        r.scale[0] = c.sx;
        r.scale[1] = c.sy;
        r.scale[2] = c.sz;
        const RwClump clump = create(r, 0, 0.8f, 0);
        ASSERT_NE(clump, 0u);
        const auto [low, high] = y_range(clump);
        EXPECT_NEAR(low, c.low, 2e-4);
        EXPECT_NEAR(high, c.high, 2e-4);
    }
}

TEST_F(Builders, AnHorizontalCylinderLiesAlongZ) {
    koObjectData r = record("HCYLINDER", 1);
    // scale[0] is the thickness and scale[1] the length. A length of 0.1 centred on the object's
    // origin reaches from -0.05 to 0.05 in z.
    r.scale[0] = 0.04f;
    r.scale[1] = 0.1f;
    const RwClump clump = create(r);
    float zmin = 1, zmax = -1;
    for (int n = 2; n <= RwGetClumpNumVertices(clump); ++n) {
        zmin = std::min(zmin, world_vertex(clump, n).z);
        zmax = std::max(zmax, world_vertex(clump, n).z);
    }
    EXPECT_NEAR(zmin, -0.05f, 1e-5);
    EXPECT_NEAR(zmax, 0.05f, 1e-5);
}

TEST_F(Builders, MaterialGivesOpacityAndSurface) {
    struct Case {
        int material;
        float opacity, diffuse;
    };
    // Of the materials tried only 0 is translucent, at 0.7. The others are opaque and differ in
    // how much diffuse light they return.
    const Case cases[] = {{0, 0.7f, 0.7f}, {1, 1.0f, 0.5f}, {3, 1.0f, 0.2f}, {7, 1.0f, 0.4f}};
    int id = 0;
    for (const Case& c : cases) {
        koObjectData r = record("BOX", ++id);
        r.material = c.material;
        // Green is the middle byte of a colour value, so this must come out as green 1 and red 0.
        r.color = 0x00ff00;
        const RwPolygon p = RwGetClumpPolygon(create(r), 0);
        EXPECT_FLOAT_EQ(RwGetPolygonOpacity(p), c.opacity) << c.material;
        RwReal a, d, s, red, green, blue;
        RwGetPolygonSurface(p, &a, &d, &s);
        EXPECT_FLOAT_EQ(d, c.diffuse) << c.material;
        RwGetPolygonColor(p, &red, &green, &blue);
        EXPECT_FLOAT_EQ(green, 1);
        EXPECT_FLOAT_EQ(red, 0);
    }
}

TEST_F(Builders, AWeldPlateGetsFiveReferencePointsAtMidHeight) {
    koObjectData r = record("WPLATE1", 1);
    r.scale[0] = 0.2f;
    r.scale[1] = 0.01f;
    r.scale[2] = 0.1f;
    const RwClump plate = create(r);
    const int n = RwGetClumpNumVertices(plate);
    // The reference points are the last five vertices of the plate, so the first of them is n - 4
    // and the fifth is n. The first lies at the corner (-0.1, 0.05), half the width of 0.2 and
    // half the depth of 0.1. Mid height is half of 0.01 plus the 0.0001 ground gap, hence 0.0051.
    const RwV3d last = world_vertex(plate, n), first = world_vertex(plate, n - 4);
    EXPECT_NEAR(last.x, 0, 1e-6);
    EXPECT_NEAR(last.y, 0.0051f, 1e-6);
    EXPECT_NEAR(first.x, -0.1f, 1e-6);
    EXPECT_NEAR(first.z, 0.05f, 1e-6);
}

TEST_F(Builders, TablesCutTheirShelfAndStandAtTheTopHeight) {
    struct Case {
        float x, y, cut;
    };
    // One case for each branch of TableShelfCut: a third of the depth (0.6 / 3 = 0.2), the fixed
    // 0.3 from a depth of 0.8 on, and no cut because a width of 0.2 is not above the limit.
    const Case cases[] = {{1.2f, 0.6f, 0.2f}, {1.2f, 0.9f, 0.3f}, {0.2f, 0.6f, 0}};
    int id = 0;
    for (const Case& c : cases) {
        // The sum only labels the case in a failure: 1.2 and 0.6 show up as about 12.6.
        SCOPED_TRACE(c.x * 10 + c.y);
        EXPECT_FLOAT_EQ(TableShelfCut(c.x, c.y), c.cut);
        koObjectData r = record("TABLE", ++id);
        r.scale[0] = c.x;
        r.scale[1] = c.y;
        const RwClump table = create(r);
        ASSERT_NE(table, 0u);
        EXPECT_FLOAT_EQ(origin(table).y, 0.8f);
        // Vertex 1 is (X/2, 0, Y/2); vertex 5 is the shelf's front corner.
        RwV3d front;
        // The vertex is read in the table's own frame, where the top surface is 0. That is why the
        // shelf is at -0.584 here, while the origin above is checked at its world height of 0.8.
        RwGetClumpVertex(table, 5, &front);
        EXPECT_NEAR(front.z, c.y / 2 - c.cut, 1e-6);
        EXPECT_NEAR(front.y, -0.584f, 1e-6);
        // The first leg profile stands 0.004 above the floor at the corner.
        const RwV3d leg = origin(RwGetClumpChild(table, 1));
        // Child 0 is the clump with the levelling feet, so the legs start at child 1. Its origin
        // is at 0.004 - 0.8 in the table and so at 0.004 in the world.
        EXPECT_NEAR(leg.y, 0.004f, 1e-5);
        EXPECT_NEAR(leg.x, c.x / 2 + 0.02f, 1e-5);
    }
}

TEST_F(Builders, TheWeldTableCurtainIsHiddenAndTagged) {
    koObjectData r = record("WTABLE", 1);
    r.scale[0] = 1;
    r.scale[1] = 1;
    // The curtain is looked up by its tag and not by its place among the children, which depends
    // on how many profiles were added before it.
    const RwClump curtain = RwFindTaggedClump(create(r), 10);
    ASSERT_NE(curtain, 0u);
    EXPECT_EQ(RwGetClumpState(curtain), rwOFF);
}

TEST_F(Builders, AShelfRackHasAWallPerColumnAndOneMore) {
    koObjectData r = record("NXMAS", 1);
    // capacity is the number of columns and digitalInput the number of levels. Three levels need
    // four shelves in each column.
    r.capacity = 2;
    r.digitalInput = 3;
    const RwClump rack = create(r);
    ASSERT_NE(rack, 0u);
    // Each block has 8 vertices after the origin: wall, 4 shelves, wall, 4 shelves, wall.
    const int blocks = (RwGetClumpNumVertices(rack) - 1) / 8;
    // Three walls and two columns of four shelves make 11 blocks, which is 88 vertices after the
    // origin.
    EXPECT_EQ(blocks, 3 + 2 * 4);
    const float walls[] = {0, 0.238f, 0.476f};
    for (int k = 0; k < 3; ++k) {
        // A wall and its four shelves are five blocks, so walls are blocks 0, 5 and 10 and their
        // vertices begin at 2, 42 and 82. The mean x of the eight corners is the middle of the
        // wall.
        const int first = 2 + 8 * (5 * k);
        float mid = 0;
        for (int n = first; n < first + 8; ++n) mid += world_vertex(rack, n).x / 8;
        EXPECT_NEAR(mid, walls[k], 1e-5) << k;
    }
    r = record("NXMAS", 2);
    // A rack without columns is refused, just like one that is too large.
    r.capacity = 0;
    EXPECT_EQ(create(r), 0u);
    // The largest rack builds; one more column or level is refused.
    struct Size {
        int columns, levels;
        bool builds;
    };
    // The limit holds for each count by itself. 100 x 100 builds, while 101 x 1 is refused
    // although it has far fewer places.
    const Size sizes[] = {{100, 100, true}, {101, 1, false}, {1, 101, false}, {100000, 1, false}, {1, 100000, false}};
    int intId = 10;
    for (const Size size : sizes) {
        r = record("NXMAS", intId++);
        r.capacity = size.columns;
        r.digitalInput = size.levels;
        EXPECT_EQ(create(r) != 0u, size.builds) << size.columns << " x " << size.levels;
    }
}

TEST_F(Builders, TheDigitalPanelChecksItsChannelsAndController) {
    koObjectData twelve = record("DIGITALIO", 1);
    twelve.capacity = 12;
    // A channel count other than 8 or 16 stops the build, whereas the bad controller ID further
    // down only brings a message.
    EXPECT_EQ(create(twelve), 0u);
    ASSERT_EQ(objectsHost.boxes.size(), 1u);
    EXPECT_EQ(objectsHost.boxes[0].text, "Fatal Error:\nThe N parameter for DIGITALIO can be 8 or 16 only.");

    engine().mode = kModeCellSimulation;
    objectsHost.boxes.clear();
    koObjectData thirty = record("DIGITALIO", 2);
    thirty.capacity = 16;
    thirty.digitalInput = 30;
    const RwClump panel = create(thirty);
    ASSERT_NE(panel, 0u);
    ASSERT_EQ(objectsHost.boxes.size(), 1u);
    EXPECT_EQ(objectsHost.boxes[0].text, "Fatal Error:\nThe M parameter for DIGITALIO is not a valid controller ID.");
    // The panel is still built, and its own record now names controller 1 in place of the invalid
    // 30.
    EXPECT_EQ(ObjectRecord(panel)->digitalInput, 1);
    // Sixteen channels give two rows of sixteen lamps, each lamp a child clump.
    EXPECT_EQ(RwGetClumpNumChildren(panel), 32);
    // Lamps 8..15 of a row lie 0.04 further in z than lamps 0..7.
    const RwV3d lamp0 = world_vertex(RwGetClumpChild(panel, 0), 1);
    // The same vertex is taken from both lamps, so their difference is the offset between the
    // lamps whatever their shape.
    const RwV3d lamp8 = world_vertex(RwGetClumpChild(panel, 8), 1);
    EXPECT_NEAR(lamp8.z - lamp0.z, 0.04f, 1e-6);
}

TEST_F(Builders, ASlideBaseHomesItsCarriageInTheCell) {
    struct Case {
        int mode;
        float carriageX;
        float connectY;
    };
    // In the cell simulation the carriage goes to its home end, half of the 1.0 slide length from
    // the middle, so to -0.5. In the CIM simulation it stays at 0, and the connect point is lower.
    const Case cases[] = {{kModeCellSimulation, -0.5f, 0.018f}, {kModeCimSimulation, 0, 0.0075f}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Building a slide leaves its connect point in the shared type row. The reset makes sure
        // that the second case does not start from a row the first has changed.
        ResetObjectTypeTable();
        engine().mode = c.mode;
        koObjectData r = record("LSB", ++id);
        r.slideLength = 1.0f;
        r.scale[1] = 0.095f;
        r.digitalInput = 0;
        const RwClump slide = create(r);
        ASSERT_NE(slide, 0u);
        // Tag 51 is the carriage, the same number that the kinematics table gives for LSB below.
        const RwClump carriage = RwFindTaggedClump(slide, 51);
        RwV3d at;
        RwGetClumpOrigin(carriage, &at);
        EXPECT_NEAR(at.x, c.carriageX, 1e-5);
        EXPECT_FLOAT_EQ(ObjectTypeRow(FindObjectType("LSB"))->connectPoint[1], c.connectY);
        EXPECT_EQ(GetKinematicsTag("LSB_S_M_1", 1), 50);
        EXPECT_EQ(GetKinematicsTag("LSB", 3), 51);
    }
}

TEST_F(Builders, RobotVariantsRewriteTheirRowsOncePerProcess) {
    // The order of modes is the point here. The first KO9, built in the CIM simulation, switches
    // its row to the CIM model, and the second keeps that row although the mode is now the cell
    // simulation.
    engine().mode = kModeCimSimulation;
    ASSERT_NE(create(record("KO9", 1)), 0u);
    EXPECT_STREQ(ObjectTypeRow(FindObjectType("KO9"))->modelFile, "KO9CIM.RWX");
    EXPECT_FLOAT_EQ(FindKinematicsRow("KO9")->ToolLength, 211000);
    EXPECT_FLOAT_EQ(FindKinematicsRow("KO9")->ShoulderHeight, 388000);
    engine().mode = kModeCellSimulation;
    ASSERT_NE(create(record("KO9", 2)), 0u);
    EXPECT_STREQ(ObjectTypeRow(FindObjectType("KO9"))->modelFile, "KO9CIM.RWX");

    // Both tables go back to their initial rows, so KO4 is rewritten by a first build in the cell
    // simulation and not by anything left from above.
    ResetObjectTypeTable();
    ResetKinematicsTable();
    ASSERT_NE(create(record("KO4", 3)), 0u);
    EXPECT_STREQ(ObjectTypeRow(FindObjectType("KO4"))->modelFile, "KO4CELL.RWX");
    EXPECT_FLOAT_EQ(FindKinematicsRow("KO4")->BaseHeightOffset, 0.005f);
    EXPECT_FLOAT_EQ(FindKinematicsRow("KO4")->ToolLength, 145000);
}

TEST_F(Builders, RobotsStandAtTheirPlacementAndTheFirstIsTheMainRobot) {
    struct Case {
        const char* type;
        int placement;
        float y;
    };
    // create is given y = 0 throughout, so the heights come from the placement and the type.
    // Placement 2 puts a KO5 at 1.2, and 7 lies outside the table and gives the same 0.8 as 0.
    // PNEUST and SQRAS have heights of their own.
    const Case cases[] = {{"KO5", 0, 0.8f}, {"KO5", 2, 1.2f}, {"KO5", 7, 0.8f}, {"PNEUST", 0, 0.06f}, {"SQRAS", 0, 0}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.placement));
        koObjectData r = record(c.type, ++id);
        r.placement = c.placement;
        const RwClump robot = create(r, 1, 0, 2);
        ASSERT_NE(robot, 0u);
        EXPECT_NEAR(origin(robot).y, c.y, 1e-6);
    }
    // Four more objects were built after the KO5 with id 1, and none of them has taken over as
    // main robot.
    EXPECT_EQ(context.mainRobot, FindObjectByIntID(context, 1));
    EXPECT_NE(RwFindTaggedClump(FindObjectByIntID(context, 1), 54), 0u);  // the KO5's flange
}

TEST_F(Builders, AKo5sFlangeIsAThinPlateWithItsRimAtTheBaseHeight) {
    engine().mode = kModeCellSimulation;
    const RwClump flange = RwFindTaggedClump(create(record("KO5", 1)), 54);
    ASSERT_NE(flange, 0u);
    // The six-sided plate (radius 0.06) and the 20-sided rim (radius 0.087),
    // told apart by their distance from the axis, in the flange's own frame.
    float plateLow = 1e9f, plateHigh = -1e9f, rimLow = 1e9f, rimHigh = -1e9f;
    for (int n = 2; n <= RwGetClumpNumVertices(flange); ++n) {
        RwV3d v;
        RwGetClumpVertex(flange, n, &v);
        // Corners of the six-sided plate are all 0.06 from the axis and those of the rim 0.087, so
        // a limit of 0.07 parts them. The rim's centre is at 0 and would otherwise be counted as
        // plate.
        const float radius = std::hypot(v.x, v.z);
        if (radius < 0.05f) continue;  // the rim's centre
        // The two references pick which pair of bounds this vertex updates, so one loop measures
        // both shapes.
        float& low = radius > 0.07f ? rimLow : plateLow;
        float& high = radius > 0.07f ? rimHigh : plateHigh;
        low = std::min(low, v.y);
        high = std::max(high, v.y);
    }
    EXPECT_NEAR(plateLow, 0.095f, 1e-5);
    EXPECT_NEAR(plateHigh, 0.115f, 1e-5);
    // The rim is flat, so its lowest and highest points agree. It lies level with the underside of
    // the plate, which is 0.02 thick.
    EXPECT_NEAR(rimLow, 0.095f, 1e-5);
    EXPECT_NEAR(rimHigh, 0.095f, 1e-5);
}

TEST_F(Builders, ARobotOnASlideStandsOnItsBlockOrTheSlideModel) {
    engine().mode = kModeCellSimulation;
    koObjectData r = record("KO5", 1);
    r.slideLength = 0.5f;
    r.scale[1] = 0.1f;
    r.capacity = 633;
    const RwClump ko5 = create(r);
    ASSERT_NE(ko5, 0u);
    // The white block under the KO5 is 0.8 long (slide plus 0.3) along z.
    float zmin = 1, zmax = -1;
    // The block belongs to the robot's own clump, so its vertices are found here without going
    // down into the child clumps of the arm.
    for (int n = 2; n <= RwGetClumpNumVertices(ko5); ++n) {
        zmin = std::min(zmin, world_vertex(ko5, n).z);
        zmax = std::max(zmax, world_vertex(ko5, n).z);
    }
    EXPECT_NEAR(zmax - zmin, 0.8f, 1e-5);
    r = record("KO9", 2);
    r.capacity = 633;
    r.slideLength = 0.5f;
    r.scale[1] = 0.1f;
    const RwClump ko9 = create(r);
    ASSERT_NE(ko9, 0u);
    EXPECT_NE(RwFindTaggedClump(ko9, 52), 0u);  // the LSB.RWX rail
    // In the cell simulation the KO9's own gripper is hidden for the cell's.
    EXPECT_EQ(RwGetClumpState(RwFindTaggedClump(ko9, FindKinematicsRow("KO9")->PartTag[6])), rwOFF);
}

TEST_F(Builders, PlacementOutsideTheHeightTableCountsAsZero) {
    struct Case {
        const char* type;
        int placement;
        float y;
    };
    // create is given y = 0.3, and only ANALOGREP with placement 1 stands there. Placements 9 and
    // -3 give the same 0.8 as 0, so values too large and negative are treated alike. The mill is
    // at 0.8 for both of its placements, and the cabinet stays on the floor.
    const Case cases[] = {{"ANALOGREP", 1, 0.3f},  {"ANALOGREP", 0, 0.8f}, {"ANALOGREP", 9, 0.8f},
                          {"ANALOGREP", -3, 0.8f}, {"MILL_M", 1, 0.8f},    {"MILL_M", 4, 0.8f},
                          {"PLCCAB", 5, 0}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.placement));
        koObjectData r = record(c.type, ++id);
        r.placement = c.placement;
        const RwClump clump = create(r, 0, 0.3f, 0);
        ASSERT_NE(clump, 0u);
        EXPECT_NEAR(origin(clump).y, c.y, 1e-6);
    }
}

TEST_F(Builders, CncHeightComesFromTheRecordWithinLimits) {
    struct Case {
        float given, height;
    };
    // A height of 0 means none was given and becomes 0.6. A height of 0.45 is kept, and 60 is
    // beyond the limit and falls back to 0.6 too.
    const Case cases[] = {{0, 0.6f}, {0.45f, 0.45f}, {60, 0.6f}};
    int id = 0;
    for (const Case& c : cases) {
        koObjectData r = record("MILL_M", ++id);
        r.scale[0] = r.scale[1] = 1;
        r.scale[2] = c.given;
        const RwClump mill = create(r);
        ASSERT_NE(mill, 0u);
        const RwClump model = RwGetClumpChild(mill, 0);
        // The generated CNC.RWX is 1.0 high: its top is the height.
        float top = 0;
        // The machine stands at 0.8, so that is taken off each world height. What is left is the
        // scaled height of the model itself.
        for (int n = 1; n <= RwGetClumpNumVertices(model); ++n) top = std::max(top, world_vertex(model, n).y - 0.8f);
        EXPECT_NEAR(top, c.height, 2e-3) << c.given;
        EXPECT_NE(RwGetPolygonTexture(RwFindTaggedPolygon(model, 1)), 0u);
    }
}

TEST_F(Builders, NamesThatWouldLeaveTheResourceFolderAreUnreadable) {
    struct Case {
        const char* type;
        const char* name;
        const char* message;
    };
    // Names with a slash, a backslash or a leading "..", are refused, even one that names a real
    // subfolder such as Text/065. The message is the one for an unreadable file and repeats the
    // name as given. The TEXT3D case has no message listed, so there only the failed build is
    // checked.
    const Case cases[] = {{"RWXNAME", "../ANALOG", "Fatal Error:\nCannot read script ../ANALOG.RWX"},
                          {"RWXNAME", "Text/065", "Fatal Error:\nCannot read script Text/065.RWX"},
                          {"TEXT", "..\\dio", "Error:\nIDS_CREATOBJErrorBitmapForTextCannotBeRead ..\\dio.BMP"},
                          {"TEXT3D", "A/B", nullptr}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        objectsHost.boxes.clear();
        EXPECT_EQ(create(record(c.type, ++id, c.name)), 0u);
        if (c.message) {
            ASSERT_EQ(objectsHost.boxes.size(), 1u);
            EXPECT_EQ(objectsHost.boxes[0].text, c.message);
        }
    }
    // The demo part's name reaches the builder through the context, and the same refusal must hold
    // on that path.
    context.demoPartModel = "../PART1_0";
    objectsHost.boxes.clear();
    EXPECT_EQ(create(record("DEMO_PART", 50)), 0u);
    ASSERT_EQ(objectsHost.boxes.size(), 1u);
    EXPECT_EQ(objectsHost.boxes[0].text, "Fatal Error:\nCannot read script ../PART1_0.RWX");
}

TEST_F(Builders, MissingModelsAndBitmapsAreReportedOnce) {
    // The test writes to the shared type row itself, since the bitmap name is read from there and
    // not from the record.
    std::strcpy(ObjectTypeRow(FindObjectType("USEROBJ0"))->bitmap1, "NOSUCH.bmp");
    EXPECT_EQ(create(record("USEROBJ0", 1)), 0u);
    ASSERT_EQ(objectsHost.boxes.size(), 1u);
    EXPECT_EQ(objectsHost.boxes[0].text, "Fatal Error:\nCannot read bitmap NOSUCH.bmp");
    // A model without tagged faces never reads its bitmaps.
    std::strcpy(ObjectTypeRow(FindObjectType("WS"))->bitmap1, "NOSUCH.bmp");
    EXPECT_NE(create(record("WS", 2)), 0u);
    // The WS row still names a missing bitmap, but the message is about the script: the model is
    // read first, and without it the build ends.
    std::strcpy(ObjectTypeRow(FindObjectType("WS"))->modelFile, "NOSUCH.RWX");
    objectsHost.boxes.clear();
    EXPECT_EQ(create(record("WS", 3)), 0u);
    EXPECT_EQ(objectsHost.boxes.at(0).text, "Fatal Error:\nCannot read script NOSUCH.RWX");
}

TEST_F(Builders, ATemplateWithoutItsModelIsTwoTaggedBlocks) {
    // For this type a missing model is no error. The builder makes a substitute, and the empty box
    // list below shows that nothing is reported.
    std::strcpy(ObjectTypeRow(FindObjectType("TEMPLATE"))->modelFile, "NOSUCH.RWX");
    const RwClump t = create(record("TEMPLATE", 1));
    ASSERT_NE(t, 0u);
    // The returned clump is itself the block tagged 1, and the second block is found beneath it
    // with tag 2.
    EXPECT_EQ(RwFindTaggedClump(t, 1), t);
    EXPECT_NE(RwFindTaggedClump(t, 2), 0u);
    EXPECT_TRUE(objectsHost.boxes.empty());
}

TEST_F(Builders, ThreeDimensionalTextAdvancesByEachCharactersWidth) {
    // The file name is the character code in three digits, so 'A' is 065 and 'd' is 100. The flag
    // chooses the folder.
    EXPECT_EQ(CharacterModelPath('A', false), "Text\\065.RWX");
    EXPECT_EQ(CharacterModelPath('d', true), "TextSolid\\100.RWX");
    const float widthA = ReadCharWidth("Text\\065.RWX");
    EXPECT_GT(widthA, 0);
    EXPECT_EQ(ReadCharWidth("Text\\NOSUCH.RWX"), -1);
    koObjectData ab = record("TEXT3D", 1, "AB");
    ab.digitalInput = 0;  // 1 would scale the text by its capacity
    const RwClump text = create(ab);
    ASSERT_NE(text, 0u);
    ASSERT_EQ(RwGetClumpNumChildren(text), 2);
    RwV3d a, b;
    RwGetClumpOrigin(RwGetClumpChild(text, 0), &a);
    RwGetClumpOrigin(RwGetClumpChild(text, 1), &b);
    // The second letter must start exactly one width of "A" after the first, so the distance
    // between the origins equals the width read from the model file.
    EXPECT_NEAR(b.x - a.x, widthA, 1e-5);
}

TEST_F(Builders, ATextSpriteNeedsItsBitmapAndDropsTheExternalId) {
    // The text is also the name of the bitmap. There is no HELLO.BMP among the resources, while
    // the dio bitmap used next can be read.
    koObjectData hello = record("TEXT", 1, "HELLO");
    EXPECT_EQ(create(hello), 0u);
    EXPECT_EQ(objectsHost.boxes.at(0).text, "Error:\nIDS_CREATOBJErrorBitmapForTextCannotBeRead HELLO.BMP");
    koObjectData dio = record("TEXT", 2, "dio");
    dio.extId = 44;
    const RwClump sprite = create(dio);
    ASSERT_NE(sprite, 0u);
    // The external id 44 is dropped from the stored record, so the sprite cannot be reached by it.
    EXPECT_EQ(ObjectRecord(sprite)->extId, 0);
    EXPECT_NEAR(origin(sprite).y, 1.2f, 1e-6);
}

TEST_F(Builders, TheDeleteQuestionFillsOnlyItsNameIntoTheLanguageText) {
    std::string pattern = ::testing::TempDir() + "ko3d_objects_XXXXXX";
    // mkdtemp writes the final folder name over the X characters in the string, so pattern holds
    // the real path from here on.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern + "/";
    // The unnamed stream closes at the end of this statement, so the file is complete before the
    // settings are loaded.
    std::ofstream(folder + "Ko3DSim.ENG") << "[ApplicationStrings]\nDeleteObject=Remove %s (%d%%) %s %n?\n";
    // Profile files are cached, and without this the new language file might not be read.
    platform::profile_cache_clear();
    engine().hostFolder = folder;
    LoadLanguageSettings();
    engine().resourceFolder = KO3D_RESOURCE_DIR;
    RwSetShapePath(KO3D_RESOURCE_DIR, 1);
    engine().mode = kModeKelvast;
    const RwClump box = create(record("BOX", 1, "Crate"));
    objectsHost.boxes.clear();
    // The click is simulated: the picker reports the box as hit, so the position on screen plays
    // no part.
    picker.hit = {box, 0, {}};
    EXPECT_EQ(DeleteObjectOnClick(context, context.mainView, 0), 1);
    ASSERT_EQ(objectsHost.boxes.size(), 1u);
    // Only the first %s takes the name, and %% shrinks to one percent sign. The %d, the second %s
    // and the %n stay as plain text, because there is no value to go with them.
    EXPECT_EQ(objectsHost.boxes[0].text, "Remove Crate (%d%) %s %n?");
    fs::remove_all(folder);
}

}  // namespace
}  // namespace ko3d::test

namespace ko3d::test {
namespace {

class RobotPoses : public ObjectsFixture {};

TEST_F(RobotPoses, ProductionLineRobotsChangeTheirRows) {
    // The rows are changed during the build and depend on the mode, so this must come before the
    // first create.
    engine().mode = kModeCimSimulation;
    struct Case {
        const char* type;
        float foreArm;
        int axis4;
    };
    const Case cases[] = {
        {"MR5", 271661, 3}, {"BRC", 266837, 3}, {"HP3", 266837, 3}, {"LR200iC", 410000, 3}, {"IRB140", 380000, 3}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_NE(create(record(c.type, ++id)), 0u);
        EXPECT_FLOAT_EQ(FindKinematicsRow(c.type)->ForeArm, c.foreArm);
        EXPECT_EQ(FindKinematicsRow(c.type)->AxisCode[3], c.axis4);
    }
    EXPECT_EQ(FindKinematicsRow("MR5")->AxisCode[3], 3);  // the row's own value
}

TEST_F(RobotPoses, LitPartsAreBrightenedInTheProductionLine) {
    engine().mode = kModeCimSimulation;
    const RwClump robot = create(record("LR200iC", 1));
    ASSERT_NE(robot, 0u);
    const RwClump part = RwFindTaggedClump(robot, 112);
    ASSERT_NE(part, 0u);
    int brightened = 0, plain = 0;
    for (int n = 0; n < RwGetClumpNumPolygons(part); ++n) {
        const RwPolygon p = RwGetClumpPolygon(part, n);
        RwV3d normal;
        RwGetPolygonNormal(p, &normal);
        // A face counts as facing when its normal points almost straight along z, either way. Only
        // those faces may have polygon mode 1.
        const bool facing = std::fabs(normal.z) >= 0.9f;
        EXPECT_EQ(RwGetPolygonMode(p), facing ? 1 : 0);
        (facing ? brightened : plain)++;
    }
    // The part is a box, so two faces look along z and four do not. The counts also catch a part
    // without polygons, for which the loop above would check nothing.
    EXPECT_EQ(brightened, 2);
    EXPECT_EQ(plain, 4);
}

TEST_F(RobotPoses, TheCellSetUpShowsTheGripperTheCellGives) {
    engine().mode = kModeKelvast;
    const KinematicsEntry& ko9 = *FindKinematicsRow("KO9");
    struct Case {
        int gripper;
        int children;  // the block gripper's fingers, or the pneumatic model
    };
    // The gripper code travels in the record's capacity. Codes 613 and 614 give a block gripper
    // with two fingers, and 633 a single pneumatic model.
    const Case cases[] = {{613, 2}, {614, 2}, {633, 1}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gripper);
        koObjectData r = record("KO9", ++id);
        r.capacity = c.gripper;
        const RwClump robot = create(r);
        ASSERT_NE(robot, 0u);
        const RwClump holder = RwFindTaggedClump(robot, ko9.PartTag[4]);
        ASSERT_NE(holder, 0u);
        // The gripper is attached after the holder's other children, so it is the last one.
        const RwClump gripper = RwGetClumpChild(holder, RwGetClumpNumChildren(holder) - 1);
        EXPECT_EQ(RwGetClumpNumChildren(gripper), c.children);
        // The finger tags exist only on the block grippers. For the pneumatic one the number of
        // children is the whole check.
        if (c.children == 2) {
            EXPECT_EQ(RwGetClumpTag(gripper), ko9.PartTag[6]);
            EXPECT_EQ(RwGetClumpTag(RwGetClumpChild(gripper, 0)), ko9.PartTag[7]);
            EXPECT_EQ(RwGetClumpTag(RwGetClumpChild(gripper, 1)), ko9.PartTag[8]);
        }
    }
}

}  // namespace
}  // namespace ko3d::test

namespace ko3d::test {
namespace {

class SimpleTables : public ObjectsFixture {
protected:
    void SetUp() override {
        // The base set-up runs first and the shape path is replaced afterwards, so the empty
        // folder is the one in force. BuildTable and BuildWeldTable then find no profiles and hand
        // over to the simple builders.
        ObjectsFixture::SetUp();
        // A resource folder without the profile models.
        RwSetShapePath("/nonexistent-folder", 1);
    }
};

TEST_F(SimpleTables, WithoutProfilesTablesAreUnitTablesScaledToSize) {
    koObjectData r = record("TABLE", 1);
    r.scale[0] = 1.2f;
    r.scale[1] = 0.6f;
    const RwClump table = create(r, 1, 0, 2);
    ASSERT_NE(table, 0u);
    float xmin = 9, xmax = -9, ymax = -9;
    for (int n = 2; n <= RwGetClumpNumVertices(table); ++n) {
        const RwV3d v = world_vertex(table, n);
        xmin = std::min(xmin, v.x);
        xmax = std::max(xmax, v.x);
        ymax = std::max(ymax, v.y);
    }
    // The table stands at x = 1, so its width is compared and not the position of its edges. Width
    // is stretched from 1 to 1.2, while the height keeps its 0.8 because it is not scaled.
    EXPECT_NEAR(xmax - xmin, 1.2f, 1e-5);
    EXPECT_NEAR(ymax, 0.8f, 1e-5);
}

TEST_F(SimpleTables, TheWeldTablesFrameRisesFromItsTop) {
    koObjectData r = record("WTABLE", 1);
    r.scale[0] = 1;
    r.scale[1] = 1;
    const RwClump table = create(r);
    ASSERT_NE(table, 0u);
    // The frame is attached before the curtain, which makes it child 0.
    const RwClump frame = RwGetClumpChild(table, 0);
    float ymin = 9, ymax = -9;
    for (int n = 2; n <= RwGetClumpNumVertices(frame); ++n) {
        ymin = std::min(ymin, world_vertex(frame, n).y);
        ymax = std::max(ymax, world_vertex(frame, n).y);
    }
    EXPECT_NEAR(ymin, 0, 1e-5);
    EXPECT_NEAR(ymax, 1.8f, 1e-5);
    const RwClump curtain = RwFindTaggedClump(table, 10);
    ASSERT_NE(curtain, 0u);
    EXPECT_EQ(RwGetClumpState(curtain), rwOFF);
}

TEST_F(SimpleTables, WithoutTheSlideModelASlideIsABlockWithAJig) {
    // The resource folder is put back because only the slide's own model is to be missing here.
    // The next line sees to that through the type row.
    RwSetShapePath(KO3D_RESOURCE_DIR, 1);
    std::strcpy(ObjectTypeRow(FindObjectType("LSB"))->modelFile, "NOSUCH.RWX");
    koObjectData r = record("LSB", 1);
    r.slideLength = 1.0f;
    r.scale[1] = 0.1f;
    const RwClump slide = create(r);
    ASSERT_NE(slide, 0u);
    const RwClump block = RwFindTaggedClump(slide, 5);
    ASSERT_NE(block, 0u);
    // The jig is searched for below the block and not below the slide, so the test also fixes
    // where it hangs.
    const RwClump jig = RwFindTaggedClump(block, 1);
    ASSERT_NE(jig, 0u);
    RwV3d at;
    RwGetClumpOrigin(jig, &at);
    EXPECT_NEAR(at.x, -0.5f, 1e-5);  // the home end, in the cell
    // The jig sits 0.101 above the table height of 0.8, just over the 0.1 given in scale[1].
    EXPECT_NEAR(at.y, 0.8f + 0.101f, 1e-5);
}

}  // namespace
}  // namespace ko3d::test

#include "sim3d/objects/file_builders.h"

namespace ko3d::test {
namespace {

class Devices : public ObjectsFixture {
protected:
    static RwV3d origin_of(RwClump clump) {
        RwV3d o;
        RwGetClumpOrigin(clump, &o);
        return o;
    }
};

TEST_F(Devices, ASensorsHeadSitsOnItsPost) {
    struct Case {
        float given, axis;
    };
    // The axis lies 0.0025 above the post. A height of 0 is replaced by 0.2, giving 0.2025, and a
    // given 0.3 gives 0.3025.
    const Case cases[] = {{0, 0.2025f}, {0.3f, 0.3025f}};
    int id = 0;
    for (const Case& c : cases) {
        koObjectData r = record("SENSOR", ++id);
        r.scale[0] = c.given;
        const RwClump sensor = create(r);
        ASSERT_NE(sensor, 0u);
        EXPECT_EQ(RwGetClumpTag(sensor), 1);
        EXPECT_NEAR(origin_of(RwFindTaggedClump(sensor, 2)).y, 0.8f + c.axis, 1e-5) << c.given;
        for (int tag : {4, 5, 6}) EXPECT_NE(RwFindTaggedClump(sensor, tag), 0u) << tag;
        EXPECT_EQ(RwFindTaggedClump(sensor, 3), 0u);  // the cone only in the cell set-up
    }
    engine().mode = kModeKelvast;
    EXPECT_NE(RwFindTaggedClump(create(record("SENSOR", 9)), 3), 0u);
}

TEST_F(Devices, AGravityFeedersChuteFallsTowardsItsLowEnd) {
    const RwClump feeder = create(record("GRVFDR", 1));
    ASSERT_NE(feeder, 0u);
    koObjectData zero = record("GRVFDR", 2);
    // Zero sizes make the builder use its defaults, and the slope below is worked out from those.
    zero.scale[0] = zero.scale[1] = zero.scale[2] = 0;
    const RwClump defaults = create(zero);
    const RwClump chute = RwFindTaggedClump(defaults, 6);
    ASSERT_NE(chute, 0u);
    // The matrix belongs to the test, which has to destroy it once the two elements are read.
    const RwMatrix m = RwCreateMatrix();
    RwGetClumpLTM(chute, m);
    // The first row of the matrix is where the chute's own x axis points in the world. Its drop
    // over its run gives the slope, and the divisor turns radians into degrees: 0.08 over 0.2 is
    // about 21.8.
    const float slope = std::atan2(-RwGetMatrixElement(m, 0, 1), RwGetMatrixElement(m, 0, 0)) / 0.017453289f;
    RwDestroyMatrix(m);
    EXPECT_NEAR(slope, std::atan2(0.08f, 0.2f) / 0.017453289f, 1e-3);
    EXPECT_NEAR(slope, 21.8f, 0.05f);
    for (int tag : {1, 2, 3, 4, 5, 7, 8, 10}) EXPECT_NE(RwFindTaggedClump(defaults, tag), 0u) << tag;
}

TEST_F(Devices, TheExperimentTableCarriesItsLamp) {
    const RwClump table = create(record("EXTABLE", 1));
    ASSERT_NE(table, 0u);
    const RwClump lamp = RwFindTaggedClump(table, 1);
    ASSERT_NE(lamp, 0u);
    // The lamp must hang directly under the table, 0.084 above its top.
    EXPECT_EQ(RwGetClumpParent(lamp), table);
    EXPECT_NEAR(origin_of(lamp).y, 0.8f + 0.084f, 1e-5);
}

TEST_F(Devices, BuffersHoldOneOrTwoPlaces) {
    struct Case {
        const char* type;
        int blocks;
    };
    const Case cases[] = {{"BUFFER", 1}, {"M2AS", 2}, {"2BUFFER", 2}};
    int id = 0;
    for (const Case& c : cases) {
        const RwClump buffer = create(record(c.type, ++id));
        ASSERT_NE(buffer, 0u);
        // A block has 8 vertices and the origin is one more, so one place gives (9 - 1) / 8 = 1
        // and two give (17 - 1) / 8 = 2.
        EXPECT_EQ((RwGetClumpNumVertices(buffer) - 1) / 8, c.blocks) << c.type;
    }
}

TEST_F(Devices, AGantryHangsTheGripperFromItsRod) {
    koObjectData r = record("GENTRY", 1);
    r.scale[0] = 0.6f;
    r.scale[1] = 0.8f;
    const RwClump gantry = create(r);
    ASSERT_NE(gantry, 0u);
    const RwClump gripper = RwFindTaggedClump(gantry, 2);
    ASSERT_NE(gripper, 0u);
    EXPECT_NE(RwGetClumpParent(gripper), 0u);
}

TEST_F(Devices, VisesHangUnderTheirMachineAtTheirOffset) {
    std::string pattern = ::testing::TempDir() + "ko3d_vise_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    context.sceneFile = pattern + "/CELL.3DC";
    // The offsets are in thousandths: ViseX=10 moves the vise by 0.01 in x, and ViseY=20 is taken
    // off z, so 0.1 becomes 0.08.
    std::ofstream(context.sceneFile) << "[General]\nViseX=10\nViseY=20\n";
    // The cache is emptied so that the offsets come from the scene file just written.
    platform::profile_cache_clear();
    struct Case {
        int kind;
        bool made;
        float x;
    };
    // Each kind adds its own x to the 0.01 from the file: nothing for 0 and 3, 0.038 for 1 and
    // 0.139 for 2. Kinds outside 0 to 3 make no vise.
    const Case cases[] = {{0, true, 0.01f}, {1, true, 0.048f}, {2, true, 0.149f},
                          {3, true, 0.01f}, {4, false, 0},     {-1, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A clump with nothing but its origin is enough of a machine, because the vise only needs
        // a parent to hang from.
        RwClumpBegin();
        RwVertex(0, 0, 0);
        const RwClump machine = RwClumpEnd();
        const RwClump vise = AttachVise(context, machine, c.kind, {0, 0.5f, 0.1f});
        EXPECT_EQ(vise != 0, c.made);
        if (vise) {
            EXPECT_EQ(RwGetClumpTag(vise), 200);
            EXPECT_EQ(RwGetClumpParent(vise), machine);
            const RwV3d at = origin_of(vise);
            EXPECT_NEAR(at.x, c.x, 1e-5);
            EXPECT_NEAR(at.y, 0.5f, 1e-5);
            EXPECT_NEAR(at.z, 0.1f - 0.02f, 1e-5);
        }
        // Destroying the machine takes the attached vise with it, so the vise is not destroyed
        // separately.
        RwDestroyClump(machine);
    }
    fs::remove_all(pattern);
    context.creationMode = kModeKelvast;
    EXPECT_EQ(IsCellWindow(context), 1);
    context.creationMode = kModeCimSimulation;
    EXPECT_EQ(IsCellWindow(context), 0);
}

TEST_F(Devices, PartColourLeavesMarkedPartsAlone) {
    koObjectData plain = record("BOX", 1);
    plain.extId = 11;
    const RwClump box = create(plain);
    koObjectData marked = record("WELDJIG1", 2);
    marked.extId = 12;
    const RwClump jig = create(marked);
    RwReal r, g, b, r0, g0, b0;
    const RwPolygon jigFace = RwGetClumpPolygon(RwGetClumpChild(jig, 0), 0);
    // The colour is noted before the call, since the jig is expected to keep whatever its model
    // gave it.
    RwGetPolygonColor(jigFace, &r0, &g0, &b0);
    EXPECT_EQ(SimSetPartColor(11, 0xff0000), 1);
    // The call reports success for the marked jig as well, although its colour stays. Only an
    // external id that no object has, such as 13, gives 0.
    EXPECT_EQ(SimSetPartColor(12, 0xff0000), 1);
    EXPECT_EQ(SimSetPartColor(13, 0xff0000), 0);
    RwGetPolygonColor(RwGetClumpPolygon(box, 0), &r, &g, &b);
    // Blue is the high byte of the colour value, so 0xff0000 turns the box blue and not red.
    EXPECT_FLOAT_EQ(b, 1);
    RwGetPolygonColor(jigFace, &r, &g, &b);
    EXPECT_FLOAT_EQ(b, b0);
    EXPECT_FLOAT_EQ(r, r0);
}

}  // namespace
}  // namespace ko3d::test
