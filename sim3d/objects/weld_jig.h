#pragma once
// The three plate positions of a WELDJIG1: marker parts 101..103, hidden
// while free, shown in the plate's palette colour while a plate lies there.

#include <cstdint>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// The free marker a plate dropped on the jig's part `hitPart` would take:
// tag 2 offers positions 2 and 3, tag 3 position 1; 0 when none is free.
RwClump FreeWeldJigMarker(RwClump jig, RwClump hitPart);
// Shows the marker in the palette colour and returns its position (1..3).
int MarkWeldJigPosition(SimWindowContext& context, RwClump marker, std::int32_t colorCode);

}  // namespace ko3d
