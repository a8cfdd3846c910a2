#pragma once
// A gripper closing on a part between its fingers and letting it go: the
// part is squared to the gripper and hung on it, and a released part falls
// in timed steps onto what lies below it and settles there.

#include <cstdint>

#include "sim3d/engine/sim_window_context.h"
#include "sim3d/kinematics/robot_entry.h"

namespace ko3d {

short CloseGripperOnPart(SimWindowContext& context, RobotEntry& entry);
void ReleaseHeldPart(SimWindowContext& context, RobotEntry& entry);
// Queues the fall and settling of a part; the part, or 0 without a record.
RwClump ReleasePart(RwClump part, SimWindowContext& context);
// The same for a part a cell file placed: one in a feeder becomes its stock,
// one at a gravity feeder's slot or on a slide's carriage is hung there.
RwClump ReleaseLoadedPart(RwClump part, SimWindowContext& context);
// The first part kind between the fingers along the selected grasp probes.
short GraspProbe(SimWindowContext& context, const RobotEntry& entry, RwClump& picked);
// The first selected grasp probe that meets a part from both fingers: the
// gaps between each finger and the part add up to `opening` (metres); the
// part sits `offset` nearer finger B than midway, and `towardsA` is the
// world direction from finger B to finger A.
struct GripMeasure {
    float opening = 0;
    float offset = 0;
    RwV3d towardsA{};
};
short MeasureGrip(SimWindowContext& context, const RobotEntry& entry, GripMeasure& out);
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
