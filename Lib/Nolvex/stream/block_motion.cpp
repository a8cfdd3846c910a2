/*
 * Fills the motion fields of a controller block from an interpreter record, in units of 1/10000
 * and relative to the stream's previous record. The caller has already set the code, flags,
 * spindle and the X, Y and Z moves. Straight blocks add the extra axes and waiting corrections,
 * wrap rotary moves and then measure the path; arcs replace the plane's moves with vectors from
 * the centre. Parameter blocks reuse the same fields for plain numbers. The previous record must
 * not be replaced until the fill is done.
 */
#include "Lib/Nolvex/stream/block_motion.h"
#include "Lib/Nolvex/image/shared_field.h"

#include <cmath>
#include <cstring>

#include "Lib/Nolvex/image/numeric.h"

namespace nolvex {

namespace {

constexpr int32_t kHalfTurn = 1'800'000;
constexpr int32_t kTurn = 3'600'000;

bool spindle_positioned(const NCChannelRecord& channel) {
    return channel.spindleState == 3 || channel.spindleMode == 2;
}

// Axis 5 moves only on a controller with two extra axes or more.
int32_t fifth_axis_move(MotionInput in) {
    if (in.context.axisCount >= 5 && in.context.image.extraAxisCount >= 2)
        return axis_move(in.record, in.stream.previous, 4);
    return 0;
}

// The first three axes need both the rotary and the wrap setting; for axes 4 and 5 the wrap
// setting alone decides.
void wrap_axes(const NCSharedMemory& image, ControllerBlock& block) {
    for (int k = 0; k < 3; ++k) {
        if (image.axes[k].rotary && image.axes[k].rotaryWrap) block.axis[k] = wrap_rotary(block.axis[k]);
    }
    if (image.axes[3].rotaryWrap) block.axis4 = wrap_rotary(block.axis4);
    if (image.axes[4].rotaryWrap) block.axis5 = wrap_rotary(block.axis5);
}

int32_t* move_field(ControllerBlock& block, int k) { return k < 3 ? &block.axis[k] : &block.axis4; }

// Corrections from a refresh and the host's manual offsets go into the next
// absolute move of their axis.
void apply_corrections(MotionInput in, ControllerBlock& block) {
    BlockStream& s = in.stream;
    for (int k = 0; k < 4; ++k) {
        // An axis programmed incrementally leaves its correction and manual offset waiting for a
        // later absolute move.
        if (!in.record.axisAbsolute[k]) continue;
        int32_t& move = *move_field(block, k);
        move += position_units(s.pendingCorrection[k]);
        s.pendingCorrection[k] = 0;
        // Read and cleared in one atomic step, so an offset stored by another thread meanwhile is
        // kept for the next block instead of being wiped.
        const int32_t manual = s.manualOffset[k].exchange(0);
        if (manual != 0) {
            move -= manual;
            store_shared(s.manualOffsetSequence[k], s.sequence.load());
        }
    }
}

double squared(double v) { return v * v; }

}  // namespace

int32_t position_units(double length) { return ToTenThousandths(length); }

int32_t axis_move(const turning::InterpreterRecord& r, const turning::InterpreterRecord& previous, int k) {
    return position_units(r.endPosition[k]) - position_units(previous.endPosition[k]);
}

// Exactly half a turn either way is kept. 2700000 (270 degrees) loses one turn and becomes
// -900000; 5400001 loses two and becomes -1799999. The 64-bit copy keeps the negation and sums
// from overflowing.
int32_t wrap_rotary(int32_t move) {
    const int64_t v = move;
    if (v < -kHalfTurn) return static_cast<int32_t>(v + int64_t{kTurn} * ((-(kHalfTurn + 1) - v) / kTurn + 1));
    if (v > kHalfTurn) return static_cast<int32_t>(v - int64_t{kTurn} * ((v - (kHalfTurn + 1)) / kTurn + 1));
    return move;
}

bool is_straight_code(uint8_t code) {
    switch (code) {
    case 0:
    case 1:
    case 31:
    case 32:
    case 74:
    case 84:
    case 122:
    case 123: return true;
    default: return false;
    }
}

bool is_arc_code(uint8_t code) { return code == 2 || code == 3; }

void fill_straight(MotionInput in, ControllerBlock& block) {
    const turning::InterpreterRecord& r = in.record;
    const NCChannelRecord& channel = in.context.image.channels[0];
    block.axis4 = r.axisWordPresent[3] ? axis_move(r, in.stream.previous, 3) : 0;
    block.axis5 = fifth_axis_move(in);
    const bool positioned = spindle_positioned(channel);
    if (positioned && r.axisWordPresent[5] && std::fabs(r.endPosition[5] - in.stream.previous.endPosition[5]) > 1e-7) {
        block.flags |= kFlagSpindleAxis;
        // The spindle field now holds a position move instead of the speed, and the flag tells the
        // two apart.
        block.spindle = axis_move(r, in.stream.previous, 5);
    }
    apply_corrections(in, block);
    // Wrapping follows the corrections, which could push a move past half a turn, and precedes the
    // path length, which must measure the move actually sent.
    wrap_axes(in.context.image, block);
    double sum = 0;
    // Squares are summed as doubles, since a move of 50000 already overflows 32 bits when squared.
    // Moves of 30000 and 40000 give a length of 50000.
    for (int32_t v : block.axis) sum += squared(v);
    sum += squared(block.axis4) + squared(block.axis5);
    if ((block.flags & kFlagSpindleAxis) && positioned) sum += squared(block.spindle);
    block.pathLength = static_cast<int32_t>(RoundHalfAway(std::sqrt(sum)));
    // A count of 0 is sent as 1.
    if (block.code == 31) block.byte69 = r.g12Count ? static_cast<uint8_t>(r.g12Count) : 1;
}

// Waiting corrections are not taken here; they stay for a later straight block.
void fill_arc(MotionInput in, ControllerBlock& block) {
    const turning::InterpreterRecord& r = in.record;
    // The plane's two axes in order, with the matching centre elements.
    int p = 2, q = 0;
    if (r.plane == 17) {
        p = 0;
        q = 1;
    } else if (r.plane == 19) {
        p = 1;
        q = 2;
    }
    const double a = 10000.0 * r.arcCentre[p];
    const double b = 10000.0 * r.arcCentre[q];
    // Saved first, because the axis fields are about to be overwritten with the vector from the
    // centre to the start.
    const int32_t move_p = block.axis[p];
    const int32_t move_q = block.axis[q];
    block.axis[p] = static_cast<int32_t>(RoundHalfAway(-a));
    block.axis[q] = static_cast<int32_t>(RoundHalfAway(-b));
    // The end point seen from the centre: with the centre at -100000 and a move of -100000, the
    // start is 100000 and the end 0.
    block.arcEnd[p] = block.axis[p] + move_p;
    block.arcEnd[q] = block.axis[q] + move_q;
    const double radius = std::sqrt(a * a + b * b);
    block.radius = static_cast<int32_t>(RoundHalfAway(radius));
    // No net move in the plane means a full circle: a radius of 100000 gives a path of 628319.
    double sweep = kTwoPi;
    if (move_p != 0 || move_q != 0)
        sweep = ArcSweepAngle(block.code == 2, LineAngle(0, 0, a, b), LineAngle(move_p, move_q, a, b));
    block.pathLength = static_cast<int32_t>(RoundHalfAway(std::fabs(radius * sweep)));
    block.axis4 = axis_move(r, in.stream.previous, 3);
    block.axis5 = fifth_axis_move(in);
    wrap_axes(in.context.image, block);
}

void fill_parameters(turning::InterpreterRecord& r, ControllerBlock& block) {
    if (block.code == 4) {
        block.byte69 = static_cast<uint8_t>(r.g12Count);
        return;
    }
    // Codes 8 and 12 carry the count in the first axis field.
    block.axis[0] = r.g12Count;
    block.axis[1] = block.axis[2] = block.pathLength = block.axis4 = block.axis5 = 0;
    if (block.code != 12) return;
    // Negative radius and L travel as a sign bit over seven bits.
    for (int32_t* v : {&r.g12Radius, &r.g12L}) {
        // Done before the values are copied below, and in the record itself: -5 becomes 0x85, that
        // is 133.
        if (*v < 0) *v = 0x80 | ((-*v) & 0x7F);
    }
    block.axis[1] = r.g12Q;
    block.axis[2] = r.g12L;
    // For code 12 this field holds the radius, not a distance.
    block.pathLength = r.g12Radius;
    std::memset(block.zero24, 0, sizeof block.zero24);
    block.feed = 0;
    std::memset(block.arcEnd, 0, sizeof block.arcEnd);
    block.radius = 0;
    block.zero68 = block.byte69 = 0;
}

}  // namespace nolvex
