#include <cmath>
#include <utility>

#include "sim3d/render/view/camera_frame.h"

#include "sim3d/render/view/tests/scene_fixture.h"

namespace rwl_test {
namespace {

class CameraTest : public SceneFixture {
protected:
    RwMatrix matrixOf(const rwl::Mat4& value) {
        auto m = std::make_unique<rwl::MatrixObject>();
        m->value = value;
        return lib().adopt(std::move(m));
    }
    RwV3d right() {
        RwV3d v;
        EXPECT_EQ(RwGetCameraLookRight(camera, &v), 1);
        return v;
    }
    RwV3d up() {
        RwV3d v;
        EXPECT_EQ(RwGetCameraLookUp(camera, &v), 1);
        return v;
    }
    RwV3d at() {
        RwV3d v;
        EXPECT_EQ(RwGetCameraLookAt(camera, &v), 1);
        return v;
    }
    RwV3d position() {
        RwV3d v;
        EXPECT_EQ(RwGetCameraPosition(camera, &v), 1);
        return v;
    }
    // A scene view's placement: turned 180 degrees about y, set on its
    // orbit around the target by pitch, yaw and distance, pointed at it.
    void placeLikeAView(float pitch, float yaw, float distance) {
        const RwMatrix turn = matrixOf(rwl::Mat4::rotationDegrees({0, 1, 0}, 180));
        ASSERT_EQ(RwTransformCamera(camera, turn, rwREPLACE), 1);
        const double k = 0.01745328888888889;
        ASSERT_EQ(RwSetCameraPosition(camera, static_cast<float>(distance * std::sin(yaw * k) * std::cos(pitch * k)),
                                      static_cast<float>(distance * std::sin(pitch * k)),
                                      static_cast<float>(distance * std::cos(yaw * k) * std::cos(pitch * k))),
                  1);
        ASSERT_EQ(RwPointCamera(camera, 0, 0, 0), 1);
        lib().release(turn);
    }
};

TEST_F(CameraTest, FreshCameraLooksAlongZWithThePictureRightAtMinusX) {
    expectNear(at(), {0, 0, 1});
    expectNear(up(), {0, 1, 0});
    expectNear(right(), {-1, 0, 0});
    int x, y, w, h;
    ASSERT_EQ(RwGetCameraViewport(camera, &x, &y, &w, &h), 1);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 100);
}

// Pitch 90 looks straight down, where world +y gives no up: the right kept
// from the half turn must give the same picture as pitch 89.9 does.
TEST_F(CameraTest, ViewPlacementStraightDownKeepsAValidRight) {
    for (const float pitch : {90.0f, 89.9f}) {
        SCOPED_TRACE(pitch);
        placeLikeAView(pitch, 0, 8);
        expectNear(position(), {0, 8, 0}, 0.02f);
        expectNear(at(), {0, -1, 0}, 0.005f);
        expectNear(right(), {1, 0, 0}, 0.005f);
        expectNear(up(), {0, 0, -1}, 0.005f);
    }
}

TEST_F(CameraTest, ViewPlacementFromTheSideLooksAtTheTarget) {
    placeLikeAView(0, 90, 8);  // yaw 90: on +x, looking back along -x
    expectNear(position(), {8, 0, 0}, 1e-3f);
    expectNear(at(), {-1, 0, 0});
    expectNear(up(), {0, 1, 0});
    expectNear(right(), {0, 0, -1});
}

TEST_F(CameraTest, PointingAtItsOwnPositionFailsAndKeepsTheOrientation) {
    ASSERT_EQ(RwSetCameraPosition(camera, 1, 2, 3), 1);
    EXPECT_EQ(RwPointCamera(camera, 1, 2, 3), 0);
    EXPECT_EQ(RwGetError(), rwBADARG);
    expectNear(at(), {0, 0, 1});
}

TEST_F(CameraTest, TransformCombinesInOwnOrParentFrame) {
    placeLikeAView(0, 0, 8);  // at (0, 0, 8) looking along -z
    const RwMatrix step = matrixOf(rwl::Mat4::translation(0, 0, 1));
    ASSERT_EQ(RwTransformCamera(camera, step, rwPRECONCAT), 1);  // one ahead, along its own z
    expectNear(position(), {0, 0, 7});
    ASSERT_EQ(RwTransformCamera(camera, step, rwPOSTCONCAT), 1);  // one along world z
    expectNear(position(), {0, 0, 8});
    expectNear(at(), {0, 0, -1});
    RwMatrix read = matrixOf({});
    ASSERT_EQ(RwGetCameraMatrix(camera, read), 1);
    EXPECT_NEAR(lib().matrix(read)->value.m[3][2], 8, 1e-5);
    EXPECT_NEAR(lib().matrix(read)->value.m[2][2], -1, 1e-5);
    EXPECT_EQ(RwTransformCamera(camera, step, 4), 0);
    EXPECT_EQ(RwGetError(), rwBADARG);
}

// Projection undoes picking's ray: the point a ray passes at some depth
// projects back to the pixel the ray was cast through.
TEST_F(CameraTest, ProjectedPointsMeetThePickingRay) {
    placeLikeAView(40, 30, 6);
    ASSERT_EQ(RwSetCameraViewport(camera, 0, 0, 80, 60), 1);
    ASSERT_EQ(RwSetCameraViewwindow(camera, 0.6f, 0.45f), 1);
    for (const auto& [px, py] : {std::pair{10.0f, 50.0f}, std::pair{40.0f, 30.0f}, std::pair{79.0f, 1.0f}}) {
        SCOPED_TRACE(px);
        const rwl::Ray ray = rwl::viewportRay(cam(), px, py);
        const rwl::Vec3 p = ray.origin + ray.direction * 4.5f;
        const RwV3d point{p.x, p.y, p.z};
        RwReal x = 0, y = 0;
        ASSERT_EQ(RwProjectPoint(camera, &point, &x, &y), 1);
        EXPECT_NEAR(x, px, 1e-3);
        EXPECT_NEAR(y, py, 1e-3);
    }
    RwReal x = 0, y = 0;
    RwV3d behind;
    RwGetCameraPosition(camera, &behind);
    behind.y += 1;  // above and behind a camera looking down at the target
    EXPECT_EQ(RwProjectPoint(camera, &behind, &x, &y), 0);
    const RwV3d beside{100, 0, 0};
    EXPECT_EQ(RwProjectPoint(camera, &beside, &x, &y), 0);
    EXPECT_EQ(RwProjectPoint(0, &beside, &x, &y), 0);
}

TEST_F(CameraTest, MovesAlongItsOwnAxes) {
    placeLikeAView(0, 0, 8);  // right +x, up +y, ahead -z
    ASSERT_EQ(RwVCMoveCamera(camera, 1, 2, 3), 1);
    expectNear(position(), {1, 2, 5});
}

TEST_F(CameraTest, RejectsBadViewWindowsClipsAndViewports) {
    EXPECT_EQ(RwSetCameraViewwindow(camera, 0, 0.5f), 0);
    EXPECT_EQ(RwSetCameraNearClipping(camera, -1), 0);
    EXPECT_EQ(RwSetCameraNearClipping(camera, 2000), 0);  // beyond the far clip
    EXPECT_EQ(RwSetCameraFarClipping(camera, 0.01f), 0);  // before the near clip
    EXPECT_EQ(RwSetCameraViewport(camera, 0, 0, 0, 10), 0);
    EXPECT_EQ(RwGetError(), rwBADARG);
    EXPECT_FLOAT_EQ(cam().windowHalfWidth, 0.5f);
    EXPECT_FLOAT_EQ(cam().nearClip, 0.05f);
    EXPECT_FLOAT_EQ(cam().farClip, 1000.0f);

    ASSERT_EQ(RwSetCameraViewport(camera, 10, 20, 500, 30), 1);  // wider than the camera was made
    int x, y, w, h;
    ASSERT_EQ(RwGetCameraViewport(camera, &x, &y, &w, &h), 1);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(w, 90);
    EXPECT_EQ(h, 30);
}

TEST_F(CameraTest, UpdatesOpenAndCloseThroughTheRenderer) {
    EXPECT_EQ(RwClearCameraViewport(camera), 0);
    EXPECT_EQ(RwGetError(), rwBADSTATE);
    EXPECT_EQ(RwRenderScene(scene), 0);  // no update open to draw into
    EXPECT_EQ(RwGetError(), rwBADSTATE);
    ASSERT_EQ(RwBeginCameraUpdate(camera, nullptr), 1);
    EXPECT_EQ(lib().updatingCamera, camera);
    EXPECT_EQ(RwClearCameraViewport(camera), 1);
    EXPECT_EQ(RwRenderScene(scene), 1);
    EXPECT_EQ(RwEndCameraUpdate(camera), 1);
    EXPECT_EQ(lib().updatingCamera, 0u);
    EXPECT_EQ(RwEndCameraUpdate(camera), 0);
}

TEST_F(CameraTest, StaleAndWrongKindHandlesFail) {
    const RwCamera gone = RwCreateCamera(10, 10);
    ASSERT_EQ(RwDestroyCamera(gone), 1);
    RwV3d v;
    for (const RwCamera bad : {gone, static_cast<RwCamera>(scene), RwCamera{0}}) {
        EXPECT_EQ(RwSetCameraPosition(bad, 1, 2, 3), 0);
        EXPECT_EQ(RwGetError(), rwBADHANDLE);
        EXPECT_EQ(RwGetCameraLookAt(bad, &v), 0);
        EXPECT_EQ(RwPointCamera(bad, 1, 1, 1), 0);
        EXPECT_EQ(RwBeginCameraUpdate(bad, nullptr), 0);
        EXPECT_EQ(RwDestroyCamera(bad), 0);
    }
    EXPECT_EQ(RwCreateCamera(0, 10), 0u);
    EXPECT_EQ(RwGetError(), rwBADARG);
}

}  // namespace
}  // namespace rwl_test
