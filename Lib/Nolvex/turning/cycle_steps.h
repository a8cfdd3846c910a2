#pragma once
// What every cycle step shares: a record in which no axis moves until the
// step names it, and the end of a cycle.

#include "Lib/Nolvex/turning/interp_state.h"

namespace nolvex::turning {

constexpr int kAxisX = 0, kAxisY = 1, kAxisZ = 2;
constexpr int kRapid = 0, kFeed = 1, kDwell = 4, kThread = 32, kNone = -1;

// A fresh step record of `kind` and `feed`; the compound cycles also show the
// kind in the record's motion group.
DecodedBlock& BeginStep(int kind, double feed, bool showMotion = false);
void StepTo(int axis, double value);
void StepBy(int axis, double delta);
// The step that ends a single or compound cycle: nothing left to step, and
// the cycle group back to 80.
void EndCycle();
// 1 under G21, 25.4 under G20.
double UnitFactor();

}  // namespace nolvex::turning
