#pragma once
// The cell's robots, machines and controllers joined to the render windows:
// the timer's task timeline, the cell words and the machines a host
// creates in a cell simulation.

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

void InstallMachineHooks();
// A robot or CNC machine just created in a cell simulation drives the next
// free controller slot, as one loaded with the scene would.
void RegisterCreatedObject(SimWindowContext& context, int internalId);

}  // namespace ko3d
