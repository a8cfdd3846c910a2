#pragma once
// The welding members of the control's dispatch table: the welding machine's
// settings and the record of a selected bead.

#include <vector>

#include "sim3d/control/ko3dsim_interfaces.h"

namespace ko3d {

std::vector<platform::com::DispatchMember<IKo3DSim>> weld_members();

}  // namespace ko3d
