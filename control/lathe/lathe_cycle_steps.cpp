// The moves of a lathe cycle, one step per call: drilling along Z (the
// kernel's drilling steps on the first axis), arc roughing, and the straight
// and reverse-taper pass routines. Every step emits at most one move, so the
// order of emission is the order of motion.
#include <cmath>

#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/interp/canned_cycles.h"
#include "control/kernel/interp/interp_context.h"
#include "control/lathe/lathe_cycles.h"

namespace lathe {
namespace {

constexpr uint8_t kBothAxes = 0x3;

// Axes outside the mask stay at the block start. The machine position is moved on here, and the
// generator copies it to blockStart before the next step, so each step sees where the one before
// it ended.
void emit(ExecEngine* engine, uint32_t type, uint8_t mask, const double target[2], double feed, bool thread = false) {
    InterpreterContext* interp = engine->interp;
    AxisPoint end{};
    end.v = interp->blockStart;
    for (int k = 0; k < 2; ++k)
        if (mask & (1u << k)) end.v[k] = target[k];
    end.mask = mask;
    point_set_kind(end, POINT_MACHINE);
    interp_set_machine_position_masked(interp, end);
    // An empty pool loses this move; the cycle goes on.
    exec_add_line_move(engine, type, end, interp->blockStart, feed, thread ? LINE_THREAD_MOVE : 0);
}

// A move of both axes from the current position with axis `a` set to `va`
// and, when `b` >= 0, axis `b` to `vb`.
void plane_move(ExecEngine* engine, uint32_t type, int a, double va, int b = -1, double vb = 0, double feed = 0,
                bool thread = false) {
    // Both axes are in the mask, so an axis that is not given is commanded to its present value.
    const Point4& here = engine->interp->blockStart;
    double target[2] = {here[0], here[1]};
    target[a] = va;
    if (b >= 0) target[b] = vb;
    emit(engine, type, kBothAxes, target, feed, thread);
}

double current(ExecEngine* engine, int axis) { return engine->interp->blockStart[axis]; }


// Used as the test for a zero R or Q, which also keeps a zero R out of a division.
bool within_tolerance(double v) { return std::fabs(v) <= kLatheTolerance; }

// A distance along F where a pass meets the taper, never beyond d[F].
double clipped(double value, double limit) { return std::fabs(value) > std::fabs(limit) ? limit : value; }

}  // namespace

// Drilling along Z is the kernel's drilling on the lathe's first axis.
int32_t lathe_step_drill(LatheCycleState& state, ExecEngine* engine) {
    return cycle_step_drill_on(state.command, engine, kLatheCycleAxis);
}

int32_t lathe_step_peck(LatheCycleState& state, ExecEngine* engine) {
    return cycle_step_peck_on(state.command, engine, kLatheCycleAxis, kLatheTolerance);
}

// A pass takes three calls: rapid to the corner, rapid to the start of the cut, then the arc. The
// radius moves by one step per pass until it reaches the programmed arc, which is the final pass.
int32_t lathe_step_arc(LatheCycleState& state, ExecEngine* engine) {
    CannedCycleData& c = state.command->cycle;
    const int k = state.depthAxis, o = state.feedAxis;
    const double* centre = c.centre.data();
    switch (c.holeStep) {
    case 0: {
        const double target[2] = {centre[0] + state.corner[0], centre[1] + state.corner[1]};
        emit(engine, CMD_RAPID, kBothAxes, target, 0);
        c.holeStep = 1;
        break;
    }
    case 1: {
        // The last step is cut short to land on the arc's own radius. From 1.414 with steps of
        // -0.25 the passes run at 1.164 and then at 1, since 0.914 would be past it.
        state.radius += state.step;
        const double a = state.arcRadius;
        if ((state.step > 0 && state.radius > a - kLatheTolerance) ||
            (state.step <= 0 && state.radius < a + kLatheTolerance)) {
            state.radius = a;
            state.finalPass = true;
        }
        double p[2];
        p[k] = state.corner[k];
        // The cut starts where the circle of this radius crosses the corner's level on the depth
        // axis. With corner (1, 1) and radius 1.164 that is 0.596 on the other axis. The lower
        // bound of zero keeps rounding from giving the root a negative number.
        p[o] = std::sqrt(std::fmax(0.0, state.radius * state.radius - state.corner[k] * state.corner[k]));
        if (state.negativeOtherSide) p[o] = -p[o];
        const double target[2] = {centre[0] + p[0], centre[1] + p[1]};
        emit(engine, CMD_RAPID, kBothAxes, target, 0);
        c.holeStep = 2;
        break;
    }
    default: {
        double p[2];
        p[o] = state.corner[o];
        // The mirror case for the end of the cut: the feed axis is at the corner and the depth
        // axis follows from the circle.
        p[k] = std::sqrt(std::fmax(0.0, state.radius * state.radius - state.corner[o] * state.corner[o]));
        if (state.negativeStepSide) p[k] = -p[k];
        InterpreterContext* interp = engine->interp;
        AxisPoint end{};
        end.v = interp->blockStart;
        end.v[0] = centre[0] + p[0];
        end.v[1] = centre[1] + p[1];
        end.mask = kBothAxes;
        point_set_kind(end, POINT_MACHINE);
        AxisPoint around{};
        around.v = interp->blockStart;
        around.v[0] = centre[0];
        around.v[1] = centre[1];
        around.mask = kBothAxes;
        point_set_kind(around, POINT_MACHINE);
        const uint32_t type = c.kind == LATHE_ARC_CCW ? CMD_ARC_CCW : CMD_ARC_CW;
        CommandBlock* arc = block_new_arc(type, interp->blockStart, end, around, PLANE_XY, interp->modeFlag ? 0 : 1,
                                          interp->arcResolution, c.feed);
        if (!arc) return 0;
        // The validator may turn the arc into several blocks. Without one the list holds just the
        // arc.
        BlockList validated;
        const int32_t e = interp->arcValidator ? interp->arcValidator(&validated, arc, interp->compState == COMP_OFF)
                                               : (blist_push_back(&validated, arc), 0);
        if (e) {
            blist_free_all(&validated);
            return 0;
        }
        // Added last first: blocks of one call run in the reverse order of their adding.
        while (CommandBlock* b = blist_last(&validated)) {
            blist_unlink(&validated, b);
            exec_add_command(engine, b);
        }
        interp_set_machine_position_masked(interp, end);
        // -1 tells the generator that this repetition is complete.
        c.holeStep = state.finalPass ? -1 : 0;
        break;
    }
    }
    return 1;
}

// Steps 1 to 4 make one pass: rapid to depth, feed, retract, rapid back. The final pass goes from
// step 1 to step 5 for the finishing cut and then leaves through steps 3 and 4.
int32_t lathe_step_straight(LatheCycleState& state, ExecEngine* engine) {
    CannedCycleData& c = state.command->cycle;
    const int D = state.depthAxis, F = state.feedAxis;
    const Point4& S = c.start;
    const Point4& E = c.end.v;
    const double R = state.taper, Q = state.perPass, T = state.totalDepth;
    const double* d = state.delta;
    const bool thread = state.thread;
    switch (c.holeStep) {
    // Emits nothing; the pass begins with the next call.
    case 0: c.holeStep = 1; break;
    case 1:
        // The depth is a multiple of Q and not a running sum. With T -0.25 and Q -0.1 the passes
        // reach -0.1 and -0.2, and the third, at -0.3, is replaced by the final one. A zero Q
        // makes the first pass the final one.
        state.depth = state.pass * Q;
        ++state.pass;
        if (within_tolerance(Q) || std::fabs(T) <= std::fabs(state.depth)) {
            state.finalPass = true;
            plane_move(engine, CMD_RAPID, D, E[D] + (thread ? 0.0 : R), F, S[F]);
            c.holeStep = 5;
        } else {
            plane_move(engine, CMD_RAPID, D, S[D] + state.depth);
            c.holeStep = 2;
        }
        break;
    case 2:
        if (thread) {
            plane_move(engine, CMD_FEED_MOVE, D, S[D] + R + state.depth, F, E[F], c.feed, true);
        } else {
            // A roughing pass stops where it meets the taper. With T -0.6, depth -0.5, R -0.2 and
            // a feed length of -2 it is (-0.1) * (-2) / (-0.2) = -1, half the way. Without a taper
            // it runs the full length.
            const double g = within_tolerance(R) ? d[F] : clipped((T - state.depth) * d[F] / R, d[F]);
            plane_move(engine, CMD_FEED_MOVE, F, S[F] + g, -1, 0, c.feed);
        }
        c.holeStep = 3;
        break;
    case 3:
        // Q points into the work, so subtracting it backs off by one pass depth. The final pass
        // returns to the start level. A thread clears to the start level, moved by R when R is
        // opposite to the depth.
        if (thread)
            plane_move(engine, CMD_RAPID, D, S[D] + (d[D] * R < 0 ? R : 0.0));
        else
            plane_move(engine, CMD_RAPID, D, state.finalPass ? S[D] : current(engine, D) - Q);
        c.holeStep = 4;
        break;
    case 4:
        if (state.finalPass && !thread)
            plane_move(engine, CMD_RAPID, F, S[F], D, S[D]);
        else
            plane_move(engine, CMD_RAPID, F, S[F]);
        c.holeStep = state.finalPass ? -1 : 1;
        break;
    // Step 5, the finishing cut. It runs from the depth set in step 1 to the end point, so a taper
    // R is cut in one sloping move; a thread ends R away from it.
    default:
        plane_move(engine, CMD_FEED_MOVE, D, E[D] + (thread ? R : 0.0), F, E[F], c.feed, thread);
        c.holeStep = 3;
        break;
    }
    return 1;
}

// Here R is opposite to the depth, so the taper is shallower at the start of the feed path. Passes
// are copies of the taper line, each one Q deeper, and steps 0 to 3 repeat for each. After the
// final cut the routine goes through steps 0 and 1 once more to leave the work. Set-up sends only
// a non-zero R here, which the division in step 1 needs.
int32_t lathe_step_reverse_taper(LatheCycleState& state, ExecEngine* engine) {
    CannedCycleData& c = state.command->cycle;
    const int D = state.depthAxis, F = state.feedAxis;
    const Point4& S = c.start;
    const Point4& E = c.end.v;
    const double R = state.taper, Q = state.perPass, T = state.totalDepth;
    const double* d = state.delta;
    switch (c.holeStep) {
    case 0:
        // `depth` still belongs to the previous pass, since step 1 updates it. The tool stops one
        // Q short of the level where that pass began its cut, or of the start level while R is
        // larger than the depth.
        if (state.finalPass)
            plane_move(engine, CMD_RAPID, D, S[D]);
        else
            plane_move(engine, CMD_RAPID, D,
                       std::fabs(R) > std::fabs(state.depth) ? S[D] - Q : S[D] + state.depth + R - Q);
        c.holeStep = 1;
        break;
    case 1: {
        const bool ended = state.finalPass;
        if (within_tolerance(Q)) {
            state.depth = T;
        } else {
            state.depth = state.pass * Q;
            ++state.pass;
        }
        // Finds where the shifted taper crosses the start level. With a feed length of -2, R 0.2
        // and depth -0.1, h is -1, so the pass begins half way along. Once the depth exceeds R it
        // is limited to the whole length.
        const double h = clipped(-(d[F] / R) * state.depth, d[F]);
        plane_move(engine, CMD_RAPID, F, E[F] - h);
        c.holeStep = ended ? -1 : 2;
        break;
    }
    // Feeds in to where the sloping cut begins. While R exceeds the depth that is the start level
    // itself, afterwards R plus the depth. When the depth reaches the full distance, or Q is zero,
    // it goes to the end level plus R and the coming cut is the final one.
    case 2:
        if (within_tolerance(Q)) {
            plane_move(engine, CMD_FEED_MOVE, D, E[D] + R, -1, 0, c.feed);
            state.finalPass = true;
        } else if (std::fabs(R) > std::fabs(state.depth)) {
            plane_move(engine, CMD_FEED_MOVE, D, S[D], -1, 0, c.feed);
        } else if (std::fabs(state.depth) >= std::fabs(d[D]) - kLatheTolerance) {
            plane_move(engine, CMD_FEED_MOVE, D, E[D] + R, -1, 0, c.feed);
            state.finalPass = true;
        } else {
            plane_move(engine, CMD_FEED_MOVE, D, S[D] + R + state.depth, -1, 0, c.feed);
        }
        c.holeStep = 3;
        break;
    // Step 3 cuts along the slope to the end of the feed path, at this pass's depth or, on the
    // final pass, at the programmed end point.
    default:
        plane_move(engine, CMD_FEED_MOVE, F, E[F], D, state.finalPass ? E[D] : S[D] + state.depth, c.feed);
        c.holeStep = 0;
        break;
    }
    return 1;
}

}  // namespace lathe
