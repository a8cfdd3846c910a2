#pragma once
// The channel's side of the interpreter: the query that fills the output
// buffer with the next decoded blocks, the whole-program check with its stop,
// and the reset that prepares a run. Channel 0 is the only channel; another
// index is refused.

#include <cstdint>

#include "Lib/Nolvex/turning/interp_records.h"

namespace nolvex::turning {

constexpr int kBlocksPerQuery = 7;

OutputBuffer* DoQuery_NCChannel_GCodeBuffer(int32_t unused, int32_t channel);
void DoExecute_NCChannel_CheckStart(int32_t unused, int32_t channel);
void DoExecute_NCChannel_CheckStop(int32_t unused, int32_t channel);
void DoExecute_NCChannel_Reset(int32_t unused, int32_t channel);
void DoExecute_NCChannel_SMTReset(int32_t unused, int32_t channel);

}  // namespace nolvex::turning
