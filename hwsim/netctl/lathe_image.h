#pragma once
// A two-axis lathe as the networked controller holds it: axes X and Z, tools
// 1 and 2 with X and Z geometry and wear, T words of tool and offset (T0303),
// G-code system B with feed per minute at power-on (so the host's "G94"
// means feed per minute), and its eight-station turret on the tool register
// (TurretRig).

#include "hwsim/netctl/controller_model.h"

namespace hwsim {

void load_two_axis_lathe(ControllerModel& model);

}  // namespace hwsim
