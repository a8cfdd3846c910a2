#include "sim3d/objects/scene_picking.h"

#include "sim3d/objects/rwl_scene_picker.h"

namespace ko3d {
namespace {

RwlScenePicker gScenePicking;
ScenePicker* gPicker = nullptr;

}  // namespace

ScenePicker& scene_picker() { return gPicker ? *gPicker : gScenePicking; }
void SetScenePicker(ScenePicker* picker) { gPicker = picker; }

}  // namespace ko3d
