#pragma once
// G74 and G75 (pecking along one axis, stepping along the other) and G76
// (multi-pass threading), one step per call.

namespace nolvex::turning {

void StartPeckCycle();
void NextPeckStep();
void StartThreadCycle();
void NextThreadStep();

}  // namespace nolvex::turning
