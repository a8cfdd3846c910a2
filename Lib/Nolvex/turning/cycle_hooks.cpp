#include "Lib/Nolvex/turning/cycle_hooks.h"

#include "Lib/Nolvex/turning/block_decoder.h"
#include "Lib/Nolvex/turning/interp_state.h"

namespace nolvex::turning {

namespace {

void pass_without_motion() {
    Interpreter& in = interp();
    FillBlockRecordNoMotion();
    in.block->moveKind = -1;
    in.modal->pendingSteps = 0;
    in.modal->step = 1;
}

}  // namespace

void StartDrillingCycle() { pass_without_motion(); }
void StartCompoundCycle() { pass_without_motion(); }
void StartSingleCycle() { pass_without_motion(); }
void NextCycleStep() { pass_without_motion(); }

}  // namespace nolvex::turning
