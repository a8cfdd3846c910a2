#include "sim3d/objects/scene_picking.h"

namespace ko3d {
namespace {

class NoPicking : public ScenePicker {
public:
    bool pick(SimWindowContext&, CameraView&, int, int, SceneHit&) override { return false; }
    RwClump find_above(SimWindowContext&, RwClump) override { return 0; }
    void arm_creation_click(SimWindowContext&) override {}
};

NoPicking gNoPicking;
ScenePicker* gPicker = nullptr;

}  // namespace

ScenePicker& scene_picker() { return gPicker ? *gPicker : gNoPicking; }
void SetScenePicker(ScenePicker* picker) { gPicker = picker; }

}  // namespace ko3d
