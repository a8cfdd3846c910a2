/*
 * Runs the hole cycles as a state machine over the modal step number, one record for each call.
 * Step 1 positions the hole and works out its depth, step 2 approaches R, step 3 makes the first
 * cut, and from step 4 on each cycle follows its own sequence. A finished hole sets the step back
 * to 1 and takes one off the pending count, so the next call positions a repetition. The return
 * level decides whether the tool leaves at R or goes on to the stored initial level.
 */
#include "Lib/Nolvex/turning/hole_cycles.h"

#include <cmath>

#include "Lib/Nolvex/turning/block_decoder.h"
#include "Lib/Nolvex/turning/cycle_steps.h"

namespace nolvex::turning {

namespace {

bool returns_to_initial() { return modal().group[kReturnLevel] == 98; }

int drilling_axis() {
    const int plane = modal().group[kPlane];
    return plane == 17 ? kAxisZ : plane == 19 ? kAxisX : kAxisY;
}

int shift_axis() { return drilling_axis() == kAxisX ? kAxisY : kAxisX; }

// An incremental R counts from the initial level: level 50 with R -45 gives 5.
double r_level() {
    const ModalState& m = modal();
    return m.rAbsolute ? m.rValue : m.rValue + interp().run.initialLevel;
}

// One hole done: the next repetition, or the next block when none is left.
void end_hole() {
    ModalState& m = modal();
    m.step = 1;
    --m.pendingSteps;
}

void next_step(int step) { modal().step = static_cast<uint16_t>(step); }

void set_mcode(int code, int slot = 0) { interp().block->mCode[slot] = code; }

void to_r_level() { StepTo(drilling_axis(), r_level()); }
// An incremental bottom counts from where the tool stands, so this move relies on the tool being
// at R.
void to_bottom() {
    const ModalState& m = modal();
    if (m.bottomAbsolute)
        StepTo(drilling_axis(), m.bottomValue);
    else
        StepBy(drilling_axis(), m.bottomValue);
}
// Back up to R the way the block gave it: absolute, or by the depth.
void up_to_r() {
    const ModalState& m = modal();
    if (m.rAbsolute)
        StepTo(drilling_axis(), m.rValue);
    else
        StepBy(drilling_axis(), -m.drillDepth);
}
void to_initial() { StepTo(drilling_axis(), interp().run.initialLevel); }

// The positioning rapid of a hole; `level` is the drilling axis' start.
void position_hole(double level) {
    ModalState& m = modal();
    BeginStep(kRapid, m.feed);
    DecodedBlock& d = *interp().block;
    // The block's own words position the hole; the drilling axis waits.
    for (int a = 0; a < kAxes; ++a)
        if (a != drilling_axis()) {
            d.axisAbsolute[a] = m.axisAbsolute[a];
            d.axisValue[a] = m.axisWord[a];
        }
    // The signed depth from R to the bottom. An incremental bottom is that depth already; an
    // absolute one loses R, and also the starting level when R is incremental. Bottom -20 with R 5
    // gives -25, and so does bottom -20 with R -45 from level 50.
    m.drillDepth = m.bottomValue;
    if (m.bottomAbsolute) {
        m.drillDepth -= m.rValue;
        if (!m.rAbsolute) m.drillDepth -= level;
    }
}

// Peck count of G83: three steps per full peck, four more for a short last
// peck and the return. Without a peck depth the hole is drilled in one feed.
void count_pecks() {
    ModalState& m = modal();
    const double depth = std::fabs(m.drillDepth);
    if (interp().image->peckMode && m.peckDepth > depth) m.peckDepth = depth;
    if (m.peckDepth <= 0) {
        m.totalSteps = 4;
        return;
    }
    // Depth 25 with peck 10 gives n = 2 and a rest, so 10 steps: cuts at steps 3, 6 and 9 and the
    // return at 10. Depth 20 divides evenly and gives 7: cuts at 3 and 6, the return at 7.
    const int n = static_cast<int>(depth / m.peckDepth);
    m.totalSteps = static_cast<uint16_t>(depth > n * m.peckDepth ? 3 * n + 4 : 3 * n + 1);
}

void start_or_repeat(bool first) {
    Interpreter& in = interp();
    ModalState& m = modal();
    if (first) {
        // The level is stored only when the latched mode is 98; otherwise the level from earlier
        // stays in force.
        if (m.latchedReturnMode == 98) in.run.initialLevel = in.programPosition[drilling_axis()];
        position_hole(in.run.initialLevel);
    } else {
        m.latchedReturnMode = m.group[kReturnLevel];
        position_hole(in.programPosition[drilling_axis()]);
    }
    // Without depth the block only positions, and the hole counts as done.
    if (m.drillDepth == 0) {
        end_hole();
        return;
    }
    const bool pecking = cycle_code() == 83;
    // Needs the depth that position_hole has just stored.
    if (pecking) count_pecks();
    next_step(!first && pecking && m.peckDepth > 0 ? 3 : 2);
}

void approach_r() {
    ModalState& m = modal();
    BeginStep(kRapid, m.feed);
    if (cycle_code() == 87) {
        set_mcode(21);
        StepBy(shift_axis(), m.peckDepth);
    } else {
        if (m.rAbsolute || returns_to_initial()) {
            if (m.rAbsolute)
                StepTo(drilling_axis(), m.rValue);
            else
                StepBy(drilling_axis(), m.rValue);
        }
        if (cycle_code() == 84) {
            // A rigid tap passes its spindle speed in the record; otherwise M3 starts the spindle.
            if (interp().cycle.rigidTapRequest)
                interp().block->spindleSpeed = interp().cycle.rigidTapSpeed;
            else
                set_mcode(3);
        }
    }
    next_step(3);
}

void first_cut() {
    Interpreter& in = interp();
    ModalState& m = modal();
    const int cycle = cycle_code();
    int next = 4;
    if (cycle == 83 && m.peckDepth > 0) {
        // The peck depth is a distance, and drilling runs toward the negative side of the axis.
        BeginStep(kFeed, m.feed);
        StepBy(drilling_axis(), -m.peckDepth);
    } else if (cycle == 87) {
        BeginStep(kRapid, m.feed);
        // Back boring ends above the part, so the return level is forced to 98 for this and later
        // blocks that do not change it.
        m.group[kReturnLevel] = 98;
        if (m.rAbsolute)
            StepTo(drilling_axis(), m.rValue);
        else
            StepBy(drilling_axis(), m.rValue);
    } else {
        int kind = cycle == 84 ? kThread : kFeed;
        if (cycle == 84 && in.cycle.rigidTapRequest) {
            // A rigid tap has its own move kind and skips step 4, the spindle stop.
            kind = 84;
            next = 5;
        }
        BeginStep(kind, m.feed);
        to_bottom();
    }
    next_step(next);
}

// Works in threes after the first peck: rapid out to R, rapid back to just above the last depth,
// feed on. The last feed and the return are recognised by the step total from count_pecks.
void peck_step(int s) {
    Interpreter& in = interp();
    ModalState& m = modal();
    const double q = m.peckDepth, clearance = in.image->peckClearance;
    const int total = m.totalSteps;
    if (s == total) {
        BeginStep(kRapid, m.feed);
        if (returns_to_initial())
            to_initial();
        else
            up_to_r();
        end_hole();
        return;
    }
    if (s % 3 == 1) {
        BeginStep(kRapid, m.feed);
        to_r_level();
    } else if (s % 3 == 2) {
        BeginStep(kRapid, m.feed);
        // s / 3 is the number of pecks already cut. At step 5 with peck 10 and clearance 1 the
        // tool goes 9 down from R and stops 1 above the cut bottom.
        StepBy(drilling_axis(), clearance - q * (s / 3));
    } else if (s == total - 1) {
        BeginStep(kFeed, m.feed);
        // An incremental bottom must be reduced by what is already drilled: depth -25, peck 10,
        // clearance 1 and 10 steps give -26 + 20 = -6, from 19 deep to 25.
        if (m.bottomAbsolute)
            StepTo(drilling_axis(), m.bottomValue);
        else
            StepBy(drilling_axis(), (m.bottomValue - clearance) + ((total - 1) / 3 - 1) * q);
    } else {
        BeginStep(kFeed, m.feed);
        StepBy(drilling_axis(), -(q + clearance));
    }
    next_step(s + 1);
}

void dwell_step(bool markDwell = true) {
    DecodedBlock& d = BeginStep(kDwell, modal().feed);
    d.dwell = modal().cycleDwell;
    if (markDwell) d.group[kOneShot] = 4;
}

// Without a rigid tap the spindle is stopped, reversed with M4 for the way out and set back to M3
// at the end. A rigid tap takes only steps 5, 7, 8 and 10, leaving out the spindle codes.
void tap_step(int s) {
    ModalState& m = modal();
    const bool rigid = interp().cycle.rigidTapRequest;
    switch (s) {
    case 4:
        BeginStep(kThread, m.feed);
        set_mcode(5);
        next_step(5);
        break;
    case 5: {
        DecodedBlock& d = BeginStep(kThread, m.feed);
        d.dwell = m.cycleDwell;
        d.group[kOneShot] = 4;
        next_step(rigid ? 7 : 6);
        break;
    }
    case 6:
        BeginStep(kThread, m.feed);
        set_mcode(4);
        next_step(7);
        break;
    case 7:
        BeginStep(rigid ? 84 : kThread, m.feed);
        to_r_level();
        next_step(8);
        break;
    case 8:
        dwell_step();
        next_step(rigid ? 10 : 9);
        break;
    case 9:
        BeginStep(kNone, m.feed);
        set_mcode(3);
        // Under G99 the tool is already at R, so the hole ends here without another record.
        if (returns_to_initial())
            next_step(10);
        else
            end_hole();
        break;
    default:
        BeginStep(kRapid, m.feed);
        if (returns_to_initial()) to_initial();
        end_hole();
        break;
    }
}

// The last step of a cycle: under G98 a rapid back to the initial level.
void back_to_initial() {
    BeginStep(kRapid, modal().feed);
    if (returns_to_initial()) to_initial();
    end_hole();
}

// For cycles that have just fed out to R: under G98 one more step takes the tool to the initial
// level, otherwise the hole ends at once.
void out_or_end(int next) {
    if (returns_to_initial())
        next_step(next);
    else
        end_hole();
}

// G85 feeds back out with no dwell, G89 dwells first, and G88 dwells and then stops the spindle
// with M5. Each reaches end_hole on its final step, without which the same hole would go on.
void bore_step(int s) {
    ModalState& m = modal();
    const int cycle = cycle_code();
    if (cycle == 85) {
        if (s == 4) {
            BeginStep(kFeed, m.feed);
            to_r_level();
            out_or_end(5);
        } else {
            back_to_initial();
        }
    } else if (cycle == 88) {
        if (s == 4) {
            dwell_step();
            next_step(5);
        } else if (s == 5) {
            BeginStep(kNone, m.feed);
            set_mcode(5);
            set_mcode(31, 1);
            up_to_r();
            next_step(6);
        } else {
            BeginStep(kRapid, m.feed);
            if (returns_to_initial()) to_initial();
            end_hole();
        }
    } else if (cycle == 89 && s == 4) {
        dwell_step();
        next_step(5);
    } else if (cycle == 89 && s == 5) {
        BeginStep(kFeed, m.feed);
        up_to_r();
        out_or_end(6);
    } else {
        // G86 has no steps of its own beyond the cut: it leaves like the rest.
        back_to_initial();
    }
}

// The sideways shifts must cancel out: step 2 moves by plus the peck depth, step 4 by minus, step
// 8 by plus and step 10 by minus, so the tool ends over the hole's centre. The steps between them
// cut, dwell and leave to the initial level.
void back_bore_step(int s) {
    ModalState& m = modal();
    switch (s) {
    case 4:
        BeginStep(kRapid, m.feed);
        StepBy(shift_axis(), -m.peckDepth);
        break;
    case 5:
        BeginStep(kFeed, m.feed);
        set_mcode(3);
        to_bottom();
        break;
    case 6: dwell_step(false); break;
    case 7:
        BeginStep(kNone, m.feed);
        set_mcode(21);
        break;
    case 8:
        BeginStep(kRapid, m.feed);
        StepBy(shift_axis(), m.peckDepth);
        break;
    case 9:
        BeginStep(kRapid, m.feed);
        to_initial();
        break;
    case 10:
        BeginStep(kRapid, m.feed);
        StepBy(shift_axis(), -m.peckDepth);
        break;
    default:
        BeginStep(kNone, m.feed);
        set_mcode(3);
        end_hole();
        return;
    }
    next_step(s + 1);
}

}  // namespace

void StartHoleCycle() { start_or_repeat(true); }

// Steps 1 to 3 are shared, so the cycle code matters here only from step 4 on.
void NextHoleStep() {
    const int s = modal().step;
    const int cycle = cycle_code();
    if (s == 1)
        start_or_repeat(false);
    else if (s == 2)
        approach_r();
    else if (s == 3)
        first_cut();
    else if (cycle == 83)
        peck_step(s);
    else if (cycle == 84)
        tap_step(s);
    else if (cycle == 87)
        back_bore_step(s);
    else
        bore_step(s);
}

}  // namespace nolvex::turning
