// The sequence of a lathe cycle: repetitions of the step routine of its
// (set-up) code, an incremental end point moving the machine on between
// repetitions.
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/interp/canned_cycles.h"
#include "control/kernel/interp/interp_context.h"
#include "control/lathe/lathe_cycles.h"

namespace lathe {
namespace {

int32_t step_of_code(LatheCycleState& state, ExecEngine* engine) {
    switch (state.command->cycle.kind) {
    case LATHE_PECK: return lathe_step_peck(state, engine);
    case LATHE_ARC_CCW:
    case LATHE_ARC_CW: return lathe_step_arc(state, engine);
    case LATHE_TURN: return lathe_step_straight(state, engine);
    case LATHE_FACE: return lathe_step_reverse_taper(state, engine);
    default: return lathe_step_drill(state, engine);
    }
}

// Every repetition starts from the state the set-up made.
void restart(LatheCycleState& state) {
    state.command->cycle.holeStep = 0;
    state.command->cycle.counter = 0;
    state.pass = 1;
    state.finalPass = false;
    state.depth = 0;
    state.radius = state.startRadius;
    state.movedOn = false;
}

}  // namespace

int32_t lathe_cycle_generator(ExecEngine* engine, CommandBlock* sequence) {
    SequenceData& seq = sequence->sequence;
    auto* state = static_cast<LatheCycleState*>(seq.state);
    if (!engine || !state) {
        if (state) block_free(state->command);
        delete state;
        seq.state = nullptr;
        seq.step = -1;
        return 1;
    }
    CannedCycleData& c = state->command->cycle;
    InterpreterContext* interp = engine->interp;
    // The move on is a call of its own: blocks of one call run in the reverse
    // order of their adding, and the move must come before the next start.
    if (c.holeStep == 0 && seq.step > 0 && !state->movedOn && point_kind(c.hole) == POINT_INCREMENTAL &&
        (c.hole.mask & 0xF)) {
        cycle_move_to_next_hole(engine, c);
        state->movedOn = true;
        return 1;
    }
    interp->blockStart = interp->machinePosition;
    const int32_t result = step_of_code(*state, engine);
    if (c.holeStep == -1) {
        ++seq.step;
        if (seq.step >= c.repeat)
            seq.step = -1;
        else
            restart(*state);
    }
    return result;
}

}  // namespace lathe
