/*
 * Plays a compound cycle as a series of single moves, one per call. The starter picked by the
 * cycle code emits the first move and sets phase, cursor and counters in the shared CycleRun;
 * later calls read them, emit a move and advance them. Phase 1 makes the roughing cuts of G71 and
 * G72 and walks the contour nodes of G70 and G73, phase 2 is the profile pass after roughing, and
 * phase 0 gives the closing or connecting rapid. A starter has to run before the steps, and the
 * contour list must live until the closing move has read it.
 */
#include "Lib/Nolvex/turning/compound_cycles.h"

#include <cmath>
#include <cstring>

#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/turning/contour_capture.h"
#include "Lib/Nolvex/turning/cycle_steps.h"
#include "Lib/Nolvex/turning/groove_thread_cycles.h"

namespace nolvex::turning {

namespace {

std::vector<ContourNode>& nodes() { return interp().run.contour; }

// The step of one contour node: its own kind unless `kind` says otherwise,
// its end point moved by (dx, dz), its arc, tool, feed and text.
DecodedBlock& node_step(const ContourNode& node, int kind, double dx = 0, double dz = 0) {
    DecodedBlock& d = BeginStep(kind, node.feed, true);
    // G73 passes its shift here and leaves the stored nodes alone, so each division starts from
    // the same contour.
    StepTo(kAxisX, node.position[kAxisX] + dx);
    StepTo(kAxisZ, node.position[kAxisZ] + dz);
    std::memcpy(d.arcCentre, node.arcCentre, sizeof d.arcCentre);
    d.arcRadius = node.arcRadius;
    d.toolNumber = node.toolNumber;
    d.offsetNumber = node.offsetNumber;
    std::memcpy(d.axisOffsetNumber, node.axisOffsetNumber, sizeof d.axisOffsetNumber);
    d.dwell = node.dwell;
    d.spindleSpeed = node.spindleSpeed;
    store_text(d.blockText, node.blockText);
    d.lineNumber = node.lineIndex + 1;
    return d;
}

// The line number comes in by value because the node it was read from is destroyed by the first
// call here.
void end_compound(int lineNumber) {
    FreeContourList();
    EndCycle();
    interp().block->lineNumber = lineNumber;
}

// ---- G70 ----

void start_finishing() {
    const ContourNode& first = nodes().front();
    DecodedBlock& d = node_step(first, kRapid);
    d.lineNumber = first.lineIndex;
    cycle_run().cursor = 1;
    cycle_run().phase = 1;
    cycle_run().pass = 0;
    // Node 0 has gone out as a rapid whatever its own motion. With no node 1 to follow, the cycle
    // must end now, or finishing_step would index past the list.
    if (nodes().size() == 1) end_compound(d.lineNumber);
}

void finishing_step() {
    CycleRun& r = cycle_run();
    if (r.phase == 1) {
        const ContourNode& node = nodes()[r.cursor];
        node_step(node, node.motion);
        if (++r.cursor >= static_cast<int>(nodes().size())) r.phase = 0;
        return;
    }
    // The list lives until here also under compensation: the look-ahead
    // works on a copy of it.
    BeginStep(kRapid, modal().feed, true);
    // The capture appended a node at the cycle start for G70, so this rapid ends where the last
    // node did. Both coordinates are read before end_compound empties the list.
    StepTo(kAxisX, nodes().back().position[kAxisX]);
    StepTo(kAxisZ, nodes().back().position[kAxisZ]);
    end_compound(modal().lineNumber + 1);
}

// ---- G71, G72 ----

// The depth axis steps by the depth of cut (X for G71, Z for G72); the run
// axis is cut along.
struct Roughing {
    int a, b;
    double sA, sB;  // signs of the finishing allowances
    double cA, cB;  // the contour's own sense
    double allowA, allowB;
    double depth, retract;
    bool facing;
};

Roughing roughing() {
    const Interpreter& in = interp();
    const bool facing = cycle_code() == 72;
    Roughing g{};
    g.facing = facing;
    g.a = facing ? kAxisZ : kAxisX;
    g.b = facing ? kAxisX : kAxisZ;
    const double sX = in.cycle.dirX, sZ = in.cycle.dirZ;
    const ContourNode& first = nodes().front();
    const ContourNode& last = nodes().back();
    // Equal ends count as -1. For G71 with X going from 20 to 40 the sense is 1, and later cuts go
    // down by subtracting depth times that sense.
    const double cX = last.position[kAxisX] > first.position[kAxisX] ? 1 : -1;
    const double cZ = last.position[kAxisZ] > first.position[kAxisZ] ? 1 : -1;
    g.sA = facing ? sZ : sX;
    g.sB = facing ? sX : sZ;
    g.cA = facing ? cZ : cX;
    g.cB = facing ? cX : cZ;
    g.allowA = facing ? in.cycle.finishW : in.cycle.finishU;
    g.allowB = facing ? in.cycle.finishU : in.cycle.finishW;
    g.depth = in.image->roughingDepth;
    g.retract = in.image->roughingRetract;
    return g;
}

void start_roughing() {
    Interpreter& in = interp();
    CycleRun& r = cycle_run();
    // The finishing allowance goes into the stored nodes once, so the cuts and the profile pass
    // all follow the shifted contour. Running this twice on one list would double it.
    for (ContourNode& node : nodes()) {
        node.position[kAxisX] += in.cycle.dirX * in.cycle.finishU;
        node.position[kAxisZ] += in.cycle.dirZ * in.cycle.finishW;
    }
    const Roughing g = roughing();
    const ContourNode& first = nodes().front();
    const ContourNode& last = nodes().back();
    r.cursor = static_cast<int>(nodes().size()) - 1;
    r.initialLevel = last.position[g.a];
    // Compares distances from the first node on the depth axis. With the first node at 20, the
    // last at 40 and the start at 44, 24 - 20 is over the margin and the rapid goes to 40 instead
    // of 44.
    const bool shortOfStart =
        std::fabs(r.start[g.a] - first.position[g.a]) - std::fabs(last.position[g.a] - first.position[g.a]) > 0.00001;
    BeginStep(kRapid, modal().feed, true);
    StepTo(g.a, shortOfStart ? last.position[g.a] : r.start[g.a]);
    StepTo(g.b, first.position[g.b]);
    r.phase = 1;
    r.pass = 1;
}

// The profile pass starts: the rapid reaches the contour's first node.
void reach_first_node(const Roughing& g, bool bothAxes) {
    CycleRun& r = cycle_run();
    StepTo(g.a, nodes().front().position[g.a]);
    if (bothAxes) StepTo(g.b, nodes().front().position[g.b]);
    // Setting the phase here ends the cuts: the next roughing_step follows the profile from node
    // 1, whatever `pass` has reached.
    r.phase = 2;
    r.cursor = 1;
}

// Walks back to the segment whose depth extent reaches `level`; false when
// the first node is reached.
bool walk_back(const Roughing& g, double level, bool containing) {
    // The cursor is kept between cuts, so each search resumes at the segment of the last one. With
    // `containing` the level must lie between both ends: for 20 to 40, level 30 gives 10 + 10 and
    // fits, level 45 gives 25 + 5 and does not. Otherwise only the distance from the segment's end
    // counts.
    CycleRun& r = cycle_run();
    for (; r.cursor > 0; --r.cursor) {
        const double here = nodes()[r.cursor].position[g.a], before = nodes()[r.cursor - 1].position[g.a];
        const double extent = std::fabs(here - before);
        if (containing ? std::fabs(level - before) + std::fabs(level - here) <= extent + 1e-9
                       : std::fabs(level - here) <= extent && extent > 0)
            return true;
    }
    return false;
}

// Where the cut at depth `level` meets the segment ending at the cursor.
double cut_end(const Roughing& g, double level) {
    const ContourNode& node = nodes()[cycle_run().cursor];
    const ContourNode& before = nodes()[cycle_run().cursor - 1];
    DecodedBlock& d = *interp().block;
    std::memcpy(d.arcCentre, node.arcCentre, sizeof d.arcCentre);
    if (node.motion == 2 || node.motion == 3) {
        // The centre is relative to the segment's start, so `offset` is the level's distance from
        // the centre and the root is half the chord there: start 20, i 10, k 0 and level 24 give
        // -6 and 8. `s` picks one of the two crossings; fmax prevents a NaN when the level lies
        // just off the circle.
        const double i = node.arcCentre[g.a], k = node.arcCentre[g.b];
        const double offset = level - before.position[g.a] - i;
        const double clockwise = node.motion == 2 ? -1 : 1;
        const double s = clockwise * g.cA * (g.facing ? -1 : 1);
        return before.position[g.b] + k + s * std::sqrt(std::fmax(0.0, i * i + k * k - offset * offset));
    }
    const double span = node.position[g.a] - before.position[g.a];
    // From depth 20 to 40 while the run axis goes from 0 to -10, level 30 gives 10 * -10 / 20 =
    // -5.
    return before.position[g.b] + (level - before.position[g.a]) * (node.position[g.b] - before.position[g.b]) / span;
}

// `c` counts from 1, and four calls make one cut: rapid to the level, feed to the contour,
// retreat, rapid back. The first call stands apart because there is no retreat to undo yet.
void roughing_cut(const Roughing& g, int c) {
    CycleRun& r = cycle_run();
    const double feed = modal().feed;
    const ContourNode& first = nodes().front();
    if (c == 1) {
        BeginStep(kRapid, feed, true);
        if (std::fabs(r.initialLevel - nodes()[r.cursor].position[g.a]) < g.depth) {
            const double level = program_position(g.a) - g.depth * g.sA;
            StepTo(g.a, level);
            StepTo(g.b, program_position(g.b));
            if (!walk_back(g, level, false)) reach_first_node(g, false);
        } else {
            StepTo(g.a, nodes()[r.cursor].position[g.a]);
            StepTo(g.b, program_position(g.b));
        }
    } else if (c % 4 == 1) {
        BeginStep(kRapid, feed, true);
        // The tool stands one retract off the last cut, so both amounts come off. After a cut at
        // 38 with depth 2, retract 0.5 and sense 1 it stands at 38.5 and goes to 36.
        const double level = program_position(g.a) - g.depth * g.cA - g.retract * g.cA;
        StepTo(g.a, level);
        StepTo(g.b, first.position[g.b]);
        // When no segment is left for this level, the same rapid is redirected to the first node
        // and becomes the approach of the profile pass.
        if (!walk_back(g, level, true)) reach_first_node(g, true);
    } else if (c % 4 == 2) {
        BeginStep(kFeed, feed, true);
        StepTo(g.a, program_position(g.a));
        StepTo(g.b, cut_end(g, program_position(g.a)));
    } else if (c % 4 == 3) {
        BeginStep(kFeed, feed, true);
        StepTo(g.a, program_position(g.a) + g.retract * g.cA);
        StepTo(g.b, program_position(g.b) - g.retract * g.cB);
    } else {
        BeginStep(kRapid, feed, true);
        StepTo(g.a, program_position(g.a));
        StepTo(g.b, first.position[g.b]);
    }
}

void roughing_step() {
    CycleRun& r = cycle_run();
    const Roughing g = roughing();
    if (r.phase == 1) {
        roughing_cut(g, r.pass++);
        return;
    }
    if (r.phase == 2) {
        const ContourNode& node = nodes()[r.cursor];
        node_step(node, node.motion);
        if (++r.cursor >= static_cast<int>(nodes().size())) r.phase = 0;
        return;
    }
    const ContourNode& first = nodes().front();
    const ContourNode& last = nodes().back();
    BeginStep(kRapid, modal().feed, true);
    // The nodes still carry the allowance added by start_roughing, so it is taken off again here.
    StepTo(g.a, last.position[g.a] - g.sA * g.allowA);
    StepTo(g.b, first.position[g.b] - g.sB * g.allowB);
    ModalState& m = modal();
    // `last` refers into the list, so its line must be read before FreeContourList.
    m.lineNumber = last.lineIndex + 1;
    FreeContourList();
    --m.pendingSteps;
    m.step = 1;
    m.group[kCycle] = 80;
}

// ---- G73 ----

// Share of the reliefs still to cut while n divisions are left.
double relief_share(int n) {
    const int d = interp().image->divisions;
    // Falls evenly from 1 to 0: three divisions give 1, 0.5 and 0. A single division would divide
    // 0 by 0.
    return d == 1 ? 0 : static_cast<double>(n - 1) / (d - 1);
}

double pattern_shift(int axis, int n) {
    const Interpreter& in = interp();
    const NCSharedMemory& image = *in.image;
    const double f = relief_share(n);
    // With direction 1, relief 6, allowance 0.4 and three divisions the shifts are 6.4, 3.4 and
    // 0.4; the last pass still leaves the allowance.
    if (axis == kAxisX) return in.cycle.dirX * (image.reliefX * f + in.cycle.finishU);
    return in.cycle.dirZ * (image.reliefZ * f + in.cycle.finishW);
}

void start_pattern() {
    Interpreter& in = interp();
    CycleRun& r = cycle_run();
    // Kept because the rapid before each later pass is placed relative to this point and the
    // closing rapid returns to it.
    for (int a = 0; a < kAxes; ++a) r.start[a] = in.programPosition[a];
    r.divisionsLeft = in.image->divisions;
    const NCSharedMemory& image = *in.image;
    BeginStep(kRapid, modal().feed, true);
    StepTo(kAxisX, program_position(kAxisX) + in.cycle.dirX * (image.reliefX + in.cycle.finishU));
    StepTo(kAxisZ, program_position(kAxisZ) + in.cycle.dirZ * (image.reliefZ + in.cycle.finishW));
    r.cursor = 0;
    r.phase = 1;
}

void pattern_step() {
    CycleRun& r = cycle_run();
    const int n = r.divisionsLeft;
    if (r.phase == 1) {
        const ContourNode& node = nodes()[r.cursor];
        // Only the first node is reached by rapid; a rapid further along the contour is cut at
        // feed.
        const int kind = r.cursor == 0 ? kRapid : node.motion == 0 ? kFeed : node.motion;
        const double dx = n == 0 ? 0 : pattern_shift(kAxisX, n), dz = n == 0 ? 0 : pattern_shift(kAxisZ, n);
        node_step(node, kind, dx, dz);
        if (++r.cursor >= static_cast<int>(nodes().size())) {
            // Counting down at the end of a pass lets the phase 0 call see the next division, or 0
            // for the end. Three divisions of four nodes take 1 + 12 + 2 + 1 = 16 steps.
            --r.divisionsLeft;
            r.phase = 0;
        }
        return;
    }
    if (n >= 1) {
        BeginStep(kRapid, modal().feed, true);
        StepTo(kAxisX, r.start[kAxisX] + pattern_shift(kAxisX, n));
        StepTo(kAxisZ, r.start[kAxisZ] + pattern_shift(kAxisZ, n));
        r.phase = 1;
        r.cursor = 0;
        return;
    }
    BeginStep(n == 0 ? kRapid : kNone, modal().feed, true);
    if (n == 0) {
        StepTo(kAxisX, r.start[kAxisX]);
        StepTo(kAxisZ, r.start[kAxisZ]);
    }
    const int line = nodes().back().lineIndex + 1;
    modal().lineNumber = line;
    end_compound(line);
}

}  // namespace

void StartCompoundCycleSteps() {
    const int cycle = cycle_code();
    if (cycle <= 73 && nodes().empty()) {
        // No contour to work on: the block passes without motion.
        BeginStep(kNone, modal().feed);
        EndCycle();
        return;
    }
    // The cycle block itself passed as a block without motion and left
    // nothing to step.
    modal().pendingSteps = 1;
    // The count is set before the dispatch because G70 with a single node already ends the cycle
    // inside its starter.
    switch (cycle) {
    case 70: start_finishing(); break;
    case 71:
    case 72: start_roughing(); break;
    case 73: start_pattern(); break;
    case 74:
    case 75: StartPeckCycle(); break;
    default: StartThreadCycle(); break;
    }
}

void NextCompoundStep() {
    // The code is read anew at each call, so it must not change while steps are pending, or
    // another stepper would take over the same CycleRun.
    switch (cycle_code()) {
    case 70: finishing_step(); break;
    case 71:
    case 72: roughing_step(); break;
    case 73: pattern_step(); break;
    case 74:
    case 75: NextPeckStep(); break;
    default: NextThreadStep(); break;
    }
}

}  // namespace nolvex::turning
