#pragma once
// Fitting the gripper a cell file names for a robot: building or loading
// it, hanging it on the arm, and adding the probe vertices the grasp and
// impact tests address (grasp probes first, then the impact segments).

#include <array>
#include <string>
#include <vector>

#include "sim3d/engine/sim_window_context.h"
#include "sim3d/kinematics/robot_entry.h"

namespace ko3d {

// The seven numbers of a Dim key in metres (Lb, Wb, Hb, Lf, Wf, Tf, Ob).
struct GripperDims {
    float Lb = 0, Wb = 0, Hb = 0, Lf = 0, Wf = 0, Tf = 0, Ob = 0;
};
// False for fewer than seven numbers.
bool ParseGripperDims(const std::string& text, GripperDims& out);

// Grasp probes (5) and impact probes (8) of finger A of a type-2 gripper.
std::array<RwV3d, 5> ParallelGraspProbes(const GripperDims& d, int catalogueNumber);
std::array<RwV3d, 8> ParallelImpactProbes(const GripperDims& d);

void SetupGrippers(SimWindowContext& context, RobotEntry& entry);

}  // namespace ko3d
