// The environment modelled from the settings: floor, building, land,
// origin marker and backdrop, textures put on afterwards, the floor size.
#include <gtest/gtest.h>

#include "platform/profile/profile.h"
#include "sim3d/scene/environment.h"
#include "sim3d/scene/scene_commands.h"
#include "sim3d/scene/scene_files.h"
#include "sim3d/scene/tests/scene_fixture.h"

namespace ko3d::test {
namespace {

// Each test changes the settings in the fixture's context, calls BuildEnvironment and then reads
// the clumps whose handles the build leaves in that same context. The switches set in SetUp can be
// overridden in a test before its build.
class EnvironmentTest : public SceneFixture {
protected:
    void SetUp() override {
        // The base fixture goes first, so that the picture switches below are written after its
        // own preparation of the context and are not overwritten by it.
        SceneFixture::SetUp();
        // Plain colours: the models stand without any texture file.
        EnvironmentSettings& e = context.environment;
        e.floorIsPicture = e.wallIsPicture = e.landIsPicture = 0;
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: the clumps and textures go while the base
        // fixture still has its scene up.
        FreeEnvironment(context);
        SceneFixture::TearDown();
    }
    // Compares in world coordinates, with vertices numbered from 1. The tolerance of 1e-4 is well
    // below the small height offsets used here, 0.001 to 0.02, so a surface that loses its offset
    // still fails.
    static void expect_vertex(RwClump clump, int n, RwV3d at) {
        const RwV3d v = world_vertex(clump, n);
        EXPECT_NEAR(v.x, at.x, 1e-4) << "vertex " << n;
        EXPECT_NEAR(v.y, at.y, 1e-4) << "vertex " << n;
        EXPECT_NEAR(v.z, at.z, 1e-4) << "vertex " << n;
    }
};

TEST_F(EnvironmentTest, FloorCornersCarryTheirTextureCoordinates) {
    context.floorSize[0] = 8;
    context.floorSize[1] = 6;
    ASSERT_EQ(BuildEnvironment(context), 1);
    const RwClump floor = context.floorClump;
    ASSERT_NE(floor, 0u);
    ASSERT_EQ(RwGetClumpNumVertices(floor), 4);
    // A floor of 8 by 6 lies centred on the origin, so its corners are at x = 4 or -4 and z = 3 or
    // -3. It lies 0.005 below zero height, which leaves room for other flat things above it.
    expect_vertex(floor, 1, {4, -0.005f, 3});
    expect_vertex(floor, 2, {4, -0.005f, -3});
    expect_vertex(floor, 3, {-4, -0.005f, -3});
    expect_vertex(floor, 4, {-4, -0.005f, 3});
    const RwPolygon quad = RwGetClumpPolygon(floor, 0);
    // Each pair is u, then v. Here u runs to 6, the z side, and v to 8, the x side: one texture
    // unit for each unit of length, so a picture keeps its scale when the floor changes size.
    const float expected[4][2] = {{0, 8}, {6, 8}, {6, 0}, {0, 0}};
    for (int corner = 0; corner < 4; ++corner) {
        // The starting value of -1 is not in the table, so a call that reported success without
        // filling in the coordinates would fail the comparison.
        float u = -1, v = -1;
        ASSERT_TRUE(RwGetPolygonUV(quad, corner, &u, &v));
        EXPECT_FLOAT_EQ(u, expected[corner][0]) << corner;
        EXPECT_FLOAT_EQ(v, expected[corner][1]) << corner;
    }
    // The floor's colour comes from the colour value, red in the low byte.
    context.environment.floorColor = 0x0000FF;
    // A new colour reaches the polygon through a rebuild. The clump must be read from the context
    // again afterwards, because the handle in floor belongs to the first build.
    BuildEnvironment(context);
    float r = 0, g = 0, b = 0;
    RwGetPolygonColor(RwGetClumpPolygon(context.floorClump, 0), &r, &g, &b);
    EXPECT_FLOAT_EQ(r, 1);
    EXPECT_FLOAT_EQ(b, 0);
}

TEST_F(EnvironmentTest, BuildingAndLandHaveTheirCountsAndExtents) {
    context.environment.showBuilding = 1;
    ASSERT_EQ(BuildEnvironment(context), 1);
    const RwClump walls = context.environment.wallsClump, glass = context.environment.glassClump;
    EXPECT_EQ(RwGetClumpNumVertices(walls), 64);
    EXPECT_EQ(RwGetClumpNumPolygons(walls), 24);
    EXPECT_EQ(RwGetClumpNumVertices(glass), 8);
    EXPECT_EQ(RwGetClumpNumPolygons(glass), 8);
    EXPECT_NEAR(RwGetPolygonOpacity(RwGetClumpPolygon(glass, 0)), 0.3f, 1e-6);
    // The low wall's inner face inset by 0.03; the upper wall from 4.001 to 5; both lifted 0.002.
    expect_vertex(walls, 17, {-4 + 0.03f, 1.002f, 4 - 0.03f});
    // The upper wall's top is 5 + 0.002 = 5.002 and its lower edge 4.001 + 0.002 = 4.003. Vertex
    // 33 is at the top and vertex 35 at the bottom, in the opposite corner of the building.
    expect_vertex(walls, 33, {-4, 5.002f, 4});
    expect_vertex(walls, 35, {-4, 4.003f, -4});

    const RwClump land = context.landClump;
    EXPECT_EQ(RwGetClumpNumVertices(land), 400);
    EXPECT_EQ(RwGetClumpNumPolygons(land), 100);
    // 400 vertices for 100 polygons means that tiles share no vertices. The tiles are 100 wide,
    // ten by ten, from -500 to 500. Vertices 1 and 3 are opposite corners of the first tile; the
    // last tile starts at 4 * 99 + 1 = 397.
    expect_vertex(land, 1, {-400, -0.02f, 500});
    expect_vertex(land, 3, {-500, -0.02f, 400});
    expect_vertex(land, 397, {500, -0.02f, -400});
    expect_vertex(land, 399, {400, -0.02f, -500});
    EXPECT_NE(context.environment.originMarker, 0u);
}

TEST_F(EnvironmentTest, ZeroFloorSideBuildsNothingAndHiddenItemsKeepTheMarker) {
    context.environment.showBuilding = 1;
    ASSERT_EQ(BuildEnvironment(context), 1);
    context.floorSize[0] = 0;
    // A floor without area is not an error: the build returns 1, but it has let go of the earlier
    // clumps and set their handles to 0, the origin marker's included.
    EXPECT_EQ(BuildEnvironment(context), 1);
    EXPECT_EQ(context.floorClump, 0u);
    EXPECT_EQ(context.landClump, 0u);
    EXPECT_EQ(context.environment.wallsClump, 0u);
    EXPECT_EQ(context.environment.originMarker, 0u);

    context.floorSize[0] = 8;
    EnvironmentSettings& e = context.environment;
    // With all three switches off, and both floor sides above zero again, the build makes the
    // origin marker and no floor. The marker has no switch among these three.
    e.showFloor = e.showBuilding = e.showGround = 0;
    EXPECT_EQ(BuildEnvironment(context), 1);
    EXPECT_EQ(context.floorClump, 0u);
    const RwClump marker = e.originMarker;
    ASSERT_NE(marker, 0u);
    EXPECT_EQ(RwGetClumpNumVertices(marker), 4);
    EXPECT_EQ(RwGetClumpNumPolygons(marker), 0);
    // The marker's height of -0.001 puts it just above the floor's -0.005, so the two do not share
    // a plane.
    expect_vertex(marker, 1, {-0.2f, -0.001f, 0});
}

// Adds a real bitmap on disk to the plain environment. The floor is built in plain colour first,
// so a texture found on it later can only come from the call under test.
class TextureTest : public EnvironmentTest {
protected:
    void SetUp() override {
        EnvironmentTest::SetUp();
        std::filesystem::create_directories(folder / "Textures/Floor");
        std::filesystem::copy_file(bitmap(), folder / "Textures/Floor/Tiles.bmp");
        // The engine and the render library each have a place to look for files. Both are pointed
        // at the temporary folder, so names relative to it work for either.
        engine().resourceFolder = folder.string();
        RwSetShapePath(folder.string().c_str(), 1);
        ASSERT_EQ(BuildEnvironment(context), 1);
    }
    // Any bitmap of the resource folder serves as a texture.
    static std::filesystem::path bitmap() {
        // The directory walk has no fixed order, so which bitmap comes back is open; the tests
        // rely on its being a bitmap and not on its contents.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(KO3D_RESOURCE_DIR)) {
            std::string ext = entry.path().extension().string();
            // The extension is compared in capitals, so .bmp and .BMP both match. The cast to
            // unsigned char is needed because toupper is undefined for negative char values.
            for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (ext == ".BMP") return entry.path();
        }
        return {};
    }
};

TEST_F(TextureTest, FloorTakesTheTextureOnlyUnderItsExactItemName) {
    ASSERT_FALSE(bitmap().empty());
    EXPECT_EQ(SimSetObjectTecxture("floor", "Tiles.bmp"), 0);  // no folder "floor": a missing file
    // The refused call above put up a message box. It is cleared here so that the last check of
    // this test speaks for the later calls alone.
    objectsHost.boxes.clear();
    // Floor and floor must be two different folders here, which takes a file system that tells
    // capitals from small letters.
    std::filesystem::create_directories(folder / "Textures/floor");
    std::filesystem::copy_file(bitmap(), folder / "Textures/floor/Tiles.bmp");
    // The file exists, so the call returns 1, yet no item of the environment is called "floor" in
    // small letters. The polygon keeps no texture and the setting keeps its default.
    EXPECT_EQ(SimSetObjectTecxture("floor", "Tiles.bmp"), 1);
    EXPECT_EQ(RwGetPolygonTexture(RwGetClumpPolygon(context.floorClump, 0)), 0u);
    EXPECT_EQ(context.environment.floorTexture, "FloorDefault");

    EXPECT_EQ(SimSetObjectTecxture("Floor", "Tiles.bmp"), 1);
    EXPECT_NE(RwGetPolygonTexture(RwGetClumpPolygon(context.floorClump, 0)), 0u);
    EXPECT_EQ(context.environment.floorTexture, "Tiles.bmp");
    EXPECT_TRUE(objectsHost.boxes.empty());
}

TEST_F(TextureTest, MissingOrEscapingFilesAreRefusedWithThePath) {
    const std::string wall = folder.string() + "/Textures/Wall/None.bmp";
    EXPECT_EQ(SimSetObjectTecxture("Wall", "None.bmp"), 0);
    ASSERT_EQ(objectsHost.boxes.size(), 1u);
    EXPECT_EQ(objectsHost.boxes[0].text, "Can't find the texture file:\n" + wall);
    EXPECT_EQ(objectsHost.boxes[0].caption, "Ko3DSim");
    // Names from the host never leave the texture folders, even to a file that exists.
    EXPECT_EQ(SimSetObjectTecxture("Floor", "../Floor/Tiles.bmp"), 0);
    // Joined up, the two names give Textures/Floor/../Floor/Tiles.bmp, which does exist. The
    // refusal therefore comes from the step up in the item name and not from a missing file.
    EXPECT_EQ(SimSetObjectTecxture("Floor/..", "Floor/Tiles.bmp"), 0);
    EXPECT_EQ(SimSetObjectTecxture("Floor", std::string(256, 'a').c_str()), 0);
    EXPECT_EQ(context.environment.floorTexture, "FloorDefault");
}

TEST_F(TextureTest, RebuildingKeepsOneShareOfEachTextureAndFreeingLetsGo) {
    EnvironmentSettings& e = context.environment;
    e.floorIsPicture = 1;
    e.floorTexture = "Tiles.bmp";
    ASSERT_EQ(BuildEnvironment(context), 1);
    // The library knows the texture by its path below the resource folder, written with
    // backslashes, and a lookup has to use the same spelling. The lookup takes no share of its
    // own, or the texture would outlive FreeEnvironment below.
    const RwTexture tiles = RwFindNamedTexture("Textures\\Floor\\Tiles.bmp");
    ASSERT_NE(tiles, 0u);
    EXPECT_EQ(RwGetPolygonTexture(RwGetClumpPolygon(context.floorClump, 0)), tiles);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(BuildEnvironment(context), 1);
    EXPECT_EQ(RwFindNamedTexture("Textures\\Floor\\Tiles.bmp"), tiles);  // the same texture, not read again
    EXPECT_EQ(e.textures.size(), 1u);
    // TearDown calls FreeEnvironment a second time, so it must cope with a context that is already
    // emptied.
    FreeEnvironment(context);
    EXPECT_EQ(RwFindNamedTexture("Textures\\Floor\\Tiles.bmp"), 0u);
}

TEST_F(TextureTest, ReplacedBackdropIsReleased) {
    std::filesystem::create_directories(folder / "Textures/Backdrop");
    std::filesystem::copy_file(bitmap(), folder / "Textures/Backdrop/Sky.bmp");
    std::filesystem::copy_file(bitmap(), folder / "Textures/Backdrop/Hills.bmp");
    ASSERT_EQ(SimSetObjectTecxture("Backdrop", "Sky.bmp"), 1);
    const RwTexture sky = context.environment.backdrop;
    ASSERT_NE(sky, 0u);
    ASSERT_EQ(SimSetObjectTecxture("Backdrop", "Hills.bmp"), 1);
    EXPECT_NE(context.environment.backdrop, sky);
    // The lookup by name shows that the old picture is gone from the library and not merely
    // replaced in the settings. The handle in sky is good for comparing only from here on.
    EXPECT_EQ(RwFindNamedTexture("Textures\\Backdrop\\Sky.bmp"), 0u);
    EXPECT_EQ(context.environment.backdropTexture, "Hills.bmp");
}

TEST_F(EnvironmentTest, FloorSizeReadsBackWhatWasSet) {
    float x = 0, z = 0;
    SetCurrentContext(nullptr);
    // Without a current context there is no floor to report, and the call returns 0. The context
    // is set again before the second half, which needs it.
    EXPECT_EQ(SimGetFloorSize(&x, &z), 0);
    SetCurrentContext(&context);
    context.floorSize[0] = 10;
    context.floorSize[1] = 4;
    ASSERT_EQ(SimGetFloorSize(&x, &z), 1);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(z, 4);
}

TEST_F(EnvironmentTest, SetEnvironmentRebuildsFromTheSceneFileAndShowsIt) {
    context.sceneFile = write_file("Cell.3DC", "[General]\nShowBuilding=1\nWallIsPicture=0\n");
    SetCurrentContext(&context);
    ASSERT_EQ(LoadEnvironment(context, context.sceneFile), 1);
    ASSERT_NE(context.environment.wallsClump, 0);
    // Only the file changes; the context still has the building switched on. The walls can vanish
    // below only if the command reads the file again.
    platform::write_private_profile_string("General", "ShowBuilding", "0", context.sceneFile);
    const int renders = views.renders;
    // The command answers 0 here although it is carried out, so its effect is checked through the
    // walls and the render count.
    EXPECT_EQ(SceneCommand(context, "SETENVIRONMENT", "SETENVIRONMENT"), 0);
    EXPECT_EQ(context.environment.wallsClump, 0);
    EXPECT_GT(views.renders, renders);
}

// The sample scenes' camera stands outside the 4 x 4 building, above its low
// wall: a click on an object inside passes the band of glass on its way.
TEST_F(EnvironmentTest, AClickFromOutsideTheBuildingHitsWhatStandsBehindTheGlass) {
    context.floorSize[0] = context.floorSize[1] = 4;
    context.environment.showBuilding = 1;
    ASSERT_EQ(BuildEnvironment(context), 1);
    SetScenePicker(nullptr);  // the scene library's picking
    const RwClump box = create(record("COMPUTER", 1), 0, 0, 0);
    CameraView& view = context.mainView;
    ASSERT_TRUE(views.create_view_camera(view));
    // The walls stand 2 from the middle, so z = 2.44 is outside. The line to (0, 1, 0) crosses z =
    // 2 after 0.44 / 2.44 = 0.18 of its way, at a height of 1.43 - 0.18 * 0.43 = 1.35, which is
    // above the low wall.
    RwSetCameraPosition(view.camera, 1.4f, 1.43f, 2.44f);
    RwPointCamera(view.camera, 0, 1.0f, 0);
    SceneHit hit;
    ASSERT_TRUE(scene_picker().pick(context, view, 320, 240, hit));
    // The hit may name a clump below the object, so its root is compared with the box.
    EXPECT_EQ(RwGetClumpRoot(hit.clump), box) << "hit at " << hit.point.x << " " << hit.point.y << " " << hit.point.z;
    // The glass is back in the scene, seen as before.
    EXPECT_EQ(RwGetClumpState(context.environment.glassClump), rwON);
    views.release_view(view);
}

}  // namespace
}  // namespace ko3d::test
