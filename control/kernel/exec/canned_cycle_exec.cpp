// A canned-cycle record at the transform stage: the word check, and the
// sequence that runs the cycle hole after hole.
#include "control/kernel/interp/canned_cycles.h"
#include "control/kernel/exec/command_transforms.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/interp/coord_transforms.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/lookahead.h"

namespace {

constexpr int32_t kCycleSequenceKind = 3;

// Not owned here. While it is null, check_cycle refuses rigid tapping.
RigidTapper* g_tapper = nullptr;

// The peck must be at least twice the smallest distance: with minDist 0.00025 a peck of 0.0004 is
// refused and 0.0005 passes. Without a context the limit is 0.
int32_t q_too_small(const ExecEngine* engine, const InterpreterContext* interp) {
    const double minDist = engine->ctx ? engine->ctx->minDist : 0.0;
    return 2.0 * minDist > interp->cycle.peck ? IERR_Q_TOO_SMALL : 0;
}

int32_t check_cycle(const ExecEngine* engine, const CommandBlock* cycle) {
    const InterpreterContext* interp = engine->interp;
    const int32_t kind = cycle->cycle.kind;
    // Missing words are reported first, so the peck depth is compared only once its Q is known to
    // be set.
    if (int32_t e = cycle_check_words(cycle_required_words(kind), interp)) return e;
    if (kind == CYCLE_PECK) return q_too_small(engine, interp);
    if (kind == CYCLE_RIGID_TAP && !g_tapper) return IERR_TAPPING_NOT_SUPPORTED;
    return 0;
}

int32_t step_of_kind(CommandBlock* cycle, ExecEngine* engine) {
    switch (cycle->cycle.kind) {
    case CYCLE_PECK: return cycle_step_peck(cycle, engine);
    case CYCLE_BORE_SPINDLE_STOP: return cycle_step_bore_spindle_stop(cycle, engine);
    case CYCLE_RIGID_TAP:
        if (g_tapper) return g_tapper->TapStep(cycle, engine);
        // The tapper can be uninstalled after check_cycle accepted the cycle. Marking the hole
        // finished lets cycle_step count it and reach its end instead of repeating this step
        // forever.
        cycle->cycle.holeStep = -1;
        return 1;
    // The dwell kinds come here too; they differ from plain drilling in the words they require.
    default: return cycle_step_drill(cycle, engine);
    }
}

}  // namespace

uint8_t cycle_required_words(int32_t kind) {
    constexpr uint8_t zr = CYCLE_NEEDS_Z | CYCLE_NEEDS_R;
    switch (kind) {
    case CYCLE_DRILL_DWELL:
    case CYCLE_BORE_DWELL: return zr | CYCLE_NEEDS_P;
    case CYCLE_PECK: return zr | CYCLE_NEEDS_Q;
    default: return zr;
    }
}

// The first missing word decides the error, in the order Z, R, Q, P: a peck cycle lacking both R
// and Q gives IERR_R_REQUIRED.
int32_t cycle_check_words(uint8_t required, const InterpreterContext* interp) {
    const uint8_t words = interp->cycle.words;
    if ((required & CYCLE_NEEDS_Z) && !(words & CYCLE_BOTTOM_SET)) return IERR_Z_REQUIRED;
    if ((required & CYCLE_NEEDS_R) && !(words & CYCLE_R_SET)) return IERR_R_REQUIRED;
    if ((required & CYCLE_NEEDS_Q) && !(words & CYCLE_Q_SET)) return IERR_Q_REQUIRED;
    if ((required & CYCLE_NEEDS_P) && !(words & CYCLE_P_SET)) return IERR_P_REQUIRED;
    return 0;
}

