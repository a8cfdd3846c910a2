/*
 * Routes a turning cycle to the module that runs it: one call starts it, and later calls each ask
 * for one more step. The router reads the modal groups anew on each call, so a compound cycle that
 * ended by setting its group to 80 is not picked up again.
 */
#include "Lib/Nolvex/turning/cycle_hooks.h"

#include "Lib/Nolvex/turning/block_decoder.h"
#include "Lib/Nolvex/turning/compound_cycles.h"
#include "Lib/Nolvex/turning/hole_cycles.h"
#include "Lib/Nolvex/turning/interp_state.h"
#include "Lib/Nolvex/turning/single_cycles.h"

namespace nolvex::turning {

namespace {

bool in_range(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

void StartDrillingCycle() { StartHoleCycle(); }
void StartCompoundCycle() { StartCompoundCycleSteps(); }
void StartSingleCycle() { StartSingleTurningCycle(); }

void NextCycleStep() {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    const int cycle = m.group[kCycle];
    // The single-cycle group is looked at last, so it counts only while kCycle holds no hole or
    // compound cycle.
    if (in_range(cycle, 83, 89)) {
        NextHoleStep();
    } else if (in_range(cycle, 70, 76)) {
        NextCompoundStep();
    } else if (in_range(m.group[kSingleCycle], 77, 79)) {
        NextSingleCycleStep();
    } else {
        // Nothing is running any more: the block passes without motion.
        FillBlockRecordNoMotion();
        in.block->moveKind = -1;
        m.pendingSteps = 0;
        m.step = 1;
    }
}

}  // namespace nolvex::turning
