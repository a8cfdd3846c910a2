#pragma once
// The cell members of the control's dispatch table: the welding machine's
// settings, the record of a selected bead and a process-control panel's draw.

#include <vector>

#include "sim3d/control/ko3dsim_interfaces.h"

namespace ko3d {

std::vector<platform::com::DispatchMember<IKo3DSim>> cell_members();

}  // namespace ko3d
