#pragma once
// A three-axis mill as the networked controller holds it: three axes named
// X, Y and Z and a tool table of three tools with their length geometry, in
// the registers the broker reads when a session opens; and its tool platter
// on raw outputs 8-12 and inputs 8-13 (PlatterRig).

#include "hwsim/netctl/controller_model.h"

namespace hwsim {

struct MillTool {
    int record;     // 1-32
    double length;  // length geometry
};

inline constexpr MillTool kMillTools[] = {{1, 3.0}, {2, 4.5}, {3, 6.0}};

void load_three_axis_mill(ControllerModel& model);

}  // namespace hwsim
