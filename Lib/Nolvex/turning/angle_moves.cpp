/*
 * Completes the end point of a straight move that is programmed by its angle. ResolveAngleMove
 * admits motion group 1 only, then either derives the missing coordinate from the one the block
 * names, or executes the next block as a look-ahead and intersects the two lines. The result is
 * stored as axis words, as if the block had named them, and a refusal comes back as a nonzero
 * code.
 */
#include <cmath>

#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/turning/block_executor.h"
#include "Lib/Nolvex/turning/corner_hooks.h"
#include "Lib/Nolvex/turning/cycle_steps.h"
#include "Lib/Nolvex/turning/interp_snapshot.h"

namespace nolvex::turning {

namespace {

constexpr int kErrAngleAlongZ = 25;
constexpr int kErrAngleAlongX = 26;
constexpr int kErrParallelLines = 27;
constexpr int kErrAngleNotG1 = 28;
constexpr int kErrNextWithoutAngle = 29;
constexpr int kErrNextNotAbsolute = 30;

bool near(double value, double target) { return std::fabs(value - target) < kDegrees; }

// Marked absolute because the callers pass end points, not distances.
void give_word(int axis, double value) {
    Interpreter& in = interp();
    in.modal->axisWord[axis] = value;
    in.modal->axisAbsolute[axis] = 1;
    in.flags.axisWord[axis] = 1;
}

// The block names X or Z; the angle gives the other.
int one_coordinate(double angle, const double* s) {
    const ModalState& m = *interp().modal;
    const double a = std::fabs(angle);
    if (interp().flags.axisWord[kAxisX]) {
        // The angle is measured from the Z axis, so tan(angle) is dx/dz and a line along Z never
        // reaches another X.
        if (a < kDegrees || near(a, M_PI)) return kErrAngleAlongZ;
        // From X20 Z0 at 45 degrees, an absolute X30 gives dx 10 and so Z10; an incremental word
        // is dx already.
        const double dx = m.axisAbsolute[kAxisX] ? m.axisWord[kAxisX] - s[kAxisX] : m.axisWord[kAxisX];
        give_word(kAxisZ, s[kAxisZ] + dx / std::tan(angle));
        return 0;
    }
    if (near(a, M_PI / 2) || near(a, 3 * M_PI / 2)) return kErrAngleAlongX;
    const double dz = m.axisAbsolute[kAxisZ] ? m.axisWord[kAxisZ] - s[kAxisZ] : m.axisWord[kAxisZ];
    give_word(kAxisX, s[kAxisX] + dz * std::tan(angle));
    return 0;
}

// The block names neither: its line ends where it meets the next block's
// angle line through that block's end point.
int meeting_point(char* path, double angle, const double* s) {
    Interpreter& in = interp();
    const auto saved = TakeSnapshot();
    in.corner.cornerLookAhead = true;
    ExecuteBlock(path);
    in.corner.cornerLookAhead = false;
    const ModalState& m = *in.modal;
    if (!in.corner.anglePending) return kErrNextWithoutAngle;
    const double next = in.corner.lineAngle;
    if (std::fabs(std::sin(next - angle)) < std::sin(kDegrees)) return kErrParallelLines;
    const bool absolute =
        in.flags.axisWord[kAxisX] && in.flags.axisWord[kAxisZ] && m.axisAbsolute[kAxisX] && m.axisAbsolute[kAxisZ];
    if (!absolute) return kErrNextNotAbsolute;
    const double t1 = std::tan(angle), t2 = std::tan(next);
    const double xn = m.axisWord[kAxisX], zn = m.axisWord[kAxisZ];
    // From X0 Z0 at 45 degrees, with the next block ending at X0 Z10 at 135 degrees, t1 is 1 and
    // t2 is -1, which gives z 5 and x 5.
    const double z = (xn - s[kAxisX] + t1 * s[kAxisZ] - t2 * zn) / (t1 - t2);
    const double x = s[kAxisX] + t1 * (z - s[kAxisZ]);
    // Must precede give_word, or the saved state would replace the new words.
    RestoreSnapshot(*saved);
    give_word(kAxisX, x);
    give_word(kAxisZ, z);
    // The block had no axis word when it was classified; now it moves.
    in.noMotion = false;
    return 0;
}

}  // namespace

int ResolveAngleMove(char* path, int kind, const double* start) {
    Interpreter& in = interp();
    if (in.modal->group[kMotion] != 1) return kErrAngleNotG1;
    const double u = UnitFactor();
    double s[kAxes];
    // Brings the start into the units of the axis words.
    for (int a = 0; a < kAxes; ++a) s[a] = start[a] / u;
    const double angle = in.corner.lineAngle;
    return kind == 1 ? one_coordinate(angle, s) : meeting_point(path, angle, s);
}

}  // namespace nolvex::turning
