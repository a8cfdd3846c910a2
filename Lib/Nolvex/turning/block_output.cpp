/*
 * Turns the decoded block into one output record and moves the interpreter's running positions on
 * to the block's end. FillBlockBuffer copies the plain fields, settles the compensation mode, then
 * lets the motion kind choose a handler that works out the end point; a move with compensation
 * active is handed to CompensateBlock. programPosition, machinePosition and activeWorkOffset carry
 * over from block to block, so blocks must come in program order. An error ends the work early
 * through fail, and positions already moved stay moved.
 */
#include "Lib/Nolvex/turning/block_output.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/turning/arc_geometry.h"
#include "Lib/Nolvex/turning/compensation_hooks.h"
#include "Lib/Nolvex/turning/interp_state.h"
#include "Lib/Nolvex/turning/message_tables.h"

namespace nolvex::turning {

namespace {

bool is_line_kind(int kind) {
    return kind == 0 || kind == 1 || kind == 27 || kind == 28 || kind == 29 || kind == 31 || kind == 74 || kind == 84;
}

OutputResult& fail(int slot, int code) {
    Interpreter& in = interp();
    OutputResult& r = *in.result;
    r.code = code;
    store_text(r.blockText, in.block->blockText);
    store_text(r.message, InterpreterMessage(code));
    r.nextIndex = slot;
    return r;
}

void copy_absolute(InterpreterRecord& rec, const DecodedBlock& d) {
    std::memcpy(rec.axisAbsolute, d.axisAbsolute, sizeof rec.axisAbsolute);
}

// No motion and dwell: the position is re-expressed in the block's
// coordinate system without moving.
void stay_in_place(InterpreterRecord& rec) {
    Interpreter& in = interp();
    const DecodedBlock& d = *in.block;
    for (int a = 0; a < kAxes; ++a) {
        // Program position 10 under an offset of 5 is the point 15; under a new offset of 20 it
        // reads -5. The loop needs the old code for each axis, so activeWorkOffset changes only
        // after it.
        const double m = in.programPosition[a] + work_offset_value(in.activeWorkOffset, a);
        in.out.targetPosition[a] = m;
        in.programPosition[a] = m - work_offset_value(d.workOffsetCode, a);
        in.machinePosition[a] += d.lengthOffset[a];
        rec.endPosition[a] = in.machinePosition[a];
    }
    copy_absolute(rec, d);
    in.activeWorkOffset = d.workOffsetCode;
    if (d.moveKind == 4) rec.dwell = d.dwell;
}

void set_coordinates(InterpreterRecord& rec) {
    Interpreter& in = interp();
    const DecodedBlock& d = *in.block;
    for (int a = 0; a < kAxes; ++a) {
        if (!in.flags.axisWord[a]) continue;
        // At 50 with X20 written, each offset row gains 30 and the program position becomes 20, so
        // the sum of row and position stays the same.
        const double shift = in.programPosition[a] - d.axisValue[a];
        for (auto& row : in.workOffsetSums) row[a] += shift;
        rec.workOffsetRow[a] = work_offset_value(d.workOffsetCode, a);
        in.programPosition[a] = d.axisValue[a];
    }
    // Program coordinates here, where a dwell or a plain move reports the machine position; that
    // one is left alone.
    for (int a = 0; a < kAxes; ++a) rec.endPosition[a] = in.programPosition[a];
    copy_absolute(rec, d);
    in.activeWorkOffset = d.workOffsetCode;
}

void target_and_increment() {
    Interpreter& in = interp();
    const DecodedBlock& d = *in.block;
    for (int a = 0; a < kAxes; ++a) {
        // The start uses the offset of the previous block, the target that of this one. From 10
        // under offset 5, an absolute 20 under offset 7 gives target 27 and increment 12. The
        // program position advances here, so this must run once per block and before
        // activeWorkOffset changes.
        const double start = in.programPosition[a] + work_offset_value(in.activeWorkOffset, a);
        if (d.axisAbsolute[a]) {
            in.out.targetPosition[a] = d.axisValue[a] + work_offset_value(d.workOffsetCode, a);
            in.out.moveIncrement[a] = in.out.targetPosition[a] - start;
            in.programPosition[a] = d.axisValue[a];
        } else {
            in.out.targetPosition[a] = start + d.axisValue[a];
            in.programPosition[a] = in.out.targetPosition[a] - work_offset_value(d.workOffsetCode, a);
            in.out.moveIncrement[a] = d.axisValue[a];
        }
        // Kept for a later G29, axis by axis, so an axis not written keeps its earlier point.
        if (d.moveKind == 28 && in.flags.axisWord[a]) in.out.referenceMidPoint[a] = in.out.targetPosition[a];
    }
}

void thread_move(InterpreterRecord& rec) {
    Interpreter& in = interp();
    const DecodedBlock& d = *in.block;
    target_and_increment();
    for (int a = 0; a < kAxes; ++a) {
        in.machinePosition[a] = in.out.targetPosition[a] + d.lengthOffset[a];
        rec.endPosition[a] = in.machinePosition[a];
    }
    // A thread does not dwell, so the field carries its start angle.
    rec.dwell = in.threadStartAngle;
    copy_absolute(rec, d);
    // The lead counts along the longer of X and Z, the feed along the path. With 30 in X and 40 in
    // Z the path is 50 and the ratio 1.25, so a lead of 2 gives a feed of 2.5. Without motion in
    // either, the ratio stays 1.
    const double a = std::fabs(in.out.moveIncrement[0]);
    const double b = std::fabs(in.out.moveIncrement[2]);
    double ratio = 1;
    if (a >= b && a > 0.00001)
        ratio = std::hypot(a, b) / a;
    else if (b > a && b > 0.00001)
        ratio = std::hypot(a, b) / b;
    rec.feed *= ratio;
    if (d.moveKind == 34) {
        if (d.group[kUnits] == 20) in.leadIncrement *= 25.4;
        // G34 has no arc, so the first centre slot carries its lead change, scaled like the feed.
        rec.arcCentre[0] = in.leadIncrement * ratio;
    }
}

// 0, or the code of a bad arc.
int arc_centre_check() {
    Interpreter& in = interp();
    const DecodedBlock& d = *in.block;
    const double tolerance = in.image->arcTolerance;
    // Without an R in the block text the decoded centre is taken and its start and end radii are
    // compared. Both ways read moveIncrement, so target_and_increment must have run.
    if (!std::strchr(d.blockText, 'R')) {
        std::memcpy(in.out.arcCentreOffset, d.arcCentre, sizeof in.out.arcCentreOffset);
        return CheckArcRadiusMismatch(d.plane, in.out.arcCentreOffset, in.out.moveIncrement, tolerance) ? kErrArcRadius
                                                                                                        : 0;
    }
    switch (ArcCentreFromRadius(d.plane, in.out.arcCentreOffset, d.moveKind, d.arcRadius, in.out.moveIncrement,
                                tolerance)) {
    case kRadiusTooSmall: return kErrArcRadius;
    case kChordTooShort: return kErrFullCircle;
    default: return 0;
    }
}

void uncompensated_end_point() {
    Interpreter& in = interp();
    const DecodedBlock& d = *in.block;
    double* machine = in.machinePosition;
    const double* target = in.out.targetPosition;
    if (in.out.referenceAxesOnly) {
        for (int a = 0; a < kAxes; ++a)
            if (in.flags.axisWord[a]) machine[a] = target[a];
        in.out.referenceAxesOnly = false;
        return;
    }
    const int p = FirstPlaneAxis(d.plane), q = SecondPlaneAxis(d.plane), n = NormalAxis(d.plane);
    if (d.workOffsetCode == 53) {
        // In G53 the plane axes go together: one written axis that is not yet at its target moves
        // both. The normal axis and the fourth one follow without that test.
        const bool planeNamed =
            (in.flags.axisWord[p] && target[p] != machine[p]) || (in.flags.axisWord[q] && target[q] != machine[q]);
        if (planeNamed) {
            machine[p] = target[p];
            machine[q] = target[q];
        }
        machine[n] = target[n];
        machine[3] = target[3];
        return;
    }
    // In G18 a line in Y alone sets only Y here and leaves X and Z where they were.
    for (int a = 0; a < 3; ++a)
        if (!in.out.zeroPlaneMove || a == n) machine[a] = target[a];
    for (int a = 3; a < kAxes; ++a) machine[a] = target[a];
}

// Moves 0-3 and the reference kinds: steps from target to record.
int move(InterpreterRecord& rec, int slot) {
    Interpreter& in = interp();
    const DecodedBlock& d = *in.block;
    target_and_increment();
    // Switched off before the end point is chosen, so G53, G28 and G29 take the uncompensated
    // path. A later block that still carries 41 or 42 starts compensation anew in
    // settle_compensation_mode.
    if (d.workOffsetCode == 53) in.out.compensationActive = false;
    if (d.moveKind == 28 || d.moveKind == 29) {
        in.out.compensationActive = false;
        rec.moveKind = 0;
    }
    const bool arc = d.moveKind == 2 || d.moveKind == 3;
    if (arc)
        if (const int error = arc_centre_check()) return error;
    in.activeWorkOffset = d.workOffsetCode;
    if (in.out.compensationStartPending && arc) return kErrCompensationArc;
    // Only a line that stays put in the plane keeps the plane axes; an arc
    // always ends at its own end point, whatever the line before it did.
    if (is_line_kind(d.moveKind)) {
        const int p = FirstPlaneAxis(d.plane), q = SecondPlaneAxis(d.plane);
        in.out.zeroPlaneMove = std::hypot(in.out.moveIncrement[p], in.out.moveIncrement[q]) < 0.00001;
    } else if (arc) {
        in.out.zeroPlaneMove = false;
    }
    const int single = d.group[kSingleCycle];
    // G77 and G79 go on below uncompensated even while compensation is active.
    if (in.out.compensationActive && single != 77 && single != 79) return CompensateBlock(slot);
    uncompensated_end_point();
    for (int a = 0; a < kAxes; ++a) {
        if (!arc) in.machinePosition[a] += d.lengthOffset[a];
        rec.endPosition[a] = in.machinePosition[a];
    }
    copy_absolute(rec, d);
    if (arc) std::memcpy(rec.arcCentre, in.out.arcCentreOffset, sizeof rec.arcCentre);
    return 0;
}

// The active flag makes 41 or 42 start once, not on each block that carries it. The flags are set
// even when the block is refused for being an arc.
int settle_compensation_mode() {
    Interpreter& in = interp();
    const DecodedBlock& d = *in.block;
    const int code = d.group[kCompensation];
    if (code == 40 && in.out.compensationActive) {
        in.out.compensationActive = in.out.compensationStartPending = in.out.compensationCancelPending = false;
    } else if ((code == 41 || code == 42) && !in.out.compensationActive) {
        in.out.compensationStartPending = in.out.compensationActive = true;
        if (d.moveKind == 2 || d.moveKind == 3) return kErrCompensationArc;
    }
    return 0;
}

}  // namespace

void FillOutputRecord(int slot) {
    Interpreter& in = interp();
    DecodedBlock& d = *in.block;
    InterpreterRecord& rec = in.output->records[slot];
    store_text(rec.programPath, d.programPath);
    store_text(rec.blockText, d.blockText);
    // No motion, -1, becomes 65535 in the unsigned field.
    rec.moveKind = static_cast<uint16_t>(d.moveKind);
    rec.lineNumber = d.lineNumber;
    rec.sequenceNumber = d.sequenceNumber;
    rec.plane = static_cast<uint8_t>(d.plane);
    rec.workOffsetCode = static_cast<uint16_t>(d.workOffsetCode);
    rec.returnLevel = static_cast<uint16_t>(d.returnLevel);
    rec.pathMode = static_cast<uint16_t>(d.pathMode);
    rec.feedMode = static_cast<uint16_t>(d.feedMode);
    for (int g = 0; g < kModalGroups; ++g) rec.group[g] = static_cast<uint16_t>(d.group[g]);
    for (int k = 0; k < 3; ++k) rec.mCode[k] = static_cast<uint16_t>(d.mCode[k]);
    rec.toolNumber = static_cast<uint16_t>(d.toolNumber);
    rec.offsetNumber = static_cast<uint16_t>(d.offsetNumber);
    for (int a = 0; a < 4; ++a) rec.axisOffsetNumber[a] = static_cast<uint16_t>(d.axisOffsetNumber[a]);
    rec.g12Count = d.g12Count;
    rec.g12Radius = d.g12Radius;
    rec.g12L = d.g12L;
    rec.g12Q = d.g12Q;
    std::memcpy(rec.cycleWords, d.cycleWords, sizeof rec.cycleWords);
    rec.hValue = d.hValue;
    rec.hAxis = d.hAxis;
    rec.fileOffset = d.fileOffset;
    for (int a = 0; a < kAxes; ++a) {
        rec.axisWordPresent[a] = in.flags.axisWord[a];
        rec.workOffsetRow[a] = work_offset_value(d.group[kWorkOffset], a);
    }
    // Cleared first, since a plain line does not fill the centre and a reused slot would keep an
    // old one.
    rec.arcCentre[0] = rec.arcCentre[1] = rec.arcCentre[2] = 0;
    const int motion = d.group[kMotion];
    const bool threadCount = (motion == 32 || motion == 34) && d.feed <= 0;
    // An inch feed of 0.1 becomes 2.54. The result goes back into the decoded block, so a second
    // call for the same block would scale it again. A thread feed of 0 or less stays as it is.
    if (d.group[kUnits] == 20 && !threadCount) d.feed *= 25.4;
    rec.feed = d.feed;
    rec.spindleSpeed = d.spindleSpeed;
    rec.dwell = d.dwell;
}

OutputResult& FillBlockBuffer(int slot) {
    Interpreter& in = interp();
    const DecodedBlock& d = *in.block;
    InterpreterRecord& rec = in.output->records[slot];
    in.out.cornerPointCount = 0;
    FillOutputRecord(slot);
    if (const int error = settle_compensation_mode()) return fail(slot, error);
    switch (d.moveKind) {
    case -1:
    case 4:
    case 8:  // the look-ahead mode and G12's words move nothing either
    case 12: stay_in_place(rec); break;
    case 92: set_coordinates(rec); break;
    case 32:
    case 34: thread_move(rec); break;
    case 0:
    case 1:
    case 2:
    case 3:
    case 27:
    case 28:
    case 29:
    case 31:
    case 74:
    case 84:
        if (const int error = move(rec, slot)) return fail(slot, error);
        break;
    default: break;
    }
    // Checked after the handler, so the positions have already moved on when this fails. Rapids,
    // dwells and threads pass with a feed of 0.
    const int kind = d.moveKind;
    if ((kind == 1 || kind == 2 || kind == 3 || kind == 31 || kind == 74 || kind == 84) && d.feed == 0)
        return fail(slot, kErrNoFeed);
    in.out.lastCompensationCode = d.group[kCompensation];
    in.out.lastNoseRadius = d.noseRadius;
    OutputResult& r = *in.result;
    r = OutputResult{};
    // The index grows by the corner points counted during this call; the reset at the top keeps
    // those of earlier blocks out.
    r.nextIndex = slot + in.out.cornerPointCount;
    return r;
}

}  // namespace nolvex::turning
