#pragma once
// Joins the production line's commands and palettes to the window: the
// interpreter of mode-3 lines, the conveyors prepared after each load, the
// palettes forgotten with the scene and the palette step of the timer.

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

void InstallCimServices();
// The palettes' part of the mode-3 timer step: 1 when a palette moved.
int StepCimPalettes(SimWindowContext& context);

}  // namespace ko3d
