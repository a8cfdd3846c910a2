#include "Lib/Nolvex/milling/mill_cycles.h"

#include <cmath>

#include "Lib/Nolvex/milling/mill_state.h"
#include "Lib/Nolvex/turning/block_decoder.h"
#include "Lib/Nolvex/turning/interp_state.h"

namespace nolvex::milling {

namespace {

using namespace turning;

int drill_axis() { return DrillingAxis(interp().modal->group[kPlane]); }
int shift_axis() { return drill_axis() == kX ? kY : kX; }
int cycle_code() { return interp().modal->group[kCycle]; }
bool under_g98() { return interp().modal->group[kReturnLevel] == 98; }
double peck_retract() { return interp().image->peckClearance; }

// A step on one axis: no other axis moves.
DecodedBlock& axis_step(int kind, int axis, double value, bool absolute) {
    FillBlockRecordNoMotion();
    DecodedBlock& d = *interp().block;
    d.moveKind = kind;
    d.feed = interp().modal->feed;
    d.axisValue[axis] = value;
    d.axisAbsolute[axis] = absolute ? 1 : 0;
    return d;
}

DecodedBlock& drill_step(int kind, double value, bool absolute = false) {
    return axis_step(kind, drill_axis(), value, absolute);
}

DecodedBlock& m_step(int code) {
    DecodedBlock& d = drill_step(-1, 0);
    d.mCode[0] = code;
    return d;
}

void dwell_step() {
    DecodedBlock& d = drill_step(4, 0);
    d.dwell = interp().modal->cycleDwell;
}

// The hole is done: the next call starts the next one, or reads a block.
void end_hole() {
    HoleCycle& c = mill().cycle;
    c.startReturnLevel = interp().modal->group[kReturnLevel];
    c.step = 1;
    if (--c.holesLeft <= 0) c.active = false;
}

// Back up after the hole: to the initial level under G98, to the R point
// under G99.
void return_step() {
    const ModalState& m = *interp().modal;
    const HoleCycle& c = mill().cycle;
    if (under_g98())
        drill_step(0, c.initialLevel, true);
    else if (m.rAbsolute)
        drill_step(0, m.rValue, true);
    else
        drill_step(0, -c.depth);
}

void r_level_feed_back(int kind) {
    const ModalState& m = *interp().modal;
    const HoleCycle& c = mill().cycle;
    if (m.rAbsolute)
        drill_step(kind, m.rValue, true);
    else
        drill_step(kind, c.initialLevel + m.rValue, true);
}

void initial_level_if_g98() {
    if (under_g98())
        drill_step(0, mill().cycle.initialLevel, true);
    else
        drill_step(0, 0);
}

void step_total(HoleCycle& c) {
    const double depth = std::fabs(c.depth);
    double q = interp().modal->peckDepth;
    c.total = 0;
    if (cycle_code() != 73 && cycle_code() != 83) return;
    if (q <= 0) {
        c.total = 1;
        return;
    }
    if (cycle_code() == 73) {
        q = std::min(q, depth);
        const int e = static_cast<int>(depth / q);
        c.total = 2 * e + 2 + (q * e < depth ? 2 : 0);
    } else {
        const int e = static_cast<int>(depth / q);
        c.total = depth > q * e ? 3 * e + 4 : 3 * e + 1;
    }
    c.peck = q;
}

void begin_hole() {
    Interpreter& in = interp();
    const ModalState& m = *in.modal;
    HoleCycle& c = mill().cycle;
    if (under_g98()) c.initialLevel = in.programPosition[drill_axis()];
    c.depth = m.bottomValue;
    if (m.bottomAbsolute) c.depth = m.bottomValue - m.rValue - (m.rAbsolute ? 0 : c.initialLevel);
    step_total(c);
    c.step = 1;
    // Step 1: to the hole's position, the drilling axis unmoved.
    FillBlockRecord();
    DecodedBlock& d = *in.block;
    d.moveKind = 0;
    d.feed = m.feed;
    d.axisValue[drill_axis()] = 0;
    d.axisAbsolute[drill_axis()] = 0;
    if (c.depth == 0 || c.total == 1)
        end_hole();
    else
        c.step = 2;
}

bool rigid_tap() { return interp().cycle.rigidTapRequest && (cycle_code() == 74 || cycle_code() == 84); }

void step_two() {
    const ModalState& m = *interp().modal;
    HoleCycle& c = mill().cycle;
    const int code = cycle_code();
    if (code == 87) {
        DecodedBlock& d = axis_step(0, shift_axis(), m.peckDepth, false);
        d.mCode[0] = 21;
    } else if (m.rAbsolute) {
        drill_step(0, m.rValue, true);
    } else {
        drill_step(0, c.startReturnLevel == 98 ? m.rValue : 0);
    }
    DecodedBlock& d = *interp().block;
    if (rigid_tap())
        d.spindleSpeed = interp().cycle.rigidTapSpeed;
    else if (code == 74)
        d.mCode[0] = 4;
    else if (code == 84)
        d.mCode[0] = 3;
    c.step = 3;
}

void to_bottom(int kind) {
    const ModalState& m = *interp().modal;
    if (m.bottomAbsolute)
        drill_step(kind, m.bottomValue, true);
    else
        drill_step(kind, m.bottomValue);
}

void step_three() {
    const ModalState& m = *interp().modal;
    HoleCycle& c = mill().cycle;
    const int code = cycle_code();
    c.step = 4;
    if (code == 73 || code == 83) {
        drill_step(1, -c.peck);
    } else if (code == 87) {
        drill_step(0, m.rValue, m.rAbsolute);
        interp().modal->group[kReturnLevel] = 98;
    } else if (code == 74 || code == 84) {
        to_bottom(rigid_tap() ? code : 32);
        if (rigid_tap()) c.step = 5;
    } else {
        to_bottom(1);
        if (code == 86) interp().block->mCode[0] = 5;
    }
}

// G73: down by Q + d, up by d, the last feed to the Z point.
void peck_g73() {
    HoleCycle& c = mill().cycle;
    const double d = peck_retract();
    const int s = c.step;
    if (s % 2 == 1) {
        if (s == c.total - 1)
            drill_step(1, c.depth - d + c.peck * ((c.total - 2) / 2 - 1));
        else
            drill_step(1, -(c.peck + d));
    } else if (s == c.total) {
        return_step();
        end_hole();
        return;
    } else {
        drill_step(0, d);
    }
    ++c.step;
}

// G83: back to the R level after each peck, down again to d above the last
// depth, then the next peck.
void peck_g83() {
    const ModalState& m = *interp().modal;
    HoleCycle& c = mill().cycle;
    const double d = peck_retract();
    const int s = c.step;
    if (s % 3 == 1) {
        if (s == c.total) {
            return_step();
            end_hole();
            return;
        }
        if (m.rAbsolute)
            drill_step(0, m.rValue, true);
        else
            drill_step(0, c.initialLevel + m.rValue, true);
    } else if (s % 3 == 2) {
        drill_step(0, -(s / 3) * c.peck + d);
    } else if (s == c.total - 1) {
        drill_step(1, c.peck * ((c.total - 1) / 3 - 1) + c.depth - d);
    } else {
        drill_step(1, -(c.peck + d));
    }
    ++c.step;
}

void tapping_steps() {
    HoleCycle& c = mill().cycle;
    const int code = cycle_code();
    const bool rigid = rigid_tap();
    switch (c.step) {
    case 4: {
        DecodedBlock& d = drill_step(32, 0);
        d.mCode[0] = 5;
        c.step = 5;
        return;
    }
    case 5:
        dwell_step();
        c.step = rigid ? 7 : 6;
        return;
    case 6:
        m_step(code == 74 ? 3 : 4);
        c.step = 7;
        return;
    case 7:
        r_level_feed_back(rigid ? code : 32);
        c.step = 8;
        return;
    case 8:
        dwell_step();
        c.step = rigid ? 10 : 9;
        return;
    case 9:
        m_step(code == 74 ? 4 : 3);
        if (under_g98())
            c.step = 10;
        else
            end_hole();
        return;
    default:
        initial_level_if_g98();
        end_hole();
        return;
    }
}

void later_steps() {
    const ModalState& m = *interp().modal;
    HoleCycle& c = mill().cycle;
    const int code = cycle_code();
    const int s = c.step++;
    switch (code) {
    case 81:
        return_step();
        end_hole();
        return;
    case 82:
        if (s == 4)
            dwell_step();
        else {
            return_step();
            end_hole();
        }
        return;
    case 85:
        if (s == 4) {
            r_level_feed_back(1);
            if (!under_g98()) end_hole();
        } else {
            drill_step(0, c.initialLevel, true);
            end_hole();
        }
        return;
    case 86:
        if (s == 4) {
            if (!under_g98() && !m.rAbsolute)
                drill_step(0, -m.bottomValue);
            else
                return_step();
        } else {
            m_step(3);
            end_hole();
        }
        return;
    case 88:
        if (s == 4)
            dwell_step();
        else if (s == 5) {
            DecodedBlock& d = m_step(5);
            d.mCode[1] = 31;
        } else {
            initial_level_if_g98();
            end_hole();
        }
        return;
    case 89:
        if (s == 4)
            dwell_step();
        else if (s == 5) {
            r_level_feed_back(1);
            if (!under_g98()) end_hole();
        } else {
            drill_step(0, c.initialLevel, true);
            end_hole();
        }
        return;
    case 76:
        switch (s) {
        case 4: dwell_step(); return;
        case 5: m_step(21); return;
        case 6: axis_step(0, shift_axis(), m.peckDepth, false); return;
        case 7: return_step(); return;
        case 8: axis_step(0, shift_axis(), -m.peckDepth, false); return;
        default:
            m_step(3);
            end_hole();
            return;
        }
    case 87:
        switch (s) {
        case 4: axis_step(0, shift_axis(), -m.peckDepth, false); return;
        case 5:
            to_bottom(1);
            interp().block->mCode[0] = 3;
            return;
        case 6: dwell_step(); return;
        case 7: m_step(21); return;
        case 8: axis_step(0, shift_axis(), m.peckDepth, false); return;
        case 9: drill_step(0, c.initialLevel, true); return;
        case 10: axis_step(0, shift_axis(), -m.peckDepth, false); return;
        default:
            m_step(3);
            end_hole();
            return;
        }
    default:
        return_step();
        end_hole();
        return;
    }
}

}  // namespace

bool IsDrillingCycle(int code) { return code == 73 || code == 74 || code == 76 || (code >= 81 && code <= 89); }

void StartHoleCycle() {
    HoleCycle& c = mill().cycle;
    c.active = true;
    c.startReturnLevel = 98;
    if (c.holesLeft < 1) c.holesLeft = 1;
    begin_hole();
}

void NextHoleStep() {
    HoleCycle& c = mill().cycle;
    const int code = cycle_code();
    if (c.step == 1)
        begin_hole();
    else if (c.step == 2)
        step_two();
    else if (c.step == 3)
        step_three();
    else if (code == 73)
        peck_g73();
    else if (code == 83)
        peck_g83();
    else if (code == 74 || code == 84)
        tapping_steps();
    else
        later_steps();
}

}  // namespace nolvex::milling
