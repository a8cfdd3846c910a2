#pragma once
// The views' label, origin and show-text switches, and the envelope's part
// in the scene's reset and in turning and dragging its robot.

#include "sim3d/engine/command_words.h"

namespace ko3d {

void InstallOverlayServices();

// Label mode and origin flag of one view; all render the view.
short SetViewLabel(SimWindowContext& context, CameraView& view, int mode);
short SetViewOrigin(SimWindowContext& context, CameraView& view, int show);
short SimSetLabelAll(int mode);
short SimGetObjectShowText(int intId);
short SimSetObjectShowText(int intId, int value);

}  // namespace ko3d
