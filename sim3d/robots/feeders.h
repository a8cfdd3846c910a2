#pragma once
// The cell's part feeders: a FEEDER pushes a copy of its template part out
// on its output, a gravity feeder hands out its stack part by part, and
// both tell controller 1 through their input whether a part waits.

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// The output action of a FEEDER (value 1 pushes a part); 1 when pushed.
short FeederPushAction(SimWindowContext& context, RwClump feeder, int value);
// A part taken from its support at a world point: a FEEDER's input goes to
// 0; a gravity feeder counts one part less and makes its next part, or its
// input goes to 0 with the last; an EXTABLE's sensor place goes off.
void PartLeavesSupport(SimWindowContext& context, RwClump support, RwClump part, const RwV3d& point);
// The next part of a gravity feeder, a copy of the one taken, waiting out
// of sight above its place until the robot has lifted the taken one clear.
RwClump RefillGravityFeeder(SimWindowContext& context, RwClump feeder, RwClump taken);
// The action of a device type's outputs, or null.
short (*FeederActionOf(const char* type))(SimWindowContext&, RwClump, int);

}  // namespace ko3d
