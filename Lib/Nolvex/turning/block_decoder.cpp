#include "Lib/Nolvex/turning/block_decoder.h"

#include <cstdio>
#include <cstring>

#include "Lib/Nolvex/turning/block_executor.h"
#include "Lib/Nolvex/turning/cycle_hooks.h"
#include "Lib/Nolvex/text_field.h"
#include "Lib/Nolvex/turning/interp_state.h"
#include "Lib/Nolvex/turning/message_tables.h"

namespace nolvex::turning {

namespace {

bool in_range(int v, int lo, int hi) { return v >= lo && v <= hi; }

double nose_radius(const Interpreter& in) {
    const ModalState& m = *in.modal;
    const int code = m.group[kCompensation];
    const int n = m.offsetNumber;
    if ((code != 41 && code != 42) || n <= 0 || n > kToolRecords)
        return 0;
    const NCToolRecord& tool = in.image->tools[n - 1];
    return tool.radiusGeometry + tool.radiusWear;
}

void all_axes_to_reference(DecodedBlock& d, bool onlyNamed) {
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

// A pending rigid-tapping request that the block gives up makes it a sync
// point; so do exact-stop mode, a skip move, and (on older firmware) a change
// between constant surface speed and fixed speed.
bool sync_for_new_block(Interpreter& in) {
    const ModalState& m = *in.modal;
    const int cycle = m.group[kCycle];
    if (in.cycle.rigidTapRequest) {
        const bool keeps = cycle == 74 || cycle == 84 || (cycle == 80 && !std::strstr(in.block->blockText, "G80"));
        if (!keeps) {
            in.cycle.rigidTapRequest = false;
            return true;
        }
    }
    if (m.group[kPathMode] == 61 || m.group[kOneShot] == 31)
        return true;
    const bool speedModeChanged = m.group[kSurfaceSpeed] != in.block->group[kSurfaceSpeed];
    return speedModeChanged && std::strcmp(in.image->firmwareVersion, "30000000") < 0;
}

void decode_motion_block() {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    DecodedBlock& d = *in.block;
    ApplyInchScaling();
    const int oneShot = m.group[kOneShot], cycle = m.group[kCycle], single = m.group[kSingleCycle];
    if (oneShot == 31) {
        FillBlockRecord();
        d.moveKind = 31;
        m.group[kOneShot] = 0;
        m.countWord = 0;
        d.feed = m.feed;
        m.pendingSteps = 0;
        m.step = 1;
    } else if (in_range(cycle, 83, 89)) {
        StartDrillingCycle();
    } else if (in_range(cycle, 70, 76)) {
        StartCompoundCycle();
    } else if (in_range(single, 77, 79)) {
        StartSingleCycle();
    } else if (oneShot == 27) {
        FillBlockRecord();
        d.moveKind = 27;
        d.feed = m.feed;
        d.workOffsetCode = 53;
        d.noseRadius = 0;
        m.group[kOneShot] = 0;
        all_axes_to_reference(d, false);
        --m.pendingSteps;
        m.step = 1;
    } else if (oneShot == 28 || oneShot == 29) {
        FillBlockRecord();
        d.moveKind = oneShot;
        d.feed = m.feed;
        if (oneShot == 29)
            for (int a = 0; a < kAxes; ++a) {
                d.lengthOffset[a] = 0;
                d.axisAbsolute[a] = in.flags.axisWord[a];
                d.axisValue[a] = in.flags.axisWord[a] ? in.out.referenceMidPoint[a] : 0;
            }
        ++m.step;
        m.pendingSteps = 1;
    } else {
        FillBlockRecord();
        const int motion = m.group[kMotion];
        d.moveKind = motion;
        if (motion == 2 || motion == 3)
            d.arcRadius = m.rValue;
        d.feed = motion == 32 || motion == 34 ? in.threadLead : m.feed;
        m.pendingSteps = 0;
        m.step = 1;
    }
}

void decode_no_motion_block() {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    DecodedBlock& d = *in.block;
    const int oneShot = m.group[kOneShot];
    if (oneShot == 92) {
        ApplyInchScaling();
        FillBlockRecord();
        d.noseRadius = 0;
        d.moveKind = 92;
    } else if (oneShot == 4) {
        FillBlockRecord();
        d.moveKind = 4;
        d.dwell = m.dwellG4;
    } else if (oneShot == 12) {
        FillBlockRecord();
        d.moveKind = 12;
        d.g12Count = std::strchr(d.blockText, 'P') ? m.countWord : 0;
        d.g12Radius = to_int(m.rValue);
        d.g12L = std::strchr(d.blockText, 'L') ? m.lWord : 0;
        d.g12Q = std::strchr(d.blockText, 'Q') ? to_int(m.peckDepth) : 0;
    } else {
        FillBlockRecord();
        d.moveKind = -1;
    }
    if (oneShot == 92 || oneShot == 4 || oneShot == 12)
        m.group[kOneShot] = 0;
    for (double& offset : d.lengthOffset)
        offset = 0;
    d.feed = m.feed;
    m.pendingSteps = 0;
    m.step = 1;
}

void continue_sequence() {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    DecodedBlock& d = *in.block;
    const int oneShot = m.group[kOneShot];
    if (m.step == 2 && oneShot == 28) {
        FillBlockRecord();
        d.moveKind = 0;
        d.feed = m.feed;
        d.workOffsetCode = 53;
        d.noseRadius = 0;
        in.out.referenceAxesOnly = true;
        m.group[kOneShot] = 0;
        all_axes_to_reference(d, true);
        m.step = 1;
        --m.pendingSteps;
    } else if (m.step == 2 && oneShot == 29) {
        FillBlockRecord();
        d.moveKind = 0;
        d.feed = m.feed;
        --m.pendingSteps;
        m.group[kOneShot] = 0;
        m.step = 1;
    } else {
        NextCycleStep();
    }
}

// Tools, spindle speeds and dwells wait for the controller; M codes other
// than sub-program calls and returns do too, and M2, M20, M30 end the program.
void settle_end_and_sync() {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    DecodedBlock& d = *in.block;
    if (m.toolNumber != 0 || m.spindleSpeed != 0 || d.group[kOneShot] == 4) {
        d.syncPoint = 1;
    } else {
        for (const int code : m.mCode) {
            if (code == 2 || code == 20 || code == 30)
                d.programEnd = 1;
            else if (code >= 0 && code <= 255 && code != 98 && code != 99)
                d.syncPoint = 1;
        }
    }
    m.mCode[0] = m.mCode[1] = m.mCode[2] = -1;
}

}  // namespace

void FillBlockRecord() {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    DecodedBlock& d = *in.block;
    store_text(d.programPath, in.reader.currentPath);
    d.sequenceNumber = m.sequenceNumber;
    d.lineNumber = m.lineNumber;
    d.plane = m.group[kPlane];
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
    for (int k = 0; k < 3; ++k)
        d.arcCentre[k] = motion == 2 || motion == 3 ? m.arcCentre[k] : 0;
    d.spindleSpeed = m.spindleSpeed;
    d.hValue = m.hValue;
    d.hAxis = m.hAxis;
    d.moveKind = 0;
    d.feed = d.dwell = 0;
    d.g12Count = d.g12Radius = d.g12L = d.g12Q = 0;
}

void FillBlockRecordNoMotion() {
    FillBlockRecord();
    DecodedBlock& d = *interp().block;
    for (int a = 0; a < kAxes; ++a) {
        d.axisAbsolute[a] = 0;
        d.axisValue[a] = 0;
    }
}

InterpErrorRecord& DecodeNextBlock(char* path) {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    DecodedBlock& d = *in.block;
    InterpErrorRecord& error = *in.error;
    store_text(d.programPath, path);
    store_text(in.reader.currentPath, path);
    if (m.pendingSteps == 0) {
        m.latchedReturnMode = m.group[kReturnLevel];
        if (const int code = ExecuteBlock(path)) {
            error.code = code;
            store_text(error.blockText, in.reader.blockText);
            store_text(error.message, FormatInterpreterMessage(code, path).c_str());
            return error;
        }
        d.programEnd = 0;
        d.syncPoint = sync_for_new_block(in) ? 1 : 0;
        if (!in.noMotion)
            decode_motion_block();
        else
            decode_no_motion_block();
    } else {
        continue_sequence();
    }
    error = InterpErrorRecord{};
    settle_end_and_sync();
    return error;
}

}  // namespace nolvex::turning
