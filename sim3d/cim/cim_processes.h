#pragma once
// The glue and calibration processes of the production line: a robot
// takes the station's tool, goes to the object and back (START g r o and
// END g r o), and the take-tool and return-tool actions of its moves.

#include "sim3d/engine/sim_window_context.h"
#include "sim3d/line/line_state.h"

namespace ko3d {

int CimStartProcess(SimWindowContext& context, int station, int robot, int object, bool start);
int RunCimTakeTool(SimWindowContext& context, CimRobotEntry& entry, CimMoveNode& node);
int RunCimReturnTool(SimWindowContext& context, CimRobotEntry& entry, CimMoveNode& node);

// Ends the station's process when one runs (the line's reset).
void EndCimProcess(SimWindowContext& context, RwClump station);

}  // namespace ko3d
