#include "sim3d/render/view/tests/scene_fixture.h"

namespace rwl_test {
namespace {

class PickTest : public SceneFixture {};

// The fresh camera stands at the origin looking along +z, picture right at
// world -x, view window 0.5: one pixel off the centre of 100 is 0.01 per
// unit of depth.
TEST_F(PickTest, TheRayRunsThroughTheViewportPoint) {
    const RwClump square = addSquareAt(5);
    struct Case {
        int width, height, x, y;
        rwl::Vec3 point;
        int vertex;
    };
    const Case cases[] = {
        {100, 100, 50, 50, {0, 0, 5}, 1},           // the axis: ties go to the first vertex
        {4, 4, 2, 2, {0, 0, 5}, 1},                 // the axis of a tiny viewport
        {100, 100, 60, 40, {-0.5f, 0.5f, 5}, 2},    // right and up of the centre
        {100, 100, 35, 65, {0.75f, -0.75f, 5}, 4},  // left and down
        {200, 100, 110, 50, {-0.25f, 0, 5}, 1},     // wider: x per width; a tie takes the first
    };
    cam().maxWidth = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " of " << c.width << "x" << c.height);
        ASSERT_EQ(RwSetCameraViewport(camera, 0, 0, c.width, c.height), 1);
        const RwPickRecord r = pick(c.x, c.y);
        ASSERT_EQ(r.kind, 1);
        EXPECT_EQ(r.clump, square);
        EXPECT_EQ(r.polygon, lib().polygonHandle(*lib().clump(square), 0));
        expectNear(r.point, c.point);
        EXPECT_NEAR(r.distance, rwl::length(c.point), 1e-4);
        EXPECT_EQ(r.vertex, c.vertex);
    }
}

TEST_F(PickTest, SeesOnlyShownFrontFacesBetweenTheClips) {
    const RwClump front = addSquareAt(5);
    addSquareAt(3, /*back=*/true);  // nearer, but turned away
    EXPECT_EQ(pick(50, 50).clump, front);

    ASSERT_EQ(RwSetCameraFarClipping(camera, 4.9f), 1);
    EXPECT_EQ(pick(50, 50).kind, 0);
    ASSERT_EQ(RwSetCameraFarClipping(camera, 100), 1);
    ASSERT_EQ(RwSetCameraNearClipping(camera, 5.1f), 1);
    EXPECT_EQ(pick(50, 50).kind, 0);
    ASSERT_EQ(RwSetCameraNearClipping(camera, 1), 1);

    lib().clump(front)->state = rwOFF;
    const RwPickRecord none = pick(50, 50);
    EXPECT_EQ(none.kind, 0);
    EXPECT_EQ(none.clump, 0u);
    EXPECT_EQ(pick(99, 99).kind, 0);  // beside everything
}

TEST_F(PickTest, TakesTheNearestOfSeveralAndSkipsHiddenHierarchies) {
    const RwClump far = addSquareAt(8);
    const RwClump near = addSquareAt(4);
    const RwClump nearChild = addSquareAt(6, false, near);
    RwPickRecord r = pick(50, 50);
    EXPECT_EQ(r.clump, near);
    EXPECT_NEAR(r.distance, 4, 1e-5);

    // A hidden clump hides its parts too.
    lib().clump(near)->state = rwOFF;
    r = pick(50, 50);
    EXPECT_EQ(r.clump, far);
    lib().clump(near)->state = rwON;
    lib().clump(near)->polygons.clear();
    EXPECT_EQ(pick(50, 50).clump, nearChild);
}

TEST_F(PickTest, AChildsHitIsInTheWorldThroughItsLocalToWorldMatrix) {
    const RwClump parent = addSquareAt(50);  // far behind, out of the way
    const RwClump child = addSquareAt(1, false, parent);
    lib().clump(parent)->matrix = rwl::Mat4::translation(0, 0, 2);
    lib().clump(child)->joint = rwl::Mat4::translation(0.5f, -0.3f, 1);  // the square's z = 1 lands at 4
    const RwPickRecord r = pick(50, 50);
    EXPECT_EQ(r.clump, child);
    expectNear(r.point, {0, 0, 4});
    EXPECT_EQ(r.vertex, 2);  // corner (-0.5, 0.7, 4) is nearest to the axis
    EXPECT_NEAR(r.distance, 4, 1e-5);
}

TEST_F(PickTest, AMirroredFrameTurnsOutlinesRoundAsSeen) {
    const RwClump square = addSquareAt(5);
    // Mirrored in x the outline reads clockwise as seen: its back shows.
    lib().clump(square)->matrix = rwl::Mat4::scaling(-1, 1, 1);
    EXPECT_EQ(pick(50, 50).kind, 0);
    // Mirrored in z (and moved back to 5) it reads as before.
    lib().clump(square)->matrix = rwl::Mat4::scaling(1, 1, -1) * rwl::Mat4::translation(0, 0, 10);
    EXPECT_EQ(pick(50, 50).clump, square);
}

TEST_F(PickTest, ASpriteIsASquareFacingTheCamera) {
    const RwTexture texture = lib().adopt(std::make_unique<rwl::Texture>());
    auto sprite = std::make_unique<rwl::Clump>();
    sprite->sprite = lib().texture(texture);
    sprite->spriteSize = 1;
    sprite->matrix = rwl::Mat4::translation(0, 0, 5);
    rwl::Clump* raw = sprite.get();
    const RwClump handle = lib().adopt(std::move(sprite));
    raw->scene = lib().scene(scene);
    lib().scene(scene)->clumps.push_back(raw);

    const RwPickRecord r = pick(50, 50);
    EXPECT_EQ(r.clump, handle);
    EXPECT_EQ(r.polygon, 0u);
    expectNear(r.point, {0, 0, 5});
    EXPECT_EQ(pick(54, 50).clump, handle);  // 0.2 off the centre
    EXPECT_EQ(pick(70, 50).kind, 0);        // 1.0 off: outside its half size
    // Scaled to a quarter of its width it is hit as it is drawn.
    raw->matrix = rwl::Mat4::scaling(0.25f, 1, 1) * rwl::Mat4::translation(0, 0, 5);
    EXPECT_EQ(pick(54, 50).kind, 0);  // 0.2 off: beyond its half width of 0.125
    EXPECT_EQ(pick(50, 54).clump, handle);
    lib().release(texture);
}

TEST_F(PickTest, BadHandlesAndRecordsFail) {
    addSquareAt(5);
    RwPickRecord r;
    const RwScene gone = lib().adopt(std::make_unique<rwl::Scene>());
    lib().release(gone);
    EXPECT_EQ(RwPickScene(gone, 50, 50, camera, &r), 0);
    EXPECT_EQ(RwGetError(), rwBADHANDLE);
    EXPECT_EQ(RwPickScene(scene, 50, 50, scene, &r), 0);
    EXPECT_EQ(RwPickScene(scene, 50, 50, camera, nullptr), 0);
    EXPECT_EQ(RwGetError(), rwBADARG);
}

}  // namespace
}  // namespace rwl_test
