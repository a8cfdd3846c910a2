#pragma once
// Joint values to link rotations (forward kinematics by kinematic kind) and
// a tool target to joint angles (inverse kinematics of the articulated and
// SCARA arms). Joint values are thousandths of a degree for rotary joints
// and micrometres for linear ones.

#include <cstdint>

#include "sim3d/engine/sim_window_context.h"
#include "sim3d/kinematics/robot_entry.h"

namespace ko3d {

// The solver's working set, loaded from one kinematics row before a solve.
struct IkParameters {
    int kind = 0;
    float L1 = 0, L2 = 0;  // upper and fore arm, metres
    float P = 0;           // tool length
    float S = 0;           // shoulder offset
    float D = 0;           // lateral offset
    float H = 0;           // shoulder height, negated
};
IkParameters& CurrentIkParameters();
void LoadIkParameters(int rowIndex);

// target: x, y, z (metres; z points down), pitch and roll (degrees). Writes
// up to five angles in radians; sets *unreachable to 1 when the target is
// out of reach (never clears it) and then leaves the angles as they were.
void SolveRobotIk(const float target[5], float angles[5], std::uint8_t* unreachable, std::uint8_t elbow);

// Sets the link transforms of the entry from its joint values; the values
// are the caller's again afterwards. 1 when the kind was handled.
int ApplyRobotJoints(RobotEntry& entry, std::int32_t* values);

// The axis count a kinematic kind reports to hosts (machines and user
// robots: 0).
int RobotAxisCountOfKind(int kind);
// The axis count of the object of an internal id in the current window.
short SimGetRobotNumAxis(int internalId);

}  // namespace ko3d
