/*
 * Writes the output records of a block under radius compensation, whose end depends on a block not
 * yet executed. CompensateBlock decodes ahead until corner_against finds a block that decides the
 * corner, then restores the interpreter and puts only the corner's result back. The block's record
 * and one record for each corner point follow, shifted from nose centre to tool tip where the
 * dialect asks for it. The unshifted centre is kept last, as the start of the next corner.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/turning/arc_geometry.h"
#include "Lib/Nolvex/turning/block_decoder.h"
#include "Lib/Nolvex/turning/compensation_hooks.h"
#include "Lib/Nolvex/turning/interp_snapshot.h"

namespace nolvex::turning {

namespace {

constexpr int kErrCutterInsideArc = 5;
// Returned in place of 0 or an error code, so CompensateBlock has to test for it before it treats
// a nonzero result as a failure.
constexpr int kKeepLooking = -1;

bool is_line(int kind) {
    return kind == 0 || kind == 1 || kind == 28 || kind == 29 || kind == 31 || kind == 74 || kind == 84;
}

void next_increment(const DecodedBlock& next, bool machineRule) {
    Interpreter& in = interp();
    for (int a = 0; a < kAxes; ++a) {
        double& n = in.out.nextMoveIncrement[a];
        // The machine rule makes a G53 block count as standing still, so the corner ends square to
        // the current block. Otherwise both ends are brought to machine coordinates: value 50 with
        // offset 10, from position 20 with offset 5, gives 60 - 25 = 35.
        if (machineRule && next.workOffsetCode == 53)
            n = 0;
        else if (next.axisAbsolute[a])
            n = next.axisValue[a] + work_offset_value(next.workOffsetCode, a) -
                (in.programPosition[a] + work_offset_value(in.activeWorkOffset, a));
        else
            n = next.axisValue[a];
    }
}

// The tool sits inside an arc (G41 with G3, G42 with G2) no larger than its
// nose.
bool arc_inside_cutter(const DecodedBlock& next, double radius) {
    const int side = next.group[kCompensation];
    const bool inside = (side == 41 && next.moveKind == 3) || (side == 42 && next.moveKind == 2);
    const double* c = interp().out.nextArcCentreOffset;
    const int a = FirstPlaneAxis(next.plane), b = SecondPlaneAxis(next.plane);
    return inside && std::hypot(c[a], c[b]) - std::fabs(radius) <= 0;
}

int next_arc_centre(const DecodedBlock& next) {
    Interpreter& in = interp();
    double* centre = in.out.nextArcCentreOffset;
    const double tolerance = in.image->arcTolerance;
    if (!std::strchr(next.blockText, 'R')) {
        std::memcpy(centre, next.arcCentre, sizeof next.arcCentre);
        // The mismatch test compares the centre with nextMoveIncrement, so next_increment has to
        // run before this function.
        return CheckArcRadiusMismatch(next.plane, centre, in.out.nextMoveIncrement, tolerance) ? kErrArcRadius : 0;
    }
    switch (
        ArcCentreFromRadius(next.plane, centre, next.moveKind, next.arcRadius, in.out.nextMoveIncrement, tolerance)) {
    case kRadiusTooSmall: return kErrArcRadius;
    case kChordTooShort: return kErrFullCircle;
    default: return 0;
    }
}

// A copy of what the corner needs from the current block, because the look-ahead decodes into the
// same in.block.
struct Current {
    int kind, plane, side;
    double radius;
};

// The corner against the block found ahead, or kKeepLooking when that block
// does not decide it; 0 or an error code otherwise.
int corner_against(const Current& cur, const DecodedBlock& next) {
    Interpreter& in = interp();
    const int kind = next.moveKind;
    const int code = next.group[kCompensation];
    if (kind == -1 || kind == 4) {
        // A block without a move gives no direction to offset against, so the search goes on
        // unless it cancels compensation.
        if (code != 40) return kKeepLooking;
        in.out.compensationCancelPending = true;
        return ComputeCompensatedCorner(cur.kind, kind, cur.plane, cur.side, 1, cur.radius);
    }
    if (is_line(kind)) {
        next_increment(next, true);
        const bool cancel = code == 40 || kind == 28 || kind == 29;
        in.out.compensationCancelPending = cancel;
        const int a = FirstPlaneAxis(cur.plane), b = SecondPlaneAxis(cur.plane), n = NormalAxis(cur.plane);
        const BlockFlags& f = in.flags;
        // With a word for the normal axis and none for the plane axes, the move says nothing about
        // the corner in the plane. A cancel still has to be settled here.
        if (!f.axisWord[a] && !f.axisWord[b] && f.axisWord[n] && !cancel) return kKeepLooking;
        return ComputeCompensatedCorner(cur.kind, kind, cur.plane, cur.side, cancel ? 1 : 0, cur.radius);
    }
    if (kind == 2 || kind == 3) {
        if (code == 40) return kErrCompensationArc;
        next_increment(next, false);
        if (const int error = next_arc_centre(next)) return error;
        if (arc_inside_cutter(next, cur.radius)) return kErrCutterInsideArc;
        const double* c = in.out.nextArcCentreOffset;
        // An arc whose centre offset vanishes in the current plane has no usable tangent there.
        if (IsNearZero(c[FirstPlaneAxis(cur.plane)]) && IsNearZero(c[SecondPlaneAxis(cur.plane)])) return kKeepLooking;
        return ComputeCompensatedCorner(cur.kind, kind, cur.plane, cur.side, 0, cur.radius);
    }
    if (kind == 92) {
        // The block ends at its programmed target, without an offset or extra points.
        std::memcpy(in.machinePosition, in.out.targetPosition, sizeof in.machinePosition);
        in.out.cornerPointCount = 0;
        return 0;
    }
    return kKeepLooking;
}

// What the corner computed survives the put-back of the state.
struct CornerResult {
    double arcCentre[3], compensatedCentre[3], points[3][kAxes];
    int count;
    bool zeroPlaneMove;
};

CornerResult keep_result() {
    const OutputStage& o = interp().out;
    CornerResult k{};
    std::memcpy(k.arcCentre, o.arcCentreOffset, sizeof k.arcCentre);
    std::memcpy(k.compensatedCentre, o.compensatedCentreOffset, sizeof k.compensatedCentre);
    std::memcpy(k.points, o.cornerPoints, sizeof k.points);
    k.count = o.cornerPointCount;
    k.zeroPlaneMove = o.zeroPlaneMove;
    return k;
}

void put_result(const CornerResult& k) {
    OutputStage& o = interp().out;
    std::memcpy(o.arcCentreOffset, k.arcCentre, sizeof k.arcCentre);
    std::memcpy(o.compensatedCentreOffset, k.compensatedCentre, sizeof k.compensatedCentre);
    std::memcpy(o.cornerPoints, k.points, sizeof k.points);
    o.cornerPointCount = k.count;
    o.zeroPlaneMove = k.zeroPlaneMove;
}

// The tool's tip, not its nose centre, is what the controller positions.
void tip_shift(const DecodedBlock& d, double* position) {
    if (d.group[kCompensation] == 40 || !uses_nose_tip_offset()) return;
    const int n = d.offsetNumber;
    // Offset numbers count from 1 and the tool table from 0; number 0 or one beyond the table
    // gives direction 0.
    const int direction = n > 0 && n <= kToolRecords ? interp().image->tools[n - 1].tipDirection : 0;
    ApplyTipDirectionShift(position, direction, d.noseRadius);
}

void write_records(int slot) {
    Interpreter& in = interp();
    const DecodedBlock& d = *in.block;
    InterpreterRecord& rec = in.output->records[slot];
    const int kind = d.moveKind;
    if (kind == 2 || kind == 3) {
        std::memcpy(rec.arcCentre, in.out.arcCentreOffset, sizeof rec.arcCentre);
        // The arc has shrunk to a point, so it is written as a straight move of code 1.
        if (in.out.zeroPlaneMove) rec.moveKind = rec.group[kMotion] = 1;
    } else if (kind != 27 && kind != 28 && kind != 29) {
        for (int a = 0; a < kAxes; ++a) in.machinePosition[a] += d.lengthOffset[a];
    }
    std::memcpy(rec.endPosition, in.machinePosition, sizeof rec.endPosition);
    std::memcpy(rec.axisAbsolute, d.axisAbsolute, sizeof rec.axisAbsolute);
    // Corner points take the slots right after the block's own, up to slot + 3, so the output
    // needs room for them. machinePosition follows along and ends at the last point.
    for (int j = 1; j <= in.out.cornerPointCount; ++j) {
        InterpreterRecord& corner = in.output->records[slot + j];
        corner = rec;
        double* point = in.out.cornerPoints[j - 1];
        tip_shift(d, point);
        std::memcpy(corner.endPosition, point, sizeof corner.endPosition);
        std::memcpy(in.machinePosition, point, sizeof in.machinePosition);
        corner.arcCentre[0] = corner.arcCentre[1] = corner.arcCentre[2] = 0;
        // The dwell and M codes stay with the block's own record; copied along, they would appear
        // again at each corner point.
        corner.dwell = 0;
        corner.mCode[0] = corner.mCode[1] = corner.mCode[2] = 0xFFFF;
        for (int g = 0; g < kModalGroups; ++g) corner.group[g] = static_cast<uint16_t>(d.group[g]);
        corner.group[kMotion] = static_cast<uint16_t>(kind);
        // Extra points are straight moves even after an arc: G2 gives moveKind 1 here, while the
        // motion group keeps the programmed 2.
        corner.moveKind = kind == 0 || kind == 27 || kind == 28 || kind == 29 ? 0 : 1;
    }
}

// The corner works on the nose-centre path; the machine position holds the
// shifted tip. While nothing else has moved the machine since the last
// compensated record, the corner starts from that record's nose centre.
void start_from_nose_centre() {
    Interpreter& in = interp();
    const OutputStage& o = in.out;
    if (o.noseCentreKept && std::equal(in.machinePosition, in.machinePosition + kAxes, o.noseCentreWrittenAs))
        std::memcpy(in.machinePosition, o.noseCentre, sizeof in.machinePosition);
}

// `centre`: the nose centre of the last record written, before its shift.
void keep_nose_centre(const double* centre) {
    Interpreter& in = interp();
    OutputStage& o = in.out;
    std::memcpy(o.noseCentre, centre, sizeof o.noseCentre);
    std::memcpy(o.noseCentreWrittenAs, in.machinePosition, sizeof o.noseCentreWrittenAs);
    o.noseCentreKept = true;
}

}  // namespace

int CompensateBlock(int slot) {
    Interpreter& in = interp();
    const DecodedBlock& d = *in.block;
    const Current cur{d.moveKind, d.plane, d.group[kCompensation], d.noseRadius};
    // Has to come before the corner is computed, which takes machinePosition as the point the
    // block starts from.
    start_from_nose_centre();
    const auto saved = TakeSnapshot();
    char savedPath[kTextSize];
    // The look-ahead is handed the live path buffer, so its text is saved apart from the snapshot
    // and copied back afterwards.
    std::memcpy(savedPath, in.channelProgramPath, sizeof savedPath);
    int result = kKeepLooking;
    while (result == kKeepLooking) {
        in.corner.lookAheadDecoding = true;
        const InterpErrorRecord& error = DecodeNextBlock(in.channelProgramPath);
        // Reset before the error is looked at, so a failed decode does not leave the flag set.
        in.corner.lookAheadDecoding = false;
        if (error.code != 0) return error.code;
        if (in.block->programEnd) {
            // Nothing follows: the block ends where it was programmed.
            std::memcpy(in.machinePosition, in.out.targetPosition, sizeof in.machinePosition);
            in.out.cornerPointCount = 0;
            result = 0;
            break;
        }
        result = corner_against(cur, *in.block);
    }
    if (result != 0) return result;
    const CornerResult kept = keep_result();
    // From here in.block is the current block again, and tip_shift and write_records rely on that.
    // The result goes back in after the restore, which could otherwise overwrite it.
    RestoreSnapshot(*saved);
    std::memcpy(in.channelProgramPath, savedPath, sizeof savedPath);
    put_result(kept);
    // Cleared after the restore, so the value in the snapshot cannot bring it back.
    in.out.compensationStartPending = false;
    double centre[kAxes];
    // The centre is taken before the shift, from the last corner point if there is one, else from
    // the block's end. It comes from the kept copy because write_records shifts the points in
    // place.
    std::memcpy(centre, kept.count > 0 ? kept.points[kept.count - 1] : in.machinePosition, sizeof centre);
    tip_shift(*in.block, in.machinePosition);
    write_records(slot);
    // Must follow write_records: it pairs the centre with the final machinePosition, which
    // start_from_nose_centre compares on the next call.
    keep_nose_centre(centre);
    return 0;
}

}  // namespace nolvex::turning
