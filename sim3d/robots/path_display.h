#pragma once
// What the operator can watch of slot 1's robot while it moves: a trail of
// small markers at its tool point, its tool position and orientation as a
// line in the host, or the serial lines echoed there.

#include <string>

#include "sim3d/engine/sim_window_context.h"
#include "sim3d/kinematics/robot_entry.h"

namespace ko3d {

inline constexpr int kFirstPathMarker = 1001;
inline constexpr int kLastPathMarker = 1500;

// After every JOINT and when a display is switched on; only slot 1's robot
// is shown.
void UpdateRobotPathDisplay(SimWindowContext& context, const RobotEntry& moved);
void UpdateRobotDisplay(SimWindowContext& context);
void AddPathMarker(SimWindowContext& context, const RwV3d& toolPoint);
// "XYZ P R:  x y z pitch roll " from the tool point's offset (metres) and
// slot 1's integer joints.
std::string RobotXyzText(const RwV3d& offset, const std::int32_t joints[5]);
// The tag the next marker gets.
int NextPathMarkerTag();

// The engines of the automation methods; 0 without a current window.
short SimShowRobotXYZ(int flag);
short SimGetShowRobotXYZ();
short SimShowRobotJoints(int flag);
short SimGetShowRobotJoints();
short SimShowRobotPath(int flag);
short SimGetShowRobotPath();
short SimClearRobotPath();
short ClearRobotPath(SimWindowContext& context);

}  // namespace ko3d
