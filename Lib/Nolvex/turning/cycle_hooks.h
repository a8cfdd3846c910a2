#pragma once
// Where the hole, compound and single cycles join the decoder: the start of a
// cycle when its block is read, then one step per call.

namespace nolvex::turning {

void StartDrillingCycle();
void StartCompoundCycle();
void StartSingleCycle();
// The next step of a running cycle.
void NextCycleStep();

}  // namespace nolvex::turning
