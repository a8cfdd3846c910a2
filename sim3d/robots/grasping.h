#pragma once
// A gripper closing on a part between its fingers and letting it go: the
// part is squared to the gripper and hung on it, and a released part falls
// in timed steps onto what lies below it and settles there.

#include <cstdint>

#include "sim3d/engine/sim_window_context.h"
#include "sim3d/kinematics/robot_entry.h"

namespace ko3d {

short CloseGripperOnPart(SimWindowContext& context, RobotEntry& entry);

// The welding cell's equipment: the gun is no part, the cell takes it onto
// the robot's flange and puts it back on its stand; a part put down over a
// welding jig may be seated in it. Empty: the gun stays, parts just fall.
struct WeldCellHooks {
    short (*take)(SimWindowContext& context, RobotEntry& entry) = nullptr;      // 1 when taken
    short (*giveBack)(SimWindowContext& context, RobotEntry& entry) = nullptr;  // 1 when on its stand
    short (*seatInJig)(SimWindowContext& context, RwClump jig, RwClump part) = nullptr;  // 1 when seated
};
WeldCellHooks& weld_cell_hooks();
void ReleaseHeldPart(SimWindowContext& context, RobotEntry& entry);
// Queues the fall and settling of a part; the part, or 0 without a record.
RwClump ReleasePart(RwClump part, SimWindowContext& context);
// The first part kind between the fingers along the selected grasp probes.
short GraspProbe(SimWindowContext& context, const RobotEntry& entry, RwClump& picked);
// Degrees about y the gripper faces, from slot 1's joints and base heading.
float GripperHeading(SimWindowContext& context, const RobotEntry& entry);
// What lies below a world point (path markers and the arm of slot 1 hidden),
// and its height; 0 and height 0 for nothing.
RwClump HeightBelow(SimWindowContext& context, const RwV3d& point, float& height);
// The fall of a part from bottom height y0 onto s: the steps, 100 ms apart.
struct FallSteps {
    int count = 0;
    float step = 0;
};
FallSteps FallOnto(float y0, float s);

}  // namespace ko3d
