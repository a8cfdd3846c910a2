// The decoded block from the modal state: what every decoder, turning or
// milling, starts a record with.
#include <cstring>

#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/turning/block_decoder.h"
#include "Lib/Nolvex/turning/block_executor.h"
#include "Lib/Nolvex/turning/interp_state.h"
#include "Lib/Nolvex/turning/message_tables.h"

namespace nolvex::turning {

namespace {

// The radius counts only while compensation is 41 or 42 and the offset number lies in 1 to
// kToolRecords; otherwise it is 0. Offset numbers start at 1 and the table at 0, so offset 3 reads
// tools[2].
double nose_radius(const Interpreter& in) {
    const ModalState& m = *in.modal;
    const int code = m.group[kCompensation];
    const int n = m.offsetNumber;
    if ((code != 41 && code != 42) || n <= 0 || n > kToolRecords) return 0;
    const NCToolRecord& tool = in.image->tools[n - 1];
    return tool.radiusGeometry + tool.radiusWear;
}

}  // namespace

// The other fillers call this first and then overwrite fields, because it zeroes moveKind, feed,
// dwell and the G12 words. It leaves arcRadius, syncPoint and programEnd as they were.
void FillBlockRecord() {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    DecodedBlock& d = *in.block;
    store_text(d.programPath, in.reader.currentPath);
    d.sequenceNumber = m.sequenceNumber;
    d.lineNumber = m.lineNumber;
    d.plane = m.group[kPlane];
    // A 53 overrides the work offset for this record only, since the slot is cleared once read.
    // The group copy further down therefore shows it already cleared, and workOffsetCode alone
    // carries the 53.
    d.workOffsetCode = m.group[kMachineCoords] == 53 ? 53 : m.group[kWorkOffset];
    m.group[kMachineCoords] = 0;
    d.returnLevel = m.group[kReturnLevel];
    d.pathMode = m.group[kPathMode];
    d.feedMode = m.group[kFeedMode];
    d.toolNumber = m.toolNumber;
    std::memcpy(d.mCode, m.mCode, sizeof d.mCode);
    d.offsetNumber = m.offsetNumber;
    std::memcpy(d.axisOffsetNumber, m.axisOffsetNumber, sizeof d.axisOffsetNumber);
    std::memcpy(d.group, m.group, sizeof d.group);
    d.noseRadius = nose_radius(in);
    for (int a = 0; a < kAxes; ++a) {
        d.lengthOffset[a] = 0;
        d.axisAbsolute[a] = m.axisAbsolute[a];
        d.axisValue[a] = m.axisWord[a];
    }
    const int motion = m.group[kMotion];
    // Centres are passed on for arcs only, so a straight move cannot carry leftover ones.
    for (int k = 0; k < 3; ++k) d.arcCentre[k] = motion == 2 || motion == 3 ? m.arcCentre[k] : 0;
    d.spindleSpeed = m.spindleSpeed;
    d.hValue = m.hValue;
    d.hAxis = m.hAxis;
    d.moveKind = 0;
    d.feed = d.dwell = 0;
    d.g12Count = d.g12Radius = d.g12L = d.g12Q = 0;
}

// The axis words are wiped in the record alone; the modal state keeps them.
void FillBlockRecordNoMotion() {
    FillBlockRecord();
    DecodedBlock& d = *interp().block;
    for (int a = 0; a < kAxes; ++a) {
        d.axisAbsolute[a] = 0;
        d.axisValue[a] = 0;
    }
}

// With onlyNamed, an axis not written gets value 0 with the absolute flag off, an incremental move
// of zero, so it stays in place. The others get their reference position as an absolute target.
void AllAxesToReference(DecodedBlock& d, bool onlyNamed) {
    Interpreter& in = interp();
    for (int a = 0; a < kAxes; ++a) {
        d.lengthOffset[a] = 0;
        if (onlyNamed && !in.flags.axisWord[a]) {
            d.axisAbsolute[a] = 0;
            d.axisValue[a] = 0;
            continue;
        }
        d.axisAbsolute[a] = 1;
        d.axisValue[a] = in.image->axes[a].referencePosition;
    }
}

// Tools, spindle speeds and dwells wait for the controller; M codes other
// than sub-program calls and returns do too, and M2, M20, M30 end the program.
void SettleEndAndSync() {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    DecodedBlock& d = *in.block;
    // The one-shot code is read from the record's copy, since a filler may have cleared the modal
    // slot after copying it.
    if (m.toolNumber != 0 || m.spindleSpeed != 0 || d.group[kOneShot] == 4) {
        d.syncPoint = 1;
    } else {
        // Empty slots hold -1 and match neither test. M8 sets the sync point, M30 only the program
        // end, M98 nothing.
        for (const int code : m.mCode) {
            if (code == 2 || code == 20 || code == 30)
                d.programEnd = 1;
            else if (code >= 0 && code <= 255 && code != 98 && code != 99)
                d.syncPoint = 1;
        }
    }
    // M codes last one block. They are emptied with -1 because 0 is a real code, M0; the record
    // has its own copy by now.
    m.mCode[0] = m.mCode[1] = m.mCode[2] = -1;
}

void FillReferenceMove(int oneShot) {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    DecodedBlock& d = *in.block;
    FillBlockRecord();
    d.moveKind = oneShot;
    d.feed = m.feed;
    if (oneShot == 27) {
        d.workOffsetCode = 53;
        d.noseRadius = 0;
        // Cleared after FillBlockRecord has copied the groups, so the record still shows 27 while
        // the modal state is free of it.
        m.group[kOneShot] = 0;
        AllAxesToReference(d, false);
    } else if (oneShot == 29) {
        for (int a = 0; a < kAxes; ++a) {
            d.lengthOffset[a] = 0;
            // A named axis goes to the stored mid point as an absolute target; the rest make a
            // zero incremental move.
            d.axisAbsolute[a] = in.flags.axisWord[a];
            d.axisValue[a] = in.flags.axisWord[a] ? in.out.referenceMidPoint[a] : 0;
        }
    }
}

// arcRadius is written for motion 2 and 3 only, so it has meaning only with those move kinds.
void FillMotionRecord() {
    const Interpreter& in = interp();
    const ModalState& m = *in.modal;
    DecodedBlock& d = *in.block;
    FillBlockRecord();
    const int motion = m.group[kMotion];
    d.moveKind = motion;
    if (motion == 2 || motion == 3) d.arcRadius = m.rValue;
    d.feed = m.feed;
}

void SetCircleCutWords(DecodedBlock& d, const ModalState& m) {
    d.moveKind = 12;
    // The text decides whether a word was written, because StartBlockWords does not clear these
    // modal values and an earlier block's could still be there.
    d.g12Count = std::strchr(d.blockText, 'P') ? m.countWord : 0;
    d.g12Radius = to_int(m.rValue);
    d.g12L = std::strchr(d.blockText, 'L') ? m.lWord : 0;
    d.g12Q = std::strchr(d.blockText, 'Q') ? to_int(m.peckDepth) : 0;
}

void FillSecondLeg(int oneShot) {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    DecodedBlock& d = *in.block;
    FillBlockRecord();
    d.moveKind = 0;
    d.feed = m.feed;
    if (oneShot == 28) {
        d.workOffsetCode = 53;
        d.noseRadius = 0;
        in.out.referenceAxesOnly = true;
        AllAxesToReference(d, true);
    }
    m.group[kOneShot] = 0;
    // Back to the first step with no one-shot code pending, so the two-leg move ends with this
    // record.
    m.step = 1;
}

InterpErrorRecord& RecordBlockError(int code, const char* path) {
    Interpreter& in = interp();
    InterpErrorRecord& error = *in.error;
    error.code = code;
    store_text(error.blockText, in.reader.blockText);
    store_text(error.message, FormatInterpreterMessage(code, path).c_str());
    return error;
}

void NoteDecodedProgram(const char* path) {
    Interpreter& in = interp();
    // Both copies are needed: FillBlockRecord overwrites the record's path with the reader's.
    store_text(in.block->programPath, path);
    store_text(in.reader.currentPath, path);
}

// Call it after the record is filled, as the sync rules read the record's groups and then empty
// the modal M codes.
InterpErrorRecord& FinishDecodedBlock() {
    InterpErrorRecord& error = *interp().error;
    error = InterpErrorRecord{};
    SettleEndAndSync();
    return error;
}

int ExecuteNewBlock(char* path) {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    // Latched before the block runs, so it holds the return level from before any change this
    // block makes.
    m.latchedReturnMode = m.group[kReturnLevel];
    m.pendingSteps = 0;
    if (const int code = ExecuteBlock(path)) return code;
    in.block->programEnd = 0;
    return 0;
}

}  // namespace nolvex::turning
