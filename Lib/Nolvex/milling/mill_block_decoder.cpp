// The milling decoder: one call, one decoded block, the next program block
// or the next step of a canned cycle or a two-leg return, with mirror,
// scaling and rotation applied to it.
#include <cstring>

#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/milling/mill_cycles.h"
#include "Lib/Nolvex/milling/mill_state.h"
#include "Lib/Nolvex/milling/mill_transforms.h"
#include "Lib/Nolvex/turning/block_decoder.h"
#include "Lib/Nolvex/turning/block_executor.h"
#include "Lib/Nolvex/turning/interp_state.h"
#include "Lib/Nolvex/turning/message_tables.h"

namespace nolvex::turning {

namespace {

using namespace milling;

// Rigid tapping given up (another cycle or G80) makes the block a sync
// point; so do exact stop and a skip move. The M29 block itself, with no
// cycle yet, keeps it.
bool sync_for_new_block(Interpreter& in) {
    const ModalState& m = *in.modal;
    const int cycle = m.group[kCycle];
    if (in.cycle.rigidTapRequest) {
        const bool tapping = cycle == 74 || cycle == 84 || cycle == 80;
        const bool keeps = tapping && !std::strstr(in.block->blockText, "G80");
        if (!keeps) {
            in.cycle.rigidTapRequest = false;
            return true;
        }
    }
    return m.group[kPathMode] == 61 || m.group[kOneShot] == 31;
}

void copy_g814_words(DecodedBlock& d) {
    if (d.group[kCycle] == kG814) std::memcpy(d.cycleWords, mill().g814, sizeof d.cycleWords);
}

void one_rigid_tap_step(int code) {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    FillBlockRecordNoMotion();
    DecodedBlock& d = *in.block;
    d.moveKind = code == kG741 ? 74 : 84;
    d.feed = m.feed;
    d.spindleSpeed = in.cycle.rigidTapSpeed;
    const int axis = DrillingAxis(m.group[kPlane]);
    d.axisValue[axis] = m.bottomValue;
    d.axisAbsolute[axis] = m.bottomAbsolute;
    m.group[kOneShot] = 0;
}

void decode_motion_block() {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    DecodedBlock& d = *in.block;
    ApplyInchScaling();
    const int oneShot = m.group[kOneShot], cycle = m.group[kCycle];
    if (oneShot == 31) {
        FillBlockRecord();
        d.moveKind = 31;
        m.group[kOneShot] = 0;
        d.feed = m.feed;
    } else if (oneShot == kG741 || oneShot == kG841) {
        // Without rigid tapping the block moves nothing.
        if (in.cycle.rigidTapRequest) {
            one_rigid_tap_step(oneShot);
        } else {
            FillBlockRecordNoMotion();
            d.moveKind = -1;
            m.group[kOneShot] = 0;
        }
    } else if (IsDrillingCycle(cycle)) {
        StartHoleCycle();
    } else if (oneShot == 27) {
        FillReferenceMove(27);
    } else if (oneShot == 28 || oneShot == 29) {
        FillReferenceMove(oneShot);
        m.step = 2;
        m.pendingSteps = 1;
    } else {
        FillMotionRecord();
    }
}

void decode_no_motion_block() {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    DecodedBlock& d = *in.block;
    const int oneShot = m.group[kOneShot];
    if (oneShot == 92) ApplyInchScaling();
    FillBlockRecord();
    switch (oneShot) {
    case 92:
        d.noseRadius = 0;
        d.moveKind = 92;
        break;
    case 4:
        d.moveKind = 4;
        d.dwell = m.dwellG4;
        break;
    case 8: d.moveKind = 8; break;
    case 12: SetCircleCutWords(d, m); break;
    default: d.moveKind = -1; break;
    }
    if (oneShot == 92 || oneShot == 4 || oneShot == 8 || oneShot == 12 || oneShot == kG741 || oneShot == kG841)
        m.group[kOneShot] = 0;
    for (double& offset : d.lengthOffset) offset = 0;
    d.feed = m.feed;
}

int decode_new_block(char* path) {
    if (const int code = ExecuteNewBlock(path)) return code;
    Interpreter& in = interp();
    in.block->syncPoint = sync_for_new_block(in) ? 1 : 0;
    if (!in.noMotion)
        decode_motion_block();
    else
        decode_no_motion_block();
    return 0;
}

}  // namespace

InterpErrorRecord& DecodeNextBlock(char* path) {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    DecodedBlock& d = *in.block;
    // A block decoded ahead is decoded again later: the milling state it
    // changes is put back.
    const bool ahead = in.corner.lookAheadDecoding;
    const MillState saved = ahead ? mill() : MillState{};
    NoteDecodedProgram(path);
    if (mill().cycle.active) {
        NextHoleStep();
    } else if (m.pendingSteps > 0) {
        FillSecondLeg(m.group[kOneShot]);
        m.pendingSteps = 0;
    } else if (const int code = decode_new_block(path)) {
        InterpErrorRecord& failed = RecordBlockError(code, path);
        if (ahead) mill() = saved;
        return failed;
    }
    copy_g814_words(d);
    ApplyBlockTransforms(d);
    // The settling of the block's end reads no milling state.
    if (ahead) mill() = saved;
    return FinishDecodedBlock();
}

}  // namespace nolvex::turning
