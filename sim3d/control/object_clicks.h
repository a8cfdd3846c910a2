#pragma once
// The mouse of a render window in the object catalogue's next-click modes:
// a left click creates the staged object (mode 1) or deletes the object
// under it (mode 3). Arming a creation click moves the mouse to the window
// centre and shows the cursor "CreateObj".

#include "sim3d/objects/rwl_scene_picker.h"

namespace ko3d {

class WindowScenePicker : public RwlScenePicker {
public:
    void arm_creation_click(SimWindowContext& context) override;
};

void HandleObjectClick(SimWindowContext& context, CameraView& view, unsigned message, unsigned flags, int x, int y);

// Installs the picker and, unless a mouse handler is installed, the click
// handler.
void InstallObjectClicks();

}  // namespace ko3d
