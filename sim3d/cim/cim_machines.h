#pragma once
// Machines of the production line in their working and resting poses
// (START n and END n; a welding station starts or ends its welding
// process), and the error sign over an object (ERROR e f).

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// 1 when the type's pose was set (or, for a door already in place, left);
// 0 for a type without poses or a model lacking a part of its pose.
int CimStartMachine(SimWindowContext& context, int machine, bool working);
int CimSetErrorStatus(SimWindowContext& context, int object, int flag);

// The door states shared by all machines of the types with doors.
void ResetMachineDoors();

}  // namespace ko3d
