#pragma once
// The milling canned cycles: one hole after another (K holes), each hole a
// sequence of single-axis steps, one decoded block per call.

namespace nolvex::milling {

// A cycle block starts its first hole: the positioning step.
void StartHoleCycle();
// The next step of the running hole, or the next hole's positioning step.
void NextHoleStep();
// A cycle code of slot 9 that drills (G73, G74, G76, G81-G89).
bool IsDrillingCycle(int code);

}  // namespace nolvex::milling
