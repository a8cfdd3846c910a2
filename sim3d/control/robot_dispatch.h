#pragma once
// The dispatch members of the robot displays (XYZ line, path markers,
// joint echo), joined to the control's one table.

#include <vector>

#include "sim3d/control/ko3dsim_interfaces.h"

namespace ko3d {

std::vector<platform::com::DispatchMember<IKo3DSim>> robot_members();

}  // namespace ko3d
