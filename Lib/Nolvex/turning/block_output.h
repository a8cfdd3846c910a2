#pragma once
// Turns the decoded block into an output record for the controller side and
// moves the interpreter's positions to the block's end point.

#include "Lib/Nolvex/turning/interp_records.h"

namespace nolvex::turning {

// Fills record `slot` of the output buffer from the current decoded block.
OutputResult& FillBlockBuffer(int slot);

// The fill every kind shares (texts, codes, feed, spindle speed, dwell).
void FillOutputRecord(int slot);

}  // namespace nolvex::turning
