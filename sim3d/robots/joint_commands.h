#pragma once
// JOINT and GRIPPER of a cell window: the extra axes get the change of
// their joint, the arm its link transforms, the impact check its test, and
// only an unhindered move reaches the joint store; the gripper opens,
// closes on a part or releases it.

#include <array>
#include <cstdint>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

using JointValues = std::array<std::int32_t, 16>;

// 1 when carried out; 0 for an empty slot or a slot without a robot entry
// (after CannotFindRobot).
short HandleJointCommand(SimWindowContext& context, int slot, JointValues values);
// v 0 opens, 1 closes.
short HandleGripperCommand(SimWindowContext& context, int slot, int v);
// SETAXISTOZERO n w for w 7 or 8: the next JOINT hands that axis its full value.
short SetAxisToZero(SimWindowContext& context, int slot, int w);

}  // namespace ko3d
