#pragma once
// The welding process: the settings check, start and end by the welding
// machine's digital output, the welding step run after every robot move,
// the probes that find the work below the torch, the beads laid behind it
// and the welded groups they join. Reports go to the host as lines.

#include "sim3d/welding/weld_state.h"

namespace ko3d {

// Turns the machine's dials to the settings and checks them; true when valid.
bool CheckWeldSettings(SimWindowContext& context);
void ShowWeldMachineDials(SimWindowContext& context);
void SwitchWeldingProcess(SimWindowContext& context, RwClump machine, int value);
// Reason 0: ended by the output; 1 and 2: the torch left the work or idled.
void StopWelding(SimWindowContext& context, int reason);
// 1 to go on, 0 to stop (the caller ends the process with reason 1).
short WeldStep(SimWindowContext& context);
// Every fifth timer tick while welding: the torch turns, idle time counts.
void WeldTimerTick(SimWindowContext& context);
bool WeldingRuns(SimWindowContext& context);
// The root of the welded group a clump belongs to, or 0 (with a line).
RwClump FindWeldedRoot(SimWindowContext& context, RwClump clump);
bool IsWeldablePart(RwClump part);

// STARTMOTIONA's travel speed; ENDMOTIONA sets 0.
void SetTorchTravelSpeed(SimWindowContext& context, float speed);

// The host's automation calls: settings get (isGet) or set, written to the
// cell file's [WELDING]; the selected bead's record got (highlighted) or
// cleared. 1 when done.
short WeldSetting(SimWindowContext& context, std::int16_t* voltage, std::int16_t* wireDiameter,
                  std::int16_t* wireSpeed, std::int16_t* gas, bool isGet);
short WeldCharacteristicCall(SimWindowContext& context, WeldNodeRecord* record, bool isGet);
// A double-clicked bead becomes the selection (false while welding runs).
bool SelectWeldBead(SimWindowContext& context, RwClump bead);

}  // namespace ko3d
