// A lathe cycle record at the transform stage: the word check, the set-up of
// arc roughing and of the passes, and the sequence that runs the cycle.
#include <cmath>
#include <new>
#include <numbers>

#include "control/kernel/core/interp_errors.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/command_transforms.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/interp/canned_cycles.h"
#include "control/kernel/interp/interp_context.h"
#include "control/lathe/lathe_cycles.h"

namespace lathe {
namespace {

constexpr int32_t kCycleSequenceKind = 3;
// Start and end of an arc to rough may differ this much in radius.
constexpr double kArcRadiusSlack = 0.004;

// Q is optional for turning and facing; without it lathe_pass_setup gets a zero depth per pass and
// the cycle takes its whole depth at once.
uint8_t required_words(int32_t code) {
    switch (code) {
    case LATHE_DRILL:
    case LATHE_DRILL_FEED_OUT: return CYCLE_NEEDS_Z | CYCLE_NEEDS_R;
    case LATHE_PECK: return CYCLE_NEEDS_Z | CYCLE_NEEDS_R | CYCLE_NEEDS_Q;
    case LATHE_ARC_CCW:
    case LATHE_ARC_CW:
    case LATHE_THREAD: return CYCLE_NEEDS_Z | CYCLE_NEEDS_Q;
    default: return CYCLE_NEEDS_Z;
    }
}

double length(const double v[2]) { return std::hypot(v[0], v[1]); }

// Checks the words first, then fills in what the step routines need. A non-zero result is an error
// code, and the drilling codes need no state beyond the command.
int32_t set_up(LatheCycleState& state, const InterpreterContext* interp) {
    CannedCycleData& c = state.command->cycle;
    if (int32_t e = lathe_cycle_check_words(c.kind, interp)) return e;
    switch (c.kind) {
    case LATHE_PECK: return interp->cycle.peck < kLatheMinimumPeck ? IERR_Q_TOO_SMALL : 0;
    case LATHE_ARC_CCW:
    case LATHE_ARC_CW:
        // A step within the tolerance would never reach the arc.
        if (std::fabs(interp->cycle.peck) <= kLatheTolerance) return IERR_Q_TOO_SMALL;
        // Hands Q over; lathe_arc_setup replaces it with the signed change of radius per pass.
        state.step = interp->cycle.peck;
        return lathe_arc_setup(state, c.start);
    case LATHE_TURN:
    case LATHE_FACE:
    case LATHE_THREAD: return lathe_pass_setup(state, interp, c.start);
    default: return 0;
    }
}

}  // namespace

int32_t lathe_cycle_check_words(int32_t code, const InterpreterContext* interp) {
    return cycle_check_words(required_words(code), interp);
}

// `state.step` holds Q on entry.
int32_t lathe_arc_setup(LatheCycleState& state, const Point4& current) {
    const CannedCycleData& c = state.command->cycle;
    const double q = state.step;
    // Start and end as seen from the centre, index 0 being Z and index 1 X.
    const double s[2] = {current[0] - c.centre[0], current[1] - c.centre[1]};
    const double e[2] = {c.end.v[0] - c.centre[0], c.end.v[1] - c.centre[1]};
    const double rs = length(s), re = length(e);
    if (std::fabs(rs - re) > kArcRadiusSlack || rs < kArcRadiusSlack) return IERR_LATHE_ARC_RADII;
    // The absolute cross product makes this the unsigned angle between the two radii, from 0 to
    // pi, so ends more than a quarter turn apart are refused.
    const double angle = std::atan2(std::fabs(s[0] * e[1] - s[1] * e[0]), s[0] * e[0] + s[1] * e[1]);
    if (angle > std::numbers::pi / 2 + kLatheTolerance && angle < 3 * std::numbers::pi / 2 - kLatheTolerance)
        return IERR_LATHE_ARC_QUADRANT;
    const bool lower = s[1] <= 0 && e[1] <= 0;
    const bool firstNegative = s[0] <= 0 && e[0] <= 0;
    const int quadrant = lower ? (firstNegative ? 2 : 1) : (firstNegative ? 3 : 4);
    // Picks the depth axis k. The corner takes the start's value on k and the end's on the other
    // axis. With Q 0.25, start (0, 1) and end (1, 0), k is 1 and the corner is (1, 1).
    const int k = q < 0 ? (e[0] > s[0] ? 1 : 0) : (s[1] > e[1] ? 1 : 0);
    const int o = 1 - k;
    state.corner[k] = s[k];
    state.corner[o] = e[o];
    const bool q12 = quadrant == 1 || quadrant == 2, q23 = quadrant == 2 || quadrant == 3;
    // The steps get coordinates from square roots, which lose the sign. These flags tell which of
    // them lie on the negative side of the centre.
    state.negativeOtherSide = k == 1 ? q23 : q12;
    state.negativeStepSide = k == 1 ? q12 : q23;
    double step = std::fabs(q);
    // The sign says whether the radius shrinks or grows from the corner to the arc. In the example
    // above it starts at 1.414 with a step of -0.25.
    if ((lower && q < 0) || (!lower && q >= 0)) step = -step;
    state.step = step;
    // startRadius is kept apart because `radius` changes with each pass and is reset for a
    // repetition.
    state.radius = state.startRadius = length(state.corner);
    state.arcRadius = rs;
    state.depthAxis = k;
    state.feedAxis = o;
    return 0;
}

int32_t lathe_pass_setup(LatheCycleState& state, const InterpreterContext* interp, const Point4& current) {
    CannedCycleData& c = state.command->cycle;
    // This and the depth axis must be read from the programmed code before `kind` is overwritten
    // below.
    state.thread = c.kind == LATHE_THREAD;
    state.depthAxis = c.kind == LATHE_FACE ? 0 : 1;
    state.feedAxis = 1 - state.depthAxis;
    for (int k = 0; k < 2; ++k) state.delta[k] = c.end.v[k] - current[k];
    // A missing word counts as zero. The flag decides, because rAmount and peck may hold values
    // without it.
    const double r = (interp->cycle.words & CYCLE_R_SET) ? interp->cycle.rAmount : 0.0;
    const double q = (interp->cycle.words & CYCLE_Q_SET) ? interp->cycle.peck : 0.0;
    const double depth = state.delta[state.depthAxis];
    if (!state.thread && std::fabs(depth) < std::fabs(r) && r * depth > 0) return IERR_LATHE_TAPER;
    // From here `kind` names the step routine and no longer the programmed code. Facing without a
    // taper becomes LATHE_TURN but keeps Z as its depth axis; a taper against the depth direction
    // goes to the reverse-taper routine.
    const bool straight = state.thread || std::fabs(r) <= kLatheTolerance || r * depth > -kLatheTolerance;
    c.kind = straight ? LATHE_TURN : LATHE_FACE;
    state.taper = r;
    // Depth at the start of the feed path: a depth of -0.4 with R -0.2 gives -0.6. Each pass takes
    // the same sign as this total.
    state.totalDepth = depth + (state.thread ? 0.0 : r);
    state.perPass = state.totalDepth < 0 ? -std::fabs(q) : std::fabs(q);
    state.pass = 1;
    return 0;
}

// Takes over the cycle block. On success the sequence carries the state, which the generator
// deletes at the end. On a set-up error the block goes to the error command and is freed here only
// if that could not be made.
CommandBlock* lathe_cycle_transform(ExecEngine* engine, CommandBlock* cycle) {
    auto* state = new (std::nothrow) LatheCycleState;
    if (!state) {
        block_free(cycle);
        return exec_new_error(IERR_NO_MEMORY);
    }
    state->command = cycle;
    cycle->cycle.holeStep = 0;
    cycle->cycle.counter = 0;
    if (const int32_t e = set_up(*state, engine->interp)) {
        delete state;
        CommandBlock* error = exec_new_error(e, cycle);
        if (!error) block_free(cycle);
        return error;
    }
    CommandBlock* sequence = block_new_sequence(kCycleSequenceKind, state, lathe_cycle_generator);
    if (!sequence) {
        delete state;
        block_free(cycle);
        return exec_new_error(IERR_NO_MEMORY);
    }
    return sequence;
}

// Sets the transform both in the services and as the default for CMD_CANNED_CYCLE, so either route
// leads to the lathe's own.
void install_lathe_cycles(KernelServices& services) {
    services.cannedCycleStep = lathe_canned_cycle_group;
    services.cannedCycleTransform = lathe_cycle_transform;
    transform_set_default(CMD_CANNED_CYCLE, lathe_cycle_transform);
}

}  // namespace lathe
