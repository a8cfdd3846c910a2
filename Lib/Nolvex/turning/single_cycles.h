#pragma once
// The single cycles G77 (turning), G78 (threading) and G79 (facing): an
// approach, the cut, the way back and a rapid to the start, one step per call.

namespace nolvex::turning {

void StartSingleTurningCycle();
void NextSingleCycleStep();

}  // namespace nolvex::turning
