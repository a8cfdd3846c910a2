#pragma once
// One call, one decoded block: the next program block, or the next step of a
// running multi-step sequence (G28, G29; cycles join here).

#include "Lib/Nolvex/turning/interp_records.h"

namespace nolvex::turning {

// `path` is the channel's program path buffer (sub-program calls rename it).
// The error record's code is 0 when the decoded block is ready.
InterpErrorRecord& DecodeNextBlock(char* path);

// Copies the modal state into the decoded block (motion kind 0, no feed).
void FillBlockRecord();
// The same, with every axis made an increment of 0.
void FillBlockRecordNoMotion();

// Every axis (or only those the block names) to its reference position,
// without length offsets.
void AllAxesToReference(DecodedBlock& d, bool onlyNamed);

// The first leg of G28 and G29 (to the intermediate point, for G29 the one
// G28 stored) and G27's move of every axis to its reference position.
void FillReferenceMove(int oneShot);

// Tools, spindle speeds and dwells wait for the controller; M codes other
// than sub-program calls and returns do too, and M2, M20, M30 end the
// program. The block's M codes are used up.
void SettleEndAndSync();

// The records both dialects' decoders fill alike. Hidden: each library
// exports only its entry points.
#pragma GCC visibility push(hidden)
// A block of the motion in force: its arc radius on G02 and G03, the feed.
void FillMotionRecord();
// G12's circle words, each only where the block writes its letter.
void SetCircleCutWords(DecodedBlock& d, const ModalState& m);
// The second leg of G28 (to the reference positions of the axes written, in
// machine coordinates) or of G29 (to the block's point); the one-shot code
// ends and the sequence is back at its first step.
void FillSecondLeg(int oneShot);
// The error record of a block that failed with `code`.
InterpErrorRecord& RecordBlockError(int code, const char* path);
// The decoded block and the reader name the program the next block comes from.
void NoteDecodedProgram(const char* path);
// A decoded block ready: no error, and its sync point and program end
// settled.
InterpErrorRecord& FinishDecodedBlock();
// The next program block into the modal state, from the return level in
// force and with no steps pending: 0, or the error code.
int ExecuteNewBlock(char* path);
#pragma GCC visibility pop

}  // namespace nolvex::turning
