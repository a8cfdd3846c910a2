#pragma once
// The robots' words of a cell window (JOINT, J, GRIPPER, SETAXISTOZERO) in
// front of the machines' words, and where the scene loader hands over a
// cell's robots, axes and parts.

#include "sim3d/engine/command_words.h"
#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// The result of a robot word, else the machines' (-1 for any other word).
int HandleRobotCellWord(SimWindowContext& context, const CommandArgs& command);

// Installs the words and the scene loader's robot hooks; after
// InstallMachineServices, once.
void InstallRobotServices();

}  // namespace ko3d
