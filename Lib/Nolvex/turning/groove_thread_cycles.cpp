/*
 * Turns G74, G75 and G76 into single moves, one for each call. The start functions fix the start
 * and end points in the cycle registers, write the first record and set one pending step. The step
 * functions recompute their geometry from those registers and choose the move by the pass counter,
 * until EndCycle clears the pending step. Positive counts run the repeated cutting moves; zero and
 * negative counts run the way out of a groove and over to the next, or the opening pass of a
 * thread.
 */
#include "Lib/Nolvex/turning/groove_thread_cycles.h"

#include <cmath>

#include "Lib/Nolvex/turning/cycle_steps.h"

namespace nolvex::turning {

namespace {

// An axis without a word ends where it starts. An incremental word counts from the start, so a
// start of 2 with a word of -30 ends at -28.
void take_start_and_end() {
    Interpreter& in = interp();
    const ModalState& m = modal();
    CycleRun& r = cycle_run();
    for (int a = 0; a < kAxes; ++a) {
        r.start[a] = in.programPosition[a];
        r.end[a] = !in.flags.axisWord[a] ? r.start[a] : m.axisAbsolute[a] ? m.axisWord[a] : r.start[a] + m.axisWord[a];
    }
}

// Equal start and end give -1 rather than 0, so a factor built on it never loses the move's
// length.
double sense(int axis) { return cycle_run().end[axis] > cycle_run().start[axis] ? 1 : -1; }

// ---- G74, G75 ----

// G74 pecks along Z and steps along X; G75 the other way round.
struct Pecking {
    int peckAxis, stepAxis;
    double peck, step, retract, relief;
};

// The two words swap roles between the cycles: P is the peck of G75 but the sideways step of G74.
Pecking pecking() {
    const Interpreter& in = interp();
    const bool grooving = modal().group[kCycle] == 75;
    Pecking p{};
    p.peckAxis = grooving ? kAxisX : kAxisZ;
    p.stepAxis = grooving ? kAxisZ : kAxisX;
    p.peck = grooving ? in.cycle.g74P : in.cycle.g74Q;
    p.step = grooving ? in.cycle.g74Q : in.cycle.g74P;
    p.retract = std::fabs(in.image->peckRetract);
    p.relief = std::fabs(in.cycle.g74R);
    return p;
}

// Runs on odd counts, after a retract or a step over. With start 0, end -12, peck 5 and retract 1
// the tool feeds to -5, backs to -4, feeds 6 to -10, backs to -9, and then feeds straight to -12
// because the remaining 3 is within peck plus retract. The count -3 then starts the way out.
void peck_cut(const Pecking& g, int c) {
    CycleRun& r = cycle_run();
    const int a = g.peckAxis;
    BeginStep(kFeed, modal().feed, true);
    // Without a peck depth the hole is cut in one feed instead of never.
    if (std::fabs(program_position(a) - r.end[a]) <= g.retract + g.peck || g.peck <= 0) {
        StepTo(a, r.end[a]);
        r.pass = -3;
        return;
    }
    // After a retract the feed must also cover the distance backed off; count 1 follows a step
    // over, with nothing to make up.
    StepBy(a, sense(a) * (c == 1 ? g.peck : g.peck + g.retract));
    r.pass = c + 1;
}

// Counts -3 to 0 in order: move aside by the relief, return the pecking axis to its start, undo
// the relief, step over to the next groove. Count 1 then begins pecking again.
void peck_out_and_over(const Pecking& g, int c) {
    CycleRun& r = cycle_run();
    const int a = g.peckAxis, b = g.stepAxis;
    BeginStep(kRapid, modal().feed, true);
    if (c == -3) {
        StepBy(b, -sense(b) * g.relief);
    } else if (c == -2) {
        StepTo(a, r.start[a]);
    } else if (c == -1) {
        StepBy(b, sense(b) * g.relief);
        // The position still includes the relief shift at this point, so the relief is taken off
        // the distance. With the end at -20 and a relief of 0.5 the tool stands at -19.5, the
        // result is 0, and undoing the relief is the last move.
        if (std::fabs(program_position(b) - r.end[b]) - g.relief < 0.00001) {
            EndCycle();
            return;
        }
    } else {
        // The last step is cut short to land on the end: a width of 10 with step 4 gives 4, 8, 10.
        // A step of zero or less goes to the end at once.
        if (std::fabs(program_position(b) - r.end[b]) > g.step && g.step > 0)
            StepBy(b, sense(b) * g.step);
        else
            StepTo(b, r.end[b]);
    }
    r.pass = c + 1;
}

// ---- G76 ----

struct Threading {
    double k, firstDepth, taper, lead, allowance, minDepth, tanHalf, ch;
    double sX, sZ, xt, xc, zc, length, fraction;
};

// Derives the thread's fixed geometry from the cycle registers, so the start and end points must
// be set before it is called. Here xt is the X of the thread root at the starting end of the
// taper, and xc the X of the root where the chamfer begins.
Threading threading() {
    const Interpreter& in = interp();
    const NCSharedMemory& image = *in.image;
    const CycleRun& r = cycle_run();
    Threading t{};
    t.k = std::fabs(in.cycle.g76Height);
    t.firstDepth = std::fabs(in.cycle.g76FirstDepth);
    t.taper = in.cycle.g76Taper;
    t.lead = in.threadLead;
    t.allowance = std::fabs(image.finishAllowance);
    t.minDepth = image.minimumCutDepth;
    // Dividing by 360 instead of 180 halves the tool angle: 60 degrees gives the tangent of 30,
    // about 0.577.
    t.tanHalf = std::tan(image.toolAngle * M_PI / 360.0);
    // The chamfer amount counts tenths of the lead: 10 with a lead of 2 under G21 gives a chamfer
    // of 2 mm.
    t.ch = std::fabs(image.chamferAmount * t.lead * UnitFactor() / 10);
    t.sX = sense(kAxisX);
    t.sZ = sense(kAxisZ);
    t.xt = r.end[kAxisX] + t.sX * std::fabs(t.taper);
    t.length = std::fabs(r.end[kAxisZ] - r.start[kAxisZ]);
    const double hyp = std::hypot(t.taper, r.end[kAxisZ] - r.start[kAxisZ]);
    // The share of the thread cut before the chamfer starts: a length of 20 with a chamfer of 2
    // gives 0.9. The test avoids dividing by zero when the thread has no length.
    t.fraction = hyp > 0 ? (hyp - t.ch) / hyp : 0;
    t.xc = t.xt - t.sX * std::fabs(t.taper) * t.fraction;
    return t;
}

// One threading pass at remaining height h: approach, thread, chamfer out,
// back in X, back to the start.
void thread_pass_step(const Threading& t, int j, double h, double approachZ, double zTerm) {
    const CycleRun& r = cycle_run();
    const double feed = modal().feed;
    switch (j) {
    case 1:
        BeginStep(kRapid, feed, true);
        StepTo(kAxisX, t.xt - t.sX * h);
        StepTo(kAxisZ, approachZ);
        break;
    case 2:
        BeginStep(kThread, t.lead, true);
        StepTo(kAxisX, t.xc - t.sX * h);
        StepTo(kAxisZ, r.start[kAxisZ] + t.sZ * (t.length * t.fraction - zTerm));
        break;
    case 3:
        // On a 45 degree run-out the path is root two times its Z travel, so the feed is raised by
        // that factor to keep the lead along Z.
        BeginStep(kThread, std::sqrt(2.0) * t.lead, true);
        StepTo(kAxisX, r.end[kAxisX] - t.sX * (t.ch + h));
        StepTo(kAxisZ, r.end[kAxisZ]);
        break;
    case 4:
        BeginStep(kRapid, feed, true);
        StepTo(kAxisX, r.start[kAxisX]);
        StepTo(kAxisZ, r.end[kAxisZ]);
        break;
    default:
        BeginStep(kRapid, feed, true);
        StepTo(kAxisX, r.start[kAxisX]);
        StepTo(kAxisZ, r.start[kAxisZ]);
        break;
    }
}

// The depth of the next pass; false when the cycle is done.
bool next_depth(const Threading& t, int n) {
    // Called on the last move of a pass, with n already counting the pass to come. Phase 1 deepens
    // by the square root law, phase 2 takes off the minimum depth each time, and phase 3 spreads
    // the allowance over the finishing passes.
    CycleRun& r = cycle_run();
    const int finishPasses = interp().image->finishPasses;
    const double next = t.firstDepth * std::sqrt(n + 1.0);
    const double roughLimit = t.k - t.allowance;
    if (r.phase == 1) {
        if (t.firstDepth > roughLimit) {
            if (t.allowance == 0) return false;
            r.phase = 3;
            r.threadDepth = t.allowance;
            return true;
        }
        const double gain = (std::sqrt(n + 1.0) - std::sqrt(static_cast<double>(n))) * t.firstDepth;
        if (next < roughLimit && (gain < t.minDepth || t.firstDepth <= 0)) {
            // Phase 2 stores the height left above the roughing limit, so the depth carries on
            // unbroken. With height 1, first depth 0.4, allowance 0.1 and minimum 0.12, n = 3
            // gives a next depth of 0.8 and a gain of 0.107; 0.1 is stored, and 0.1 plus the
            // allowance leaves the same 0.2 as 1 - 0.8.
            r.threadDepth = roughLimit - next;
            r.phase = 2;
        } else if (next >= roughLimit) {
            r.threadDepth = t.minDepth;
            r.phase = 2;
        }
        return true;
    }
    if (r.phase == 2) {
        if (r.threadDepth > 0) {
            // Without a minimum depth the next pass goes to the root at once.
            r.threadDepth = t.minDepth > 0 ? std::fmax(0.0, r.threadDepth - t.minDepth) : 0;
            return true;
        }
        // Without finishing passes the roughing pass at the root is the last.
        if (t.allowance == 0 || finishPasses <= 0) return false;
        r.phase = 3;
        // With two finishing passes and an allowance of 0.2 this pass leaves 0.1, the next one
        // leaves 0, and then the cycle ends.
        r.threadDepth = (1 - 1.0 / finishPasses) * t.allowance;
        return true;
    }
    if (r.finishPassesLeft < 1) return false;
    if (r.finishPassesLeft == 1) {
        r.finishPassesLeft = 0;
        r.threadDepth = 0;
        return false;
    }
    --r.finishPassesLeft;
    r.threadDepth -= t.allowance / finishPasses;
    return true;
}

// Five counts make a pass: remainder 1 approaches and remainder 0 returns to the start. The depth
// may change only on that return, which does not use it, so the moves of one pass share one
// height.
void thread_pass(const Threading& t, int c) {
    CycleRun& r = cycle_run();
    const int n = c / 5, j = c % 5;
    double h = 0, approachZ = 0, zTerm = 0;
    const double s = r.start[kAxisZ];
    if (r.phase == 1) {
        const double cut = t.firstDepth * std::sqrt(n + 1.0);
        h = t.k - cut;
        // The approach shifts along Z by depth times the tangent of half the tool angle, so deeper
        // passes follow the thread's flank instead of plunging straight in.
        approachZ = s + t.sZ * cut * t.tanHalf;
        zTerm = h * t.tanHalf;
    } else if (r.phase == 2) {
        h = t.allowance + r.threadDepth;
        approachZ = s + t.sZ * (t.k - t.allowance - r.threadDepth) * t.tanHalf;
        zTerm = r.threadDepth * t.tanHalf;
    } else {
        h = r.threadDepth;
        approachZ = s + t.sZ * (t.k - t.allowance) * t.tanHalf;
    }
    thread_pass_step(t, j, h, approachZ, zTerm);
    r.pass = c + 1;
    if (j == 0 && !next_depth(t, n)) EndCycle();
}

// Traces the thread once at its full height, which is zero cutting depth, before count 1 starts
// the first real cut.
void opening_pass(const Threading& t, int c) {
    CycleRun& r = cycle_run();
    const double feed = modal().feed;
    if (c == -3) {
        BeginStep(kThread, t.lead, true);
        StepTo(kAxisX, t.xc - t.sX * t.k);
        StepTo(kAxisZ, r.start[kAxisZ] + t.sZ * (t.length * t.fraction - t.k * t.tanHalf));
    } else if (c == -2) {
        BeginStep(kThread, std::sqrt(2.0) * t.lead, true);
        StepTo(kAxisX, r.end[kAxisX] - t.sX * (t.k + t.ch));
        StepTo(kAxisZ, r.end[kAxisZ]);
    } else if (c == -1) {
        BeginStep(kRapid, feed, true);
        StepTo(kAxisX, r.start[kAxisX]);
        StepTo(kAxisZ, r.end[kAxisZ]);
    } else {
        BeginStep(kRapid, feed, true);
        StepTo(kAxisX, r.start[kAxisX]);
        StepTo(kAxisZ, r.start[kAxisZ]);
    }
    r.pass = c + 1;
}

}  // namespace

void StartPeckCycle() {
    Interpreter& in = interp();
    take_start_and_end();
    const Pecking g = pecking();
    const CycleRun& r = cycle_run();
    in.cycle.secondBlock = false;
    const bool nothingToCut = g.peck > std::fabs(r.start[g.peckAxis] - r.end[g.peckAxis]) &&
                              g.step > std::fabs(r.start[g.stepAxis] - r.end[g.stepAxis]);
    if (nothingToCut) {
        BeginStep(kNone, modal().feed, true);
        EndCycle();
        return;
    }
    BeginStep(kFeed, modal().feed, true);
    StepBy(g.peckAxis, sense(g.peckAxis) * g.peck);
    // The first peck is already in this record, so the count starts at 2, and its even value makes
    // the next step a retract.
    cycle_run().pass = 2;
    modal().pendingSteps = 1;
}

void NextPeckStep() {
    const Pecking g = pecking();
    const int c = cycle_run().pass;
    if (c > 0 && c % 2 == 0) {
        BeginStep(kRapid, modal().feed, true);
        StepBy(g.peckAxis, -sense(g.peckAxis) * g.retract);
        cycle_run().pass = c + 1;
    } else if (c > 0) {
        peck_cut(g, c);
    } else {
        peck_out_and_over(g, c);
    }
}

void StartThreadCycle() {
    Interpreter& in = interp();
    take_start_and_end();
    in.cycle.secondBlock = false;
    CycleRun& r = cycle_run();
    const Threading t = threading();
    r.finishPassesLeft = in.image->finishPasses;
    r.threadDepth = 0;
    if (t.k == 0) {
        BeginStep(kNone, t.lead, true);
        EndCycle();
        return;
    }
    BeginStep(kRapid, t.lead, true);
    StepTo(kAxisX, t.xt - t.sX * t.k);
    StepTo(kAxisZ, r.start[kAxisZ]);
    r.phase = 1;
    if (t.allowance > t.k) {
        r.phase = 3;
        r.threadDepth = t.allowance;
    }
    r.pass = -3;
    modal().pendingSteps = 1;
}

void NextThreadStep() {
    const Threading t = threading();
    const int c = cycle_run().pass;
    if (c <= 0)
        opening_pass(t, c);
    else
        thread_pass(t, c);
}

}  // namespace nolvex::turning
