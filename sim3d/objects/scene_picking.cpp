/*
 * Hands out the installed picker, or the library's when none is, and keeps the quiet time after
 * arming as a deadline in the window's context, which MouseInputDropped compares with the clock.
 */
#include "sim3d/objects/scene_picking.h"

#include "platform/time/clock.h"
#include "sim3d/objects/rwl_scene_picker.h"

namespace ko3d {
namespace {

RwlScenePicker gScenePicking;
ScenePicker* gPicker = nullptr;

}  // namespace

ScenePicker& scene_picker() { return gPicker ? *gPicker : gScenePicking; }
void SetScenePicker(ScenePicker* picker) { gPicker = picker; }

void ArmCreationClick(SimWindowContext& context) {
    context.mouseIgnoredUntilMs = platform::now_ms() + kArmedClickQuietMs;
    scene_picker().arm_creation_click(context);
}

bool MouseInputDropped(const SimWindowContext& context) { return platform::now_ms() < context.mouseIgnoredUntilMs; }

}  // namespace ko3d
