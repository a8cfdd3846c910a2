#pragma once
// SETSPEED and GETSPEED: robot move times scaled by a speed factor.

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// SETSPEED x f: the process-wide factor becomes f; 0 changes nothing (not
// even the factor) and answers 0; otherwise every robot's time per move is its base time / f.
int CimSetSpeed(SimWindowContext& context, int ignored, int factor);
// GETSPEED x: the same division by [General] Speed of the scene file,
// leaving the process-wide factor as it was.
int CimGetSpeed(SimWindowContext& context, int ignored);
// The factor OPEN reads: 0 until SETSPEED sets it.
int CimSpeedFactor();

}  // namespace ko3d
