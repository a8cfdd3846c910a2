#pragma once
// The straight blocks the broker builds itself (the return moves of a
// restart): deltas from a start to an end point of five axes each.

#include "Lib/Nolvex/image/nc_shared_memory.h"
#include "Lib/Nolvex/stream/controller_block.h"

namespace nolvex {

// Fills the block's motion: X, Z (and Y in the milling build) always, the
// fourth and fifth axis only when the controller has them beyond X, Y, Z; the
// length is the rounded norm of the deltas and the feed (units per minute)
// goes per millisecond.
void BuildLinearBlock(const NCSharedMemory& image, int axisCount, const double start[5], const double end[5],
                      double feed, ControllerBlock& block);

}  // namespace nolvex
