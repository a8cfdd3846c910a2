#pragma once
// Complete machining cycles of the cell's machines, queued on the window's
// task timeline from the moment the action runs: the slides approach, the
// machine works for its CycleTime, the part is finished and the slides go
// back, with the machine's own input raised while it is busy. A cycle is
// refused (with a beep) while that input is 1 and stopped before it starts
// when the robot is in the way.

#include <cstdint>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

short BxfMillCycle(SimWindowContext& context, RwClump machine, int value);
short BxfLatheCycle(SimWindowContext& context, RwClump machine, int value);
// The robot-run mills (1000VDR, QXM, SVDR, PELLION) and lathes (3000VDK, QXT).
short MillCycle(SimWindowContext& context, RwClump machine, int value);
short LatheCycle(SimWindowContext& context, RwClump machine, int value);

// The BXF doors' five steps from time t.
short BxfMillDoorFrom(SimWindowContext& context, RwClump machine, int value, std::uint32_t t);
short BxfLatheDoorFrom(SimWindowContext& context, RwClump machine, int value, std::uint32_t t);

// The robot's tool point inside the part clamped in the machine: the
// "ImpactWith" line and, in INIT state 1, the IMPACT reply. 1: in the way
// (the result of the cycle is then `result`), 0: free; -1: the held part or
// the tool point is missing.
struct InsideTest {
    int verdict = 0;
    short result = 0;
};
InsideTest RobotInsideHeldPart(SimWindowContext& context, RwClump machine);
// The part clamped in a machine (its held-part link), 0 when none.
RwClump HeldPartOf(RwClump machine);

}  // namespace ko3d
