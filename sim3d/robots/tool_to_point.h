#pragma once
// Teaching a CNC machine of the cell by clicking its workpiece: the axis
// offsets that bring the tool's tip to the clicked point of the stock go to
// the host as a SETJOINT line.

#include "sim3d/engine/camera_view.h"
#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// Next-click modes 11 (to a point) and 12 (to the stock's nearest top
// corner); 0 makes the caller show "No Workpiece Found!".
short SendMachineToolToPoint(SimWindowContext& context, CameraView& view, int mode, int x, int y);
short SendMachineToolToScenePoint(SimWindowContext& context, int mode, RwClump hit, const RwV3d& point);

}  // namespace ko3d
