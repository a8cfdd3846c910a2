#pragma once
// The hole cycles G83 (peck drilling), G84 (tapping), G85 (boring), G87
// (back boring), G88 and G89 (boring with dwell), one step per call; they
// stay modal and run again for every later block with axis words.

namespace nolvex::turning {

void StartHoleCycle();
void NextHoleStep();

}  // namespace nolvex::turning
