// The spindle start of a networked run: a spindle-on block becomes a
// sequence of the spindle block itself (marked so that it passes this
// transform) and a wait until the spindle is at speed.
#include "control/backends/networked/backend/sc_backend.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/exec/lookahead.h"

namespace networked {

namespace {

constexpr int32_t kSpindleStartSequence = 4;

int32_t spindle_start_step(ExecEngine* engine, CommandBlock* sequence) {
    if (!engine || !sequence) return 1;
    int32_t& step = sequence->sequence.step;
    const int value = static_cast<int>(reinterpret_cast<intptr_t>(sequence->sequence.state));
    CommandBlock* emitted = nullptr;
    switch (step) {
        case 0:
        case 1:
            emitted = block_new_spindle(-value);
            if (engine->interp) engine->interp->outputMirror.Set(8, value == 2);
            step = 3;
            break;
        case 3:
            emitted = block_new_wait_spindle(1);
            step = -1;
            break;
        default: return 1;
    }
    if (emitted) exec_add_command(engine, emitted);
    return 1;
}

}  // namespace

CommandBlock* sc_spindle_transform(ExecEngine*, CommandBlock* block) {
    if (!block) return block;
    const int value = block->intValue;
    if (value < 0) {
        block->intValue = -value;
        return block;
    }
    if (value != 1 && value != 2) return block;
    CommandBlock* sequence =
        block_new_sequence(kSpindleStartSequence, reinterpret_cast<void*>(intptr_t{value}), spindle_start_step);
    if (!sequence) return block;
    block_free(block);
    return sequence;
}

}  // namespace networked
