/*
 * Builds the record of one cycle step in the interpreter's shared block. BeginStep must come
 * first, because it refills that record as one without motion and then StepTo and StepBy add axes
 * to it. EndCycle touches only the modal state, so a last move already written stays in the
 * record.
 */
#include "Lib/Nolvex/turning/cycle_steps.h"

#include "Lib/Nolvex/turning/block_decoder.h"

namespace nolvex::turning {

DecodedBlock& BeginStep(int kind, double feed, bool showMotion) {
    FillBlockRecordNoMotion();
    DecodedBlock& d = *interp().block;
    d.moveKind = kind;
    d.feed = feed;
    if (showMotion) d.group[kMotion] = kind;
    return d;
}

void StepTo(int axis, double value) {
    DecodedBlock& d = *interp().block;
    d.axisAbsolute[axis] = 1;
    d.axisValue[axis] = value;
}

void StepBy(int axis, double delta) {
    DecodedBlock& d = *interp().block;
    d.axisAbsolute[axis] = 0;
    d.axisValue[axis] = delta;
}

void EndCycle() {
    ModalState& m = *interp().modal;
    m.pendingSteps = 0;
    m.step = 1;
    m.group[kCycle] = 80;
}

double UnitFactor() { return interp().modal->group[kUnits] == 21 ? 1.0 : 25.4; }

}  // namespace nolvex::turning
