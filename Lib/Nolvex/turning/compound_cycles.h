#pragma once
// The compound cycles, one step per call: G70 finishing along the captured
// contour, G71 and G72 stock removal, G73 pattern repeat (here), and G74,
// G75 pecking and G76 threading (groove_thread_cycles).

namespace nolvex::turning {

void StartCompoundCycleSteps();
void NextCompoundStep();

}  // namespace nolvex::turning
