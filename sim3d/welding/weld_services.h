#pragma once
// Installs the welding cell over the cell's input/output services: the
// welding machine's output, the step after each robot move, the gun's take
// and return, the cell set-up after loading, the torch travel words, the XY
// table's axes and the bead selection.

#include "sim3d/engine/command_words.h"

namespace ko3d {

void InstallWeldingServices();
// STARTMOTIONA n f and ENDMOTIONA, then the cell's other words.
int HandleWeldingWord(SimWindowContext& context, const CommandArgs& c);

}  // namespace ko3d
