#pragma once
// The welding process of a welding station on the production line (START n
// and END n on a "WELDST"): the articulated robot standing on the station
// takes the station's torch, goes to the seam and, while the process runs,
// follows the station's path vertices round and round, one vertex per
// continuous step of the line's timer.

#include "sim3d/engine/sim_window_context.h"
#include "sim3d/line/line_state.h"

namespace ko3d {

// Queues the start or the end of the station's process; 0 in every case
// (the timer step draws the moves).
int CimWeldProcess(SimWindowContext& context, RwClump station, bool start);

// Sets the robot at once onto the station's next path vertex: 1 when a
// joint or the slide moved, 0 when nothing moved or the robot cannot weld.
int StepContinuousWeld(SimWindowContext& context, CimRobotEntry& entry);

}  // namespace ko3d
