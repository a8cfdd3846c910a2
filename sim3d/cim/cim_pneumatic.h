#pragma once
// The pneumatic station's transfer between its own places: two arms (one
// for templates, one for parts) that swing and lift, with the grip or
// place action between the stroke out and the stroke back.

#include "sim3d/cim/cim_transfers.h"

namespace ko3d {

// MOVE or CLOSE with the station as the robot; 0 in every case.
int CimPneumaticTransfer(SimWindowContext& context, CimRobotEntry& station, int robot, int object, int device,
                         int place, bool fetch);

}  // namespace ko3d
