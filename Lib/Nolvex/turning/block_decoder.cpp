/*
 * Delivers one decoded block per call, from a new program line or from the next step of a sequence
 * already running. DecodeNextBlock chooses by the modal state's pendingSteps: at zero it executes
 * a line, settles the sync point and decodes it with or without motion; otherwise it continues the
 * sequence. The counters step and pendingSteps carry the sequence from one call to the next, so a
 * decoding branch must leave them right for the following call.
 */
#include "Lib/Nolvex/turning/block_decoder.h"

#include <cstdio>
#include <cstring>

#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/turning/block_executor.h"
#include "Lib/Nolvex/turning/cycle_hooks.h"
#include "Lib/Nolvex/turning/interp_state.h"
#include "Lib/Nolvex/turning/message_tables.h"

namespace nolvex::turning {

namespace {

// A pending rigid-tapping request that the block gives up makes it a sync
// point; so do exact-stop mode, a skip move, and (on older firmware) a change
// between constant surface speed and fixed speed.
bool sync_for_new_block(Interpreter& in) {
    const ModalState& m = *in.modal;
    const int cycle = m.group[kCycle];
    if (in.cycle.rigidTapRequest) {
        // A modal 80 from an earlier block keeps the request; a G80 written in this block drops
        // it, and so does a cycle such as 83.
        const bool keeps = cycle == 74 || cycle == 84 || (cycle == 80 && !std::strstr(in.block->blockText, "G80"));
        if (!keeps) {
            in.cycle.rigidTapRequest = false;
            return true;
        }
    }
    if (m.group[kPathMode] == 61 || m.group[kOneShot] == 31) return true;
    // The decoded block still holds the previous block's groups here, so this comparison must come
    // before the record is filled.
    const bool speedModeChanged = m.group[kSurfaceSpeed] != in.block->group[kSurfaceSpeed];
    return speedModeChanged && std::strcmp(in.image->firmwareVersion, "30000000") < 0;
}

void decode_motion_block() {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    DecodedBlock& d = *in.block;
    ApplyInchScaling();
    const int oneShot = m.group[kOneShot], cycle = m.group[kCycle], single = m.group[kSingleCycle];
    // The first match wins: a skip move comes before a cycle in force, and a cycle before G27 to
    // G29.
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
        FillReferenceMove(27);
        --m.pendingSteps;
        m.step = 1;
    } else if (oneShot == 28 || oneShot == 29) {
        FillReferenceMove(oneShot);
        // Step 1 becomes 2 with one step pending, so the next call goes to continue_sequence and
        // takes the second leg.
        ++m.step;
        m.pendingSteps = 1;
    } else {
        FillMotionRecord();
        // A thread's feed is its lead.
        if (d.moveKind == 32 || d.moveKind == 34) d.feed = in.threadLead;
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
        SetCircleCutWords(d, m);
    } else {
        FillBlockRecord();
        d.moveKind = -1;
    }
    if (oneShot == 92 || oneShot == 4 || oneShot == 12) m.group[kOneShot] = 0;
    // The output stage adds these to the machine position even on a dwell, so zeros keep the axes
    // where they are.
    for (double& offset : d.lengthOffset) offset = 0;
    d.feed = m.feed;
    m.pendingSteps = 0;
    m.step = 1;
}

void continue_sequence() {
    ModalState& m = modal();
    const int oneShot = m.group[kOneShot];
    if (m.step == 2 && (oneShot == 28 || oneShot == 29)) {
        FillSecondLeg(oneShot);
        --m.pendingSteps;
    } else {
        NextCycleStep();
    }
}

}  // namespace

InterpErrorRecord& DecodeNextBlock(char* path) {
    Interpreter& in = interp();
    ModalState& m = *in.modal;
    DecodedBlock& d = *in.block;
    NoteDecodedProgram(path);
    if (m.pendingSteps == 0) {
        if (const int code = ExecuteNewBlock(path)) return RecordBlockError(code, path);
        d.syncPoint = sync_for_new_block(in) ? 1 : 0;
        if (!in.noMotion)
            decode_motion_block();
        else
            decode_no_motion_block();
    } else {
        continue_sequence();
    }
    return FinishDecodedBlock();
}

}  // namespace nolvex::turning
