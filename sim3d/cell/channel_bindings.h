#pragma once
// Which action a digital channel of the cell runs, by the bound object's
// type and the channel's type number, for outputs and inputs; installed into
// the channel tables' reader.

#include "sim3d/machines/cell_state.h"

namespace ko3d {

ChannelAction CellChannelActionOf(const char* type, int channelType, bool output);
// Output 1 releases what the robot holds and opens its gripper fully, 0
// closes it on what lies between the fingers.
short GripperOutputAction(SimWindowContext& context, RwClump robot, int value);
// The welding machine's output; the welding process installs what it runs.
using WeldingSwitch = void (*)(SimWindowContext& context, RwClump machine, int value);
void SetWeldingSwitch(WeldingSwitch run);
short WeldingOutputAction(SimWindowContext& context, RwClump machine, int value);

}  // namespace ko3d
