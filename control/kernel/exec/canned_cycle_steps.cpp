// The moves of one hole, one step per call. Blocks emitted in one call run
// in the reverse order of their emission, so a step that makes several
// moves emits the last one first.
#include "control/kernel/interp/canned_cycles.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/core/geometry.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/exec/lookahead.h"

namespace {

// Returns a reference into the interpreter's state, not a copy, so a step works with the levels in
// force at the time of its call.
const CannedCycleState& levels(ExecEngine* engine) { return engine->interp->cycle; }

double return_level(ExecEngine* engine, const CannedCycleData& c) {
    return c.returnInitial ? levels(engine).initialLevel : levels(engine).rLevel;
}

// The cycle's moves along one axis.
struct CycleAxis {
    // Borrowed for the duration of one step; the helper neither owns nor frees it.
    ExecEngine* engine;
    int axis;
    void rapid(double target) const { cycle_emit_axis(engine, CMD_RAPID, axis, target, 0); }
    void feed(double target, double rate) const { cycle_emit_axis(engine, CMD_FEED_MOVE, axis, target, rate); }
};

// Axis index used by the plain entry points; the _on variants take the axis from their caller.
constexpr int kDrillAxis = 2;

void dwell(ExecEngine* engine) { exec_add_command(engine, block_new_dwell(levels(engine).dwell)); }

// CYCLE_BORE_DWELL is in this set and in feeds_out, so it dwells at the bottom and then leaves at
// feed rate.
bool dwells_at_bottom(int32_t kind) { return kind == CYCLE_DRILL_DWELL || kind == CYCLE_BORE_DWELL; }
bool feeds_out(int32_t kind) {
    return kind == CYCLE_FEED_OUT || kind == CYCLE_FEED_OUT_FAST || kind == CYCLE_BORE_DWELL;
}
double out_feed(const CannedCycleData& c) {
    return c.kind == CYCLE_FEED_OUT_FAST ? c.feed * kFastFeedOutFactor : c.feed;
}

}  // namespace

int32_t cycle_step_drill(CommandBlock* cycle, ExecEngine* engine) {
    return cycle_step_drill_on(cycle, engine, kDrillAxis);
}

int32_t cycle_step_drill_on(CommandBlock* cycle, ExecEngine* engine, int axis) {
    // The block itself carries holeStep and counter from one call to the next. After the last move
    // of a hole holeStep is left at -1.
    CannedCycleData& c = cycle->cycle;
    const CannedCycleState& s = levels(engine);
    const CycleAxis along{engine, axis};
    switch (c.holeStep) {
    case 0:
        along.rapid(s.rLevel);
        c.holeStep = 1;
        break;
    case 1:
        along.feed(s.bottom, c.feed);
        c.holeStep = 2;
        break;
    case 2:
        if (feeds_out(c.kind)) {
            along.feed(s.rLevel, out_feed(c));
            // The feed out ends at the R level, so a return to the initial level needs one more
            // rapid in step 3.
            c.holeStep = c.returnInitial ? 3 : -1;
        } else {
            along.rapid(return_level(engine, c));
            c.holeStep = -1;
        }
        // Emitted after the retract and therefore run before it, while the tool is still at the
        // bottom.
        if (dwells_at_bottom(c.kind)) dwell(engine);
        break;
    default:
        along.rapid(s.initialLevel);
        c.holeStep = -1;
        break;
    }
    return 1;
}

int32_t cycle_step_peck(CommandBlock* cycle, ExecEngine* engine) {
    return cycle_step_peck_on(cycle, engine, kDrillAxis, geo_tolerance());
}

// Each peck runs through steps 0, 1 and 2, the first one without step 1. With R at 2, peck 5 and
// bottom -10, the feeds end at -3, at -8 and, as -13 would be too deep, at -10; step 3 then
// retracts.
int32_t cycle_step_peck_on(CommandBlock* cycle, ExecEngine* engine, int axis, double tolerance) {
    CannedCycleData& c = cycle->cycle;
    const CannedCycleState& s = levels(engine);
    const CycleAxis along{engine, axis};
    switch (c.holeStep) {
    case 0:
        along.rapid(s.rLevel);
        // Counter 0 means that nothing is drilled yet, so the rapid down into the hole is left out
        // and the first feed starts at the R level.
        if (c.counter == 0) {
            c.counter = 1;
            c.holeStep = 2;
        } else {
            c.holeStep = 1;
        }
        break;
    case 1:
        // The counter already stands for the coming peck, hence the minus 1: the rapid stops
        // kPeckClearance above the depth the last peck reached. With R at 2, peck 5 and counter 2
        // that is -3 plus the clearance.
        along.rapid(s.rLevel - (c.counter - 1) * s.peck + kPeckClearance);
        c.holeStep = 2;
        break;
    case 2: {
        const double target = s.rLevel - c.counter * s.peck;
        ++c.counter;
        // A target within the tolerance of the bottom counts as the bottom, which avoids a last
        // peck of almost no depth.
        if (s.bottom + tolerance < target) {
            along.feed(target, c.feed);
            c.holeStep = 0;
        } else {
            along.feed(s.bottom, c.feed);
            c.holeStep = 3;
        }
        break;
    }
    default:
        along.rapid(return_level(engine, c));
        c.counter = 0;  // the next hole pecks from the top again
        c.holeStep = -1;
        break;
    }
    return 1;
}

int32_t cycle_step_bore_spindle_stop(CommandBlock* cycle, ExecEngine* engine) {
    CannedCycleData& c = cycle->cycle;
    InterpreterContext* interp = engine->interp;
    const CannedCycleState& s = interp->cycle;
    switch (c.holeStep) {
    case 0:
        // Here the counter holds the spindle direction, not a number of pecks. It must be saved
        // now because step 2 sets the interpreter's direction to 0.
        c.counter = interp->spindleDirection;
        cycle_emit_z(engine, CMD_RAPID, s.rLevel, 0);
        c.holeStep = 1;
        break;
    case 1:
        cycle_emit_z(engine, CMD_FEED_MOVE, s.bottom, c.feed);
        c.holeStep = 2;
        break;
    case 2:
        if (c.counter != 0) {
            exec_add_command(engine, block_new_spindle(0));
            // The interpreter's record changes together with the emitted block, and the last step
            // restores it, so the next hole again finds the real direction in step 0.
            interp->spindleDirection = 0;
        }
        c.holeStep = 3;
        break;
    default:
        // Emitted last first: wait, retract, then the spindle again.
        if (c.counter != 0) {
            exec_add_command(engine, block_new_spindle(c.counter));
            interp->spindleDirection = c.counter;
        }
        cycle_emit_z(engine, CMD_RAPID, return_level(engine, c), 0);
        // With a P word the wait is a timed dwell; without one a pause block takes its place.
        if (s.words & CYCLE_P_SET)
            dwell(engine);
        else
            exec_add_command(engine, block_alloc(CMD_PAUSE));
        c.holeStep = -1;
        break;
    }
    return 1;
}
