#pragma once
// The interpreter's state around a block executed or decoded ahead: the
// chamfer and angle resolvers and the compensation look-ahead read the next
// block and then put everything back, so that block is read again later as
// if nothing had happened. Macro variables a block assigns stay assigned.

#include <memory>

#include "Lib/Nolvex/turning/interp_state.h"

namespace nolvex::turning {

struct InterpreterSnapshot {
    ModalState modal;
    DecodedBlock block;
    BlockFlags flags;
    ReaderState reader;
    MacroState macro;
    CornerRequests corner;
    CycleRegisters cycle;
    CycleRun run;
    OutputStage out;
    bool noMotion;
    bool previousCycleContext;
    double threadLead, threadStartAngle, leadIncrement, insertFeed;
};

std::unique_ptr<InterpreterSnapshot> TakeSnapshot();
void RestoreSnapshot(const InterpreterSnapshot& saved);

}  // namespace nolvex::turning
