#pragma once
// Clamping a part in a robot-run machine's vise or chuck: a camera between
// the jaws finds the part, the part leaves the robot that held it, hangs on
// the vise or chuck body and (mills) is squared to the vise; the jaws close
// on it. Value 0 opens the jaws and forgets the part.

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

short ClampPartInMachine(SimWindowContext& context, RwClump machine, int value);

// How a mill's part is turned into its vise: the part's heading off the
// vise's (both reduced to 0..360) becomes the turn; a part lying across the
// jaws (45..135 or 225..295 degrees off) is turned a further 90.
struct ViseAlignment {
    float turn = 0;
    bool across = false;
};
ViseAlignment AlignToVise(float viseHeading, float partHeading);

}  // namespace ko3d
