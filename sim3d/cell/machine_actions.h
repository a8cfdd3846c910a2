#pragma once
// What a digital channel bound to a cell machine does when it changes:
// lamps, beeps, push-buttons, vises and chucks, door and enclosure poses.
// Every action takes the new channel value (1 or 0) and returns 1 when it
// ran, 0 when a part or record it needs is missing. The machining cycles
// and clamping live beside these (machine_cycles.h, machine_clamp.h).

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// The tone of a frequency for a time, and the information-icon beep.
void Beep(int frequency, int ms);
void InformationBeep();

// The lamp part brightened (0.7) or dimmed (0.2), then the information beep.
short LampPartAction(SimWindowContext& context, RwClump lamp, int value);
// 250, 600, 800 Hz rising for 1, falling for 0.
short BeepAction(SimWindowContext& context, RwClump object, int value);
// Button part 22 pressed (shifted down, lit) or released.
short MachineButtonInput(SimWindowContext& context, RwClump machine, int value);
// A CNC-run mill's vise by the process-wide vise kind.
short MillViseAction(SimWindowContext& context, RwClump machine, int value);
// A CNC-run lathe's chuck: 1 opens, 0 closes onto the stock.
short LatheChuckAction(SimWindowContext& context, RwClump machine, int value);
// The lathe door poses (3000VDK, QXT); needs a robot on controller slot 1.
short LatheDoorPose(SimWindowContext& context, RwClump machine, int value);
short PellionEnclosurePose(SimWindowContext& context, RwClump machine, int value);
// The BXF machines' doors, 5 timed steps from now.
short BxfMillDoorAction(SimWindowContext& context, RwClump machine, int value);
short BxfLatheDoorAction(SimWindowContext& context, RwClump machine, int value);
// Input 2 of the CNC machines: a guard, door or enclosure by model.
short MachineSecondInput(SimWindowContext& context, RwClump machine, int value);
// Outputs of the lathes by action number in both ways of running.
short LatheOutputOne(SimWindowContext& context, RwClump machine, int value);
short LatheOutputTwo(SimWindowContext& context, RwClump machine, int value);
short LatheOutputThree(SimWindowContext& context, RwClump machine, int value);

// The jaw poses of the lathes' chuck for a gripping radius r.
void PoseLatheJaws(RwClump machine, float r);

// Scene-file settings of a machine (its section is its name) and the cell's
// shield type.
struct MachineSettings {
    int robotControllerDoor = 1;
    int cycleTime = 0;  // seconds, made even
};
MachineSettings ReadMachineSettings(SimWindowContext& context, RwClump machine);
int ShieldType(SimWindowContext& context);

}  // namespace ko3d
