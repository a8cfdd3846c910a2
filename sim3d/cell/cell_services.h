#pragma once
// Installs the cell's input/output side over the robots' services: the
// channel actions of machines, lamps, beepers and grippers, the sensors'
// cameras, and the sensor update after every robot move and timeline step.

#include "sim3d/engine/command_words.h"
#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

void InstallCellServices();
// The cell's words: process control, then the robots' ones (a robot's
// move lets the sensors look again through the timeline's sensor hook).
int HandleCellIoWord(SimWindowContext& context, const CommandArgs& c);

}  // namespace ko3d
