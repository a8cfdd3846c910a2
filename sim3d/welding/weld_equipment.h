#pragma once
// The welding cell's equipment, set up when a cell file is loaded: the
// welding machine WELDING1, the gun GUN1 on its stand, the hose on its boom,
// the wire and flames at the torch and the gun holder on the robot's
// flange; the robot takes the gun and puts it back; and the XY table that
// the robot controller drives as extra axes.

#include <cstdint>

#include "sim3d/kinematics/robot_entry.h"
#include "sim3d/welding/weld_state.h"

namespace ko3d {

// 1 when the cell can weld (its ready flag).
short SetupWeldingCell(SimWindowContext& context);
void UpdateWeldHose(SimWindowContext& context);
short TakeWeldGun(SimWindowContext& context, RobotEntry& entry);
short ReturnWeldGun(SimWindowContext& context, RobotEntry& entry);

// Whether a flange heading and tool point are within the gun's tolerances
// of a target heading and point (INIT state 1 is the strict one).
bool WithinGunTolerance(float flangeHeading, float targetHeading, const RwV3d& toolPoint, const RwV3d& target,
                        bool strict);

// The XY table's axes (micrometres of joint change): the first moves link
// part 1 along z, the second link part 2 along x, the slide action the
// same as the second, reversed.
short MoveXyTableAxis(SimWindowContext& context, RwClump table, std::int32_t delta, int axis);
short XyTableFirstAxis(SimWindowContext& context, RwClump table, std::int32_t delta);
short XyTableSecondAxis(SimWindowContext& context, RwClump table, std::int32_t delta);
short XyTableSlideAxis(SimWindowContext& context, RwClump table, std::int32_t delta);

}  // namespace ko3d
