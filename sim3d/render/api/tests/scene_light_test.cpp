// Scenes hold top clumps and lights; lights turn by transforms; running out
// of memory inside a call fails the call.
#include <new>
#include <vector>

#include "sim3d/render/api/tests/api_fixture.h"

namespace rwl::api_test {
namespace {

using SceneCalls = ApiFixture;

// Reads a scene's list through the public walk, in list order. The walk's result is not checked,
// so a scene that is gone gives an empty vector too.
std::vector<RwClump> clumpsOf(RwScene scene) {
    std::vector<RwClump> seen;
    RwForAllClumpsInScene(
        scene,
        [](RwClump clump, void* data) {
            static_cast<std::vector<RwClump>*>(data)->push_back(clump);
            return 1;
        },
        &seen);
    return seen;
}

TEST_F(SceneCalls, TopClumpsOnlyInTheOrderAdded) {
    const RwScene scene = RwCreateScene();
    const RwClump a = makeClump(), b = makeClump(), part = makeClump();
    // Added in the reverse of creation order, so the expected {b, a} can only come from the order
    // of adding.
    ASSERT_EQ(RwAddClumpToScene(scene, b), 1);
    ASSERT_EQ(RwAddClumpToScene(scene, a), 1);
    ASSERT_EQ(RwAddClumpToScene(scene, a), 1);  // once only
    EXPECT_EQ(clumpsOf(scene), (std::vector<RwClump>{b, a}));

    RwAddChildToClump(a, part);
    expectFailure(RwAddClumpToScene(scene, part), rwBADARG);  // drawn through its top clump
    // Made a part, a top clump leaves the scene's list.
    ASSERT_EQ(RwAddChildToClump(a, b), 1);
    EXPECT_EQ(clumpsOf(scene), (std::vector<RwClump>{a}));

    // A clump is in one scene at a time.
    const RwScene other = RwCreateScene();
    // No removal first: adding to another scene takes the clump out of the old scene's list.
    ASSERT_EQ(RwAddClumpToScene(other, a), 1);
    EXPECT_TRUE(clumpsOf(scene).empty());
    ASSERT_EQ(RwRemoveClumpFromScene(a), 1);
    EXPECT_TRUE(clumpsOf(other).empty());
}

TEST_F(SceneCalls, DestroyingASceneLeavesItsClumpsAndLights) {
    const RwScene scene = RwCreateScene();
    const RwClump a = makeClump(), b = makeClump();
    const RwLight light = RwCreateLight(rwDIRECTIONAL, 0.5f, 0.6f, 0.3f, 1.0f);
    ASSERT_NE(light, 0u);
    RwAddClumpToScene(scene, a);
    RwAddClumpToScene(scene, b);
    ASSERT_EQ(RwAddLightToScene(scene, light), 1);
    // The scene lists plain pointers and the walk reads a handle through each, so a destroyed
    // clump has to be off the list before the walk below.
    RwDestroyClump(b);
    EXPECT_EQ(clumpsOf(scene), (std::vector<RwClump>{a}));

    ASSERT_EQ(RwDestroyScene(scene), 1);
    EXPECT_EQ(RwGetClumpNumChildren(a), 0);  // still a live clump
    // The back pointer must be cleared with the scene. Adding the clump to the next scene would
    // otherwise erase it from the list of a scene that no longer exists.
    EXPECT_EQ(object(a).scene, nullptr);
    const RwScene next = RwCreateScene();
    EXPECT_EQ(RwAddClumpToScene(next, a), 1);
    EXPECT_EQ(RwAddLightToScene(next, light), 1);
    expectFailure(RwAddClumpToScene(scene, a), rwBADHANDLE);
    expectFailure(RwDestroyScene(scene), rwBADHANDLE);
    expectFailure(RwAddClumpToScene(a, a), rwBADHANDLE);  // a clump is not a scene
}

TEST_F(SceneCalls, WalkSurvivesItsSceneBeingDestroyed) {
    const RwScene scene = RwCreateScene();
    // Three clumps, so a walk that went on after the first callback would show in the count.
    for (int i = 0; i < 3; ++i) RwAddClumpToScene(scene, makeClump());
    struct Walk {
        RwScene scene;
        int calls = 0;
    } walk{scene};
    auto destroyScene = [](RwClump, void* data) {
        auto* w = static_cast<Walk*>(data);
        ++w->calls;
        RwDestroyScene(w->scene);
        return 1;
    };
    ASSERT_EQ(RwForAllClumpsInScene(scene, destroyScene, &walk), 1);
    // The clumps are still alive; the walk ends because it looks the scene up again before each
    // turn.
    EXPECT_EQ(walk.calls, 1);
}

TEST_F(SceneCalls, OutOfMemoryInsideACallFailsIt) {
    const RwScene scene = RwCreateScene();
    // Without a clump in the scene the callback would never run and nothing would be thrown.
    RwAddClumpToScene(scene, makeClump());
    // The exception leaves the walk's loop and is turned into a 0 result with rwNOMEMORY at the
    // call's boundary, so it never reaches the caller.
    auto exhausted = [](RwClump, void*) -> int { throw std::bad_alloc(); };
    expectFailure(RwForAllClumpsInScene(scene, exhausted, nullptr), rwNOMEMORY);
}

using LightCalls = ApiFixture;

TEST_F(LightCalls, TransformsTurnTheDirection) {
    const RwLight light = RwCreateLight(rwDIRECTIONAL, 0, 0, 2, 1.0f);
    // Refers to the live light, so each check below sees the latest transform. It must not be read
    // once the light is destroyed at the end.
    const Light& l = *Library::get().light(light);
    // Created with (0,0,2), stored at unit length.
    expectNear({l.direction.x, l.direction.y, l.direction.z}, {0, 0, 1});
    const RwMatrix m = RwCreateMatrix();
    RwRotateMatrix(m, 0, 1, 0, 90, rwREPLACE);
    ASSERT_EQ(RwTransformLight(light, m, rwPOSTCONCAT), 1);
    expectNear({l.direction.x, l.direction.y, l.direction.z}, {1, 0, 0});
    RwRotateMatrix(m, 1, 0, 0, 90, rwREPLACE);
    // The order shows here: applied after the y turn, this x turn would leave (1,0,0) where it is.
    ASSERT_EQ(RwTransformLight(light, m, rwPRECONCAT), 1);  // (0,0,1) -> (0,-1,0) -> turned by y: same
    expectNear({l.direction.x, l.direction.y, l.direction.z}, {0, -1, 0});
    // Starts again from the created direction (0,0,1). Combined after the turns so far, it would
    // have given (0,0,-1).
    ASSERT_EQ(RwTransformLight(light, m, rwREPLACE), 1);  // replaces every turn so far
    expectNear({l.direction.x, l.direction.y, l.direction.z}, {0, -1, 0});

    RwScaleMatrix(m, 0, 0, 0, rwREPLACE);
    expectFailure(RwTransformLight(light, m, rwREPLACE), rwBADARG);  // no direction left
    // The refused transform leaves the last good direction in place.
    expectNear({l.direction.x, l.direction.y, l.direction.z}, {0, -1, 0});

    expectFailure(static_cast<int>(RwCreateLight(2, 0, 0, 1, 1)), rwBADARG);
    expectFailure(static_cast<int>(RwCreateLight(rwDIRECTIONAL, 0, 0, 0, 1)), rwBADARG);
    ASSERT_EQ(RwDestroyLight(light), 1);
    expectFailure(RwTransformLight(light, m, rwREPLACE), rwBADHANDLE);
}

}  // namespace
}  // namespace rwl::api_test
