#pragma once
// The cell words the machines and controllers carry out (CNCSETPOS,
// INPUT_DIGITAL, OUTPUT_DIGITAL), the inputs reported when a host switches
// to INIT state 1, and where a scene loader hands over its robots and
// machines.

#include "sim3d/engine/command_words.h"
#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// The result of a word of the cell's, or -1 for any other word.
int HandleMachineCellWord(SimWindowContext& context, const CommandArgs& command);
void ReportInputsOnInit(SimWindowContext& context, int controller);

// What a scene loader calls for each robot or CNC machine it loads: the
// object enters the robot table and drives controller slot `slot` (1..25;
// 0: the next slot without an object). The slot, or 0 when not entered.
int RegisterCellObject(SimWindowContext& context, RwClump clump, int slot = 0);

// Installs the cell's words, timeline and panel lamps into the engine and
// the builders; the control calls it once.
void InstallMachineServices();

}  // namespace ko3d
