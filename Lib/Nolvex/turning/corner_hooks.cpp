/*
 * Cuts a corner between two straight moves and inserts a chamfer or fillet there. ResolveCorner
 * decodes the next block ahead, has CornerGeometry compute the shape, restores the interpreter and
 * shortens the current block, leaving the inserted move in the shared corner requests.
 * EmitInsertedMove then loads that move into the modal state as a block of its own, and
 * SettleAfterInsertedMove corrects the block after it. `insertState` keeps the order: 1 lets the
 * move out, 2 lets the correction run, and 0 ends the sequence.
 */
#include "Lib/Nolvex/turning/corner_hooks.h"

#include <cmath>
#include <cstring>

#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/turning/arc_geometry.h"
#include "Lib/Nolvex/turning/block_executor.h"
#include "Lib/Nolvex/turning/contour_arcs.h"
#include "Lib/Nolvex/turning/cycle_steps.h"
#include "Lib/Nolvex/turning/interp_snapshot.h"

namespace nolvex::turning {

namespace {

constexpr int kErrArcTooSmall = 9;
constexpr int kErrCornerTooLong = 22;
constexpr int kErrCornerBeyondNext = 23;
constexpr int kErrNextHasNoLength = 24;
constexpr int kErrNegativeCorner = 32;

bool straight(int motion) { return motion == 0 || motion == 1; }

// End point of the block in the modal state, from `from` (program units).
void block_end(const double* from, double* end) {
    const ModalState& m = *interp().modal;
    for (int a = 0; a < kAxes; ++a) end[a] = m.axisAbsolute[a] ? m.axisWord[a] : from[a] + m.axisWord[a];
}

void fillet_centre(const double* start, const double* end, int a, int b, double d, int kind, double tolerance,
                   double* centre, int& result) {
    const double ga = end[a] - start[a], gb = end[b] - start[b];
    const double h = std::hypot(ga, gb) / 2;
    centre[0] = centre[1] = centre[2] = 0;
    result = 0;
    // A radius equal to half the chord makes a half circle, whose centre is the midpoint. Testing
    // this first also keeps a radius slightly too small from being refused below.
    if (std::fabs(h - d) < tolerance) {
        centre[a] = ga / 2;
        centre[b] = gb / 2;
        return;
    }
    if (d < h || d < tolerance) {
        result = kErrArcTooSmall;
        return;
    }
    if (h < tolerance) {
        result = kErrFullCircle;
        return;
    }
    // `kind - 2.5` is -0.5 or 0.5: the sign puts the centre right of the chord for motion 2 and
    // left for 3, and the half cancels against h being half the chord. Chord (2, 2) with radius 2
    // and motion 3 gives n = √2 and the centre (0, 2).
    const double n = std::sqrt(d * d - h * h), k = n * (kind - 2.5);
    centre[a] = ga / 2 - gb * k / h;
    centre[b] = gb / 2 + ga * k / h;
}

}  // namespace

// Returns 0 with `shape` filled, an error code, or -1 when the corner is to be ignored. The size
// is checked before direction and motion, so an oversized corner is an error even where it would
// have been ignored.
int CornerGeometry(int currentMotion, int nextMotion, const double* current, const double* next, int kind, double size,
                   const double* e, int plane, double tolerance, CornerShape& shape) {
    const int a = FirstPlaneAxis(plane), b = SecondPlaneAxis(plane);
    const double lc = std::hypot(current[a], current[b]), ln = std::hypot(next[a], next[b]);
    const double d = size;
    if (d < 0) return kErrNegativeCorner;
    if (d > lc) return kErrCornerTooLong;
    if (ln < 1e-8) return kErrNextHasNoLength;
    if (d > ln) return kErrCornerBeyondNext;
    const double theta = VectorAngle(next[a], next[b]) - VectorAngle(current[a], current[b]);
    // The sine vanishes both for a straight continuation and for a full reversal; neither has a
    // corner to cut.
    if (std::fabs(std::sin(theta)) < kDegrees) return -1;
    // A chamfer or fillet joins two straight moves only; next to an arc it
    // is ignored.
    if (!straight(currentMotion) || !straight(nextMotion)) return -1;
    double cut = d;
    shape.insertedKind = currentMotion;
    if (kind == 2) {
        // Both angles lie in [0, 2π), so their difference can pass ±π; below -π it is still a left
        // turn, which takes motion 3.
        shape.insertedKind = (theta > 0 && theta < M_PI) || theta < -M_PI ? 3 : 2;
        // Distance from the corner to the tangent points: 2 * tan(45°) = 2 for a right angle and
        // radius 2. Moves (10, 0) and (0, 10) meeting at (10, 0) then get the fillet from (8, 0)
        // to (10, 2).
        cut = std::fabs(d * std::tan(theta / 2));
    }
    // Copying the whole point first keeps the axes outside the plane at the corner's values.
    std::memcpy(shape.currentEnd, e, sizeof shape.currentEnd);
    std::memcpy(shape.insertedEnd, e, sizeof shape.insertedEnd);
    for (const int axis : {a, b}) {
        shape.currentEnd[axis] = e[axis] - cut * current[axis] / lc;
        shape.insertedEnd[axis] = e[axis] + cut * next[axis] / ln;
    }
    std::memset(shape.arcCentre, 0, sizeof shape.arcCentre);
    if (kind != 2) return 0;
    int result = 0;
    fillet_centre(shape.currentEnd, shape.insertedEnd, a, b, d, shape.insertedKind, tolerance, shape.arcCentre, result);
    return result;
}

const double* CornerStartPoint() {
    const Interpreter& in = interp();
    // During a capture the blocks become nodes, and each counts from the node before it, so the
    // corner must start there too.
    if (in.run.captureActive && !in.run.contour.empty()) return in.run.contour.back().position;
    return in.programPosition;
}

int ResolveCorner(char* path) {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    const double u = UnitFactor();
    const int plane = m.group[kPlane];
    double s[kAxes], e[kAxes], current[kAxes], end[kAxes], next[kAxes];
    // Positions are divided by the unit factor because axis words and corner size are in program
    // units.
    for (int a = 0; a < kAxes; ++a) s[a] = CornerStartPoint()[a] / u;
    block_end(s, e);
    for (int a = 0; a < kAxes; ++a) current[a] = e[a] - s[a];
    const int currentMotion = m.group[kMotion];
    const int kind = in.corner.cornerKind;
    const double size = in.corner.cornerSize;
    // Decoding the next block overwrites the modal state, so motion, corner kind and size of this
    // block are read before it.
    const auto saved = TakeSnapshot();
    in.corner.cornerLookAhead = true;
    const int status = ExecuteBlock(path);
    in.corner.cornerLookAhead = false;
    if (status != 0) {
        RestoreSnapshot(*saved);
        return -1;
    }
    if (in.corner.anglePending) {
        const bool x = in.flags.axisWord[kAxisX], z = in.flags.axisWord[kAxisZ];
        // ResolveAngleMove is given the corner point in millimetres, while `e` stays in program
        // units for the geometry.
        double eMillimetres[kAxes];
        for (int a = 0; a < kAxes; ++a) eMillimetres[a] = e[a] * u;
        if (!(x && z))
            if (const int error = ResolveAngleMove(path, x != z ? 1 : 2, eMillimetres)) return error;
    }
    block_end(e, end);
    for (int a = 0; a < kAxes; ++a) next[a] = end[a] - e[a];
    // Motion and feed of the next block must be read before the snapshot is restored; afterwards
    // `m` describes the current block again.
    const int nextMotion = m.group[kMotion];
    const double nextFeed = m.feed;
    CornerShape shape{};
    const int result =
        CornerGeometry(currentMotion, nextMotion, current, next, kind, size, e, plane, in.image->arcTolerance, shape);
    RestoreSnapshot(*saved);
    if (result != 0) return result;
    for (const int axis : {FirstPlaneAxis(plane), SecondPlaneAxis(plane)}) {
        m.axisWord[axis] = shape.currentEnd[axis];
        // The shortened end is stored as an absolute word, so a block programmed in increments is
        // not counted from its start a second time.
        m.axisAbsolute[axis] = 1;
        in.flags.axisWord[axis] = 1;
    }
    // A look-ahead pass needs only the shortened end; going on would overwrite the corner
    // requests.
    if (in.corner.lookAheadDecoding) return 0;
    CornerRequests& c = in.corner;
    c.insertedMoveKind = shape.insertedKind;
    std::memcpy(c.insertedMoveEnd, shape.insertedEnd, sizeof c.insertedMoveEnd);
    std::memcpy(c.insertedArcCentre, shape.arcCentre, sizeof c.insertedArcCentre);
    std::memcpy(c.cornerPoint, e, sizeof c.cornerPoint);
    c.resumeFeed = nextFeed;
    c.resumeMotion = nextMotion;
    return 0;
}

bool EmitInsertedMove() {
    Interpreter& in = interp();
    CornerRequests& c = in.corner;
    if (c.insertState != 1 || c.cornerLookAhead) return false;
    ModalState& m = *in.modal;
    const bool arc = c.insertedMoveKind == 2 || c.insertedMoveKind == 3;
    in.noMotion = false;
    // Clears the word flags of the block decoded before, so that only the axes, and R for an arc,
    // count as programmed.
    in.flags = BlockFlags{};
    for (int a = 0; a < kAxes; ++a) {
        m.axisAbsolute[a] = 1;
        m.axisWord[a] = c.insertedMoveEnd[a];
        in.flags.axisWord[a] = 1;
    }
    std::memcpy(m.arcCentre, c.insertedArcCentre, sizeof m.arcCentre);
    m.group[kMotion] = c.insertedMoveKind;
    if (arc) {
        m.rValue = c.cornerSize;
        in.flags.rWord = 1;
    }
    if (std::fabs(in.insertFeed) >= 0.00000001) m.feed = in.insertFeed;
    // A look-ahead pass leaves the state at 1, so the real run still emits the move.
    if (!c.lookAheadDecoding) c.insertState = 2;
    c.cornerKind = 0;
    return true;
}

void SettleAfterInsertedMove() {
    Interpreter& in = interp();
    CornerRequests& c = in.corner;
    if (c.insertState != 2) return;
    ModalState& m = *in.modal;
    const int plane = m.group[kPlane];
    for (const int axis : {FirstPlaneAxis(plane), SecondPlaneAxis(plane)})
        if (in.flags.axisWord[axis] && !m.axisAbsolute[axis])
            m.axisWord[axis] -= c.insertedMoveEnd[axis] - c.cornerPoint[axis];
    if (!c.lookAheadDecoding) c.insertState = 0;
}

}  // namespace nolvex::turning
