#pragma once
// Installs the cell's input/output side over the robots' services: the
// channel actions of machines, lamps, beepers and grippers, the sensors'
// cameras, and the sensor update after every robot move and timeline step.

#include "sim3d/engine/command_words.h"
#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

void InstallCellServices();
// The cell's words: the robots' ones, then the sensors look again after a
// JOINT. The welding process adds its own step through AfterJointHook.
int HandleCellIoWord(SimWindowContext& context, const CommandArgs& c);
using AfterJointHook = void (*)(SimWindowContext& context);
void SetAfterJointHook(AfterJointHook hook);

}  // namespace ko3d
