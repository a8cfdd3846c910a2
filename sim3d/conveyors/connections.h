#pragma once
// Which stations and objects a robot can serve (its reach from the
// catalogue, along its slide when it has one), and the 2D connection
// display: lines from one centre object to the items a host chose, drawn by
// the view overlays.

#include <cstdint>

#include "sim3d/conveyors/conveyor_record.h"
#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// The robot's reach from its catalogue row; 0 after a message when it has none.
float RobotReachRadius(RwClump robot);
// 1 when the point lies within radius of the robot horizontally, or of a
// point along its slide.
int IsPointInRobotReach(RwClump robot, const RwV3d& point, float radius);
// Fills each item's clump (a conveyor's station, else the object); false
// when one cannot be found.
bool ResolveConnectionItems(SimWindowContext& context, ConnectionItem* items, int count);

// The automation methods, on the current render window.
short koCONNECT_IsStationCanConnected(int robotId, ConnectionItem item);
short koCONNECT_IsObjectCanConnected(int robotId, int objectId);
short koCONNECT_Set2DConnectionShow(int centreId, int count, const ConnectionItem* items);
short koCONNECT_Get2DConnectionShow(int centreId);
short koCONNECT_Remove2DConnectionShow();
// The display's reset with the scene (no render).
void ForgetConnectionDisplay(SimWindowContext& context);

}  // namespace ko3d
