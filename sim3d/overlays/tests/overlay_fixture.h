// A scene whose main view has a fixed camera 5 m above the origin looking
// straight down (picture right = world -x, up = world +z, 640 x 480, view
// window 0.6 x 0.45), so a floor point (x, 0, z) falls at
// (320 (1 - x / 3), 240 (1 - z / 2.25)).
#pragma once

#include "sim3d/engine/envelope_follow.h"
#include "sim3d/engine/scene_hooks.h"
#include "sim3d/overlays/overlay_plan.h"
#include "sim3d/scene/tests/scene_fixture.h"

namespace ko3d::test {

class OverlayFixture : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        camera = RwCreateCamera(640, 480);
        RwSetCameraViewport(camera, 0, 0, 640, 480);
        RwSetCameraViewwindow(camera, 0.6f, 0.45f);
        RwSetCameraPosition(camera, 0, 5, 0);
        RwPointCamera(camera, 0, 0, 0);
        context.mainView.camera = camera;
    }
    void TearDown() override {
        context.mainView.camera = 0;
        RwDestroyCamera(camera);
        SceneFixture::TearDown();
        scene_hooks() = {};
        SetEnvelopeRebuild(nullptr);
    }
    // Where a world point at depth `depth` below the camera falls.
    static void expected_pixel(const RwV3d& p, float& x, float& y) {
        const float depth = 5 - p.y;
        x = 320 * (1 - p.x / depth / 0.6f);
        y = 240 * (1 - p.z / depth / 0.45f);
    }
    std::vector<OverlayItem> plan() { return PlanViewOverlays(context, context.mainView); }
    static std::vector<const OverlayItem*> of_kind(const std::vector<OverlayItem>& items, OverlayItem::Kind kind) {
        std::vector<const OverlayItem*> out;
        for (const OverlayItem& i : items) {
            if (i.kind == kind) out.push_back(&i);
        }
        return out;
    }
    RwCamera camera = 0;
};

}  // namespace ko3d::test
