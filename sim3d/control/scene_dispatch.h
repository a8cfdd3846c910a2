#pragma once
// The dispatch members of scene files, the environment, the views and
// object transforms, joined to the control's one table.

#include <vector>

#include "sim3d/control/ko3dsim_interfaces.h"

namespace ko3d {

std::vector<platform::com::DispatchMember<IKo3DSim>> scene_members();

}  // namespace ko3d