// The cycle block passes to the error block or to the sequence, whichever is returned. When
// neither can be made, it is freed here, so the caller must not use it afterwards.
CommandBlock* transform_canned_cycle(ExecEngine* engine, CommandBlock* cycle) {
    if (const int32_t e = check_cycle(engine, cycle)) {
        CommandBlock* error = exec_new_error(e, cycle);
        if (!error) block_free(cycle);
        return error;
    }
    cycle->cycle.holeStep = 0;
    cycle->cycle.counter = 0;
    CommandBlock* sequence = block_new_sequence(kCycleSequenceKind, cycle, cycle_step);
    if (!sequence) {
        block_free(cycle);
        return exec_new_error(IERR_NO_MEMORY);
    }
    return sequence;
}

// Each call does one step of the current hole. seq.step counts finished holes and becomes -1 at
// the end, while holeStep is the place within a hole. A call without an engine is the clean-up,
// which frees the cycle.
int32_t cycle_step(ExecEngine* engine, CommandBlock* sequence) {
    SequenceData& seq = sequence->sequence;
    auto* cycle = static_cast<CommandBlock*>(seq.state);
    if (!engine || !cycle) {
        block_free(cycle);
        // Cleared so that a further call cannot free the same block again.
        seq.state = nullptr;
        seq.step = -1;
        return 1;
    }
    CannedCycleData& c = cycle->cycle;
    InterpreterContext* interp = engine->interp;
    // The move to the next hole is a call of its own: blocks of one call run
    // in the reverse order of their adding, and the drill must cross at the
    // level it returned to, before it goes down to the R level.
    if (c.holeStep == 0 && seq.step > 0 && !c.movedOn && point_kind(c.hole) == POINT_INCREMENTAL &&
        (c.hole.mask & 0xF)) {
        cycle_move_to_next_hole(engine, c);
        // holeStep is still 0 on the next call, so this flag is what makes that call drill instead
        // of moving again.
        c.movedOn = 1;
        return 1;
    }
    // The moves of this step take their start, and the axes they leave alone, from blockStart, so
    // it must first catch up with the last planned position.
    interp->blockStart = interp->machinePosition;
    const int32_t result = step_of_kind(cycle, engine);
    if (c.holeStep == -1) {
        // With repeat 3 the count goes 1, 2 and then ends at 3. A repeat of 0 or 1 still drills
        // one hole, because the test follows the hole.
        ++seq.step;
        if (seq.step >= c.repeat)
            seq.step = -1;
        else
            c.holeStep = 0;
        c.movedOn = 0;
    }
    return result;
}

void cycle_emit_z(ExecEngine* engine, uint32_t type, double target, double feed) {
    cycle_emit_axis(engine, type, 2, target, feed);
}

// Only machinePosition advances here; blockStart stays, so a second move emitted without updating
// it would start from the same point.
void cycle_emit_axis(ExecEngine* engine, uint32_t type, int axis, double target, double feed) {
    InterpreterContext* interp = engine->interp;
    AxisPoint end{};
    end.v = interp->blockStart;
    end.v[axis] = target;
    // One bit per axis, so Z (axis 2) gives mask 4 and the other axes are not commanded.
    end.mask = static_cast<uint8_t>(1u << axis);
    point_set_kind(end, POINT_MACHINE);
    interp->machinePosition[axis] = target;
    // An empty pool loses this move; the cycle goes on.
    exec_add_line_move(engine, type, end, interp->blockStart, feed);
}

void cycle_move_to_next_hole(ExecEngine* engine, const CannedCycleData& c) {
    InterpreterContext* interp = engine->interp;
    interp->blockStart = interp->machinePosition;
    // The conversion works on a copy, so the cycle's hole stays incremental and the next
    // repetition adds the same distance again.
    AxisPoint next = c.hole;
    interp_program_to_machine(interp, next, &interp->machinePosition);
    interp_set_machine_position_masked(interp, next);
    exec_add_line_move(engine, CMD_RAPID, next, interp->blockStart, 0);
}

void cycle_set_rigid_tapper(RigidTapper* tapper) { g_tapper = tapper; }

// The service's transform is looked up now, so one set later takes effect only when this is called
// again.
void canned_cycles_install() {
    const TransformHandler edition = kernel_services().cannedCycleTransform;
    transform_set_default(CMD_CANNED_CYCLE, edition ? edition : transform_canned_cycle);
}
