#pragma once
// The three plate positions of a WELDJIG1: marker parts 101..103, hidden
// while free, shown in the plate's palette colour while a plate lies there.

#include <cstdint>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// A plate dropped on the jig's part `hitPart`: tag 2 offers positions 2 and
// 3, tag 3 position 1. Shows the free marker in the palette colour and
// returns the position (1..3), or 0 when none was taken.
int MarkWeldJigPosition(SimWindowContext& context, RwClump jig, RwClump hitPart, std::int32_t colorCode);

}  // namespace ko3d
