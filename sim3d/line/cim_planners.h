#pragma once
// Planning a production-line robot's move as timed joint steps: articulated
// arms by inverse kinematics (along their slide when they have one),
// storage systems, stations, gantries and linear robots by their own rules.
// Each step is a motion node of the robot's list; the planner adds it to
// the stored joints, so they describe the pose after the last queued node.

#include <cstdint>

#include "sim3d/engine/sim_window_context.h"
#include "sim3d/line/line_state.h"

namespace ko3d {

struct CimTarget {
    RwV3d point;         // world coordinates
    float approachAngle;  // degrees
    std::uint32_t startTime;  // tick count of the first node
};

// Dispatches by the kind of the kinematics row; always 1.
int PlanCimRobotMove(SimWindowContext& context, RwClump robot, const RwV3d& robotOrigin, int row,
                     const CimTarget& target);
// The articulated plan of kinds 9 and 10 with nodes carrying the object.
int PlanCimRobotMoveCarrying(SimWindowContext& context, RwClump robot, RwClump carried, int row,
                             const CimTarget& target, std::int32_t timePerMove, float renderSteps);
// The row's inverse kinematics: request x, y, z, pitch, roll; joints in
// degrees. 1 when solved.
int SolveCimIk(int row, const float request[5], float joints[5]);
// The slide position nearest the target and the solution there.
int FindBestSlidePosition(SimWindowContext& context, RwClump robot, const RwV3d& target, CimRobotEntry& entry,
                          float request[5], float joints[5], float& slideChange, float steps);

// The eased weights of a square-storage travel of n steps (n >= 9).
void SquareStorageWeights(int n, int* weights);

}  // namespace ko3d
