#pragma once
// Seating the parts to be welded in the welding jigs: a part put down over
// a WELDJIG1 or WELDJIGA is probed against the jig's slot markers and, when
// the probes agree and the clamp has room, turned into the slot and hung on
// the clamp; and the parts a cell file names in a jig's seats are seated
// when the cell is set up.

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// The tag of the jig part below a point (a camera 0.05 above it looking
// down), 0 when what lies there is no part of a welding jig.
int FindJigSlotBelow(SimWindowContext& context, const RwV3d& point, RwCamera camera);
// 1 when the part was seated in the jig.
short PlacePartInWeldJig1(SimWindowContext& context, RwClump jig, RwClump part);
short PlacePartInWeldJigA(SimWindowContext& context, RwClump jig, RwClump part);
// Either, by the jig's type; 0 for anything else.
short PlacePartInWeldJig(SimWindowContext& context, RwClump jig, RwClump part);
// The seats a WELDJIG1's record names (its scale fields hold the parts' ids).
void ClampPartsInWeldJigs(SimWindowContext& context);

}  // namespace ko3d
