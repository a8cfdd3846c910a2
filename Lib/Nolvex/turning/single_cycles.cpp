/*
 * Breaks one cycle block into single moves that are issued call by call. The start call fixes the
 * start and end points in the shared cycle run and issues the approach; each later call takes the
 * next pass number and issues the matching move. The last move marks the cycle as finished. The
 * end points may be shifted during the approach, so the later moves depend on it having run first.
 */
#include "Lib/Nolvex/turning/single_cycles.h"

#include <cmath>

#include "Lib/Nolvex/turning/cycle_steps.h"

namespace nolvex::turning {

namespace {

int single_code() { return modal().group[kSingleCycle]; }

void take_end_point() {
    Interpreter& in = interp();
    const ModalState& m = modal();
    CycleRun& run = in.run;
    for (int a = 0; a < kAxes; ++a) {
        // Taken before the start is overwritten. With a last cycle from 50 to 40 the span is -10,
        // so a block without this axis word that starts at 60 ends at 50.
        const double previousSpan = run.end[a] - run.start[a];
        run.start[a] = in.programPosition[a];
        if (!in.flags.axisWord[a])
            run.end[a] = run.start[a] + previousSpan;  // repeats the last cycle
        else
            run.end[a] = m.axisAbsolute[a] ? m.axisWord[a] : run.start[a] + m.axisWord[a];
    }
}

// Under nose-radius compensation the cut axis' approach is moved so that the
// tool's edge, not its centre, follows the taper; `cut` is X for G77 and Z
// for G79, `along` the other axis.
double compensated_approach(int cut, int along, double taper) {
    Interpreter& in = interp();
    CycleRun& run = in.run;
    const double r = std::fabs(in.block->noseRadius);
    const double span = std::fabs(run.end[along] - run.start[along]);
    double approach = run.end[cut] + taper;
    if (in.flags.axisWord[cut] && span > 0) {
        // The division is why a zero span is excluded. With no taper the slant is just the radius:
        // for r 0.8, a cut from 50 to 40 and a span of 30 it is 30 * 0.8 / 30 = 0.8, so the
        // approach and the end both become 40.8.
        const double slant = std::hypot(taper, run.end[along] - run.start[along]) * r / span;
        if (run.end[cut] <= run.start[cut]) {
            approach = taper + run.end[cut] + slant;
            run.end[cut] = (approach - taper) + r * taper / span;
        } else {
            approach = taper + run.end[cut] - slant;
            run.end[cut] = (approach - taper) - r * taper / span;
        }
    }
    // Comes last because the slant above needs the unshifted span. An axis without a word is left
    // alone: its span is repeated from the last cycle, with any shift it got there.
    if (in.flags.axisWord[along]) run.end[along] += run.end[along] <= run.start[along] ? r : -r;
    return approach;
}

void approach() {
    Interpreter& in = interp();
    const ModalState& m = modal();
    const int code = single_code();
    const int cut = code == 79 ? kAxisZ : kAxisX;
    const int along = code == 79 ? kAxisX : kAxisZ;
    const int side = m.group[kCompensation];
    // The R value offsets the start of the cut from its end, so the cut that follows runs as a
    // taper; with R 0 it is straight.
    double target = in.run.end[cut] + m.rValue;
    if (code != 78 && (side == 41 || side == 42)) target = compensated_approach(cut, along, m.rValue);
    StepTo(cut, target);
}

double chamfer_length() {
    const Interpreter& in = interp();
    // The amount counts tenths of the lead: with a unit factor of 1, amount 10 and lead 2 give 2.
    // The sign is dropped because the threading step chooses the direction itself.
    return std::fabs(in.image->chamferAmount * in.threadLead * UnitFactor() / 10);
}

void finish() {
    ModalState& m = modal();
    m.pendingSteps = 0;
    m.step = 1;
}

// Pass 2 cuts to the end point, pass 3 feeds back along the axis the approach moved on, and any
// other pass returns to the start in rapid and finishes.
void turning_or_facing_step(int c) {
    const CycleRun& run = interp().run;
    const double feed = modal().feed;
    const int back = single_code() == 79 ? kAxisZ : kAxisX;
    if (c == 2) {
        BeginStep(kFeed, feed);
        StepTo(kAxisX, run.end[kAxisX]);
        StepTo(kAxisZ, run.end[kAxisZ]);
    } else if (c == 3) {
        BeginStep(kFeed, feed);
        StepTo(back, run.start[back]);
    } else {
        BeginStep(kRapid, feed);
        StepTo(kAxisX, run.start[kAxisX]);
        StepTo(kAxisZ, run.start[kAxisZ]);
        finish();
    }
}

void threading_step(int c) {
    const Interpreter& in = interp();
    const CycleRun& run = in.run;
    const double lead = in.threadLead, ch = chamfer_length();
    // The opposite sense of the other cycles: +1 when the end lies below.
    const double sX = run.end[kAxisX] < run.start[kAxisX] ? 1 : -1;
    const double sZ = run.end[kAxisZ] < run.start[kAxisZ] ? 1 : -1;
    if (c == 2) {
        BeginStep(kThread, lead);
        StepTo(kAxisX, run.end[kAxisX]);
        // Stops short of the end by the chamfer, which the next pass cuts while pulling out in X.
        // From Z 0 to -30 with chamfer 2 this pass ends at -28; with X from 30 to 20 the next goes
        // to X 22, Z -30.
        StepTo(kAxisZ, run.end[kAxisZ] + sZ * ch);
    } else if (c == 3) {
        BeginStep(kThread, lead);
        StepTo(kAxisX, run.end[kAxisX] + sX * ch);
        StepTo(kAxisZ, run.end[kAxisZ]);
    } else if (c == 4) {
        BeginStep(kRapid, modal().feed);
        StepTo(kAxisX, run.start[kAxisX]);
    } else {
        BeginStep(kRapid, modal().feed);
        StepTo(kAxisX, run.start[kAxisX]);
        StepTo(kAxisZ, run.start[kAxisZ]);
        finish();
    }
}

}  // namespace

void StartSingleTurningCycle() {
    Interpreter& in = interp();
    ModalState& m = modal();
    take_end_point();
    BeginStep(kRapid, m.feed);
    m.pendingSteps = 1;
    m.step = 0;
    const bool keepPass = in.corner.lookAheadDecoding && single_code() != 78;
    // Numbering starts at 2 because the approach is the first move. In look-ahead decoding G77 and
    // G79 keep the pass they had reached.
    if (!keepPass) in.run.pass = 2;
    approach();
}

void NextSingleCycleStep() {
    CycleRun& run = interp().run;
    const int c = run.pass++;
    if (single_code() == 78)
        threading_step(c);
    else
        turning_or_facing_step(c);
}

}  // namespace nolvex::turning
