#pragma once
// Where the canned, compound and single cycles join the decoder. Until they
// are built a cycle block passes as a block without motion.

namespace nolvex::turning {

void StartDrillingCycle();
void StartCompoundCycle();
void StartSingleCycle();
// The next step of a running cycle.
void NextCycleStep();

}  // namespace nolvex::turning
