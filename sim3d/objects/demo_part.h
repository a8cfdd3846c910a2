#pragma once
// The demonstration part a host creates by text command:
// "CREATEDEMOPART model name x y z a", positions in micrometres with x
// mirrored; a is read and not used.

#include <string_view>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// The next id of a demonstration part: the process-wide counter moved past
// every id in use; 0 once it passes 999.
int NextDemoPartId(SimWindowContext& context);
// Creates the DEMO_PART from the command line's seven words; 1 when created.
int SimCreateDemoPart(SimWindowContext& context, std::string_view text);

// What a control installs so that the catalogue works in its windows: the
// engine's text commands reach it (CREATEDEMOPART), and the resource folder
// is probed and read through the scene library unless another model
// library is installed.
void InstallObjectServices();

}  // namespace ko3d
