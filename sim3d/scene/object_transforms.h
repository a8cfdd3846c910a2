#pragma once
// Placing, turning, scaling and dragging scene objects, moving the tagged
// parts of machine models, and the headings the engine reads off clumps.
// Interface positions mirror x: (x, y, z) is the scene's (-x, y, z).

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// The clump's heading about the vertical axis in degrees, from its
// local-to-world matrix or from its joint matrix.
float GetClumpAngleY(RwClump clump);
float GetClumpJointAngle(RwClump clump);

int SimGetObjectPosition(int intId, float* x, float* y, float* z, float* heading);
int SimSetObjectPosition(int intId, float x, float y, float z, float heading);
int SimRotateObject(int intId, float heading);
int SimSetObjectCapacity(int intId, int capacity);
int SimScaleObject(int intId, float fx, float fy, float fz);
// Always 0; moves a tagged part of a "PCMILL" or "1000VDR" only.
int SimMoveClump(int intId, int tag, float ax, float ay, float az, float value, int rotate, int replace);
// The main view's grasped object follows the mouse by (dx, dy) pixels on the floor.
void DragObject(SimWindowContext& context, int dx, int dy);

void RestretchWeldHose(SimWindowContext& context);
// Holds a welding station's column, its top and its hose at the equipment
// the station's record links.
void LinkWeldStation(SimWindowContext& context, RwClump station);

}  // namespace ko3d
