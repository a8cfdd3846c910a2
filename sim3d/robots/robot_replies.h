#pragma once
// The replies a cell window sends its host about its robots: the joint
// values of a taught point, the gripper opening and the hand-shake after a
// cell file was loaded. All go through the INIT-state filter of the replies.

#include <cstdint>
#include <string>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// "SETJOINT 1 v1 .. v8 \r\n", each value truncated toward zero.
std::string SetJointText(const float angles[9]);
void SendSetJoint(SimWindowContext& context, const float angles[9]);
// "SETGRIPPER 1 <mm> <flag> " with the opening in micrometres shown in mm.
std::string SetGripperText(std::int32_t opening, int flag);
// After a cell load: INIT state 2 "REINIT 1 1 1" then "GETJOINT 1", state 1
// "REINIT 1 1 1", otherwise "GETJOINT 1" (which state 0 only logs).
void SendReinit(SimWindowContext& context);

}  // namespace ko3d
