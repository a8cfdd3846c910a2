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

}  // namespace nolvex::turning
