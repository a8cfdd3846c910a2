#pragma once
// Picking through the scene library's cameras: what a click hits, and what
// stands straight above an object. Arming a click needs the render window
// and is left to the window layer's picker, which builds on this one.

#include "sim3d/objects/scene_picking.h"

namespace ko3d {

class RwlScenePicker : public ScenePicker {
public:
    bool pick(SimWindowContext& context, CameraView& view, int x, int y, SceneHit& hit) override;
    RwClump find_above(SimWindowContext& context, RwClump clump) override;
    void arm_creation_click(SimWindowContext&) override {}
};

}  // namespace ko3d
