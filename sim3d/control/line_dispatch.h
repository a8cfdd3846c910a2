#pragma once
// The dispatch members of the conveyors, the 2D connection display, the
// view overlays (labels, origin, envelope) and the cut-away views.

#include <vector>

#include "sim3d/control/ko3dsim_interfaces.h"

namespace ko3d {

std::vector<platform::com::DispatchMember<IKo3DSim>> line_members();

}  // namespace ko3d
