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

}  // namespace nolvex::turning
