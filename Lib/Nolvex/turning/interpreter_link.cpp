// The turning interpreter on the broker: its image, and the broker's macro
// variable map (the check buffer while a syntax check runs).
#include "Lib/Nolvex/image/dialect.h"
#include "Lib/Nolvex/model/broker.h"
#include "Lib/Nolvex/model/broker_files.h"
#include "Lib/Nolvex/turning/channel_buffer.h"
#include "Lib/Nolvex/turning/interp_state.h"

namespace nolvex {

void start_interpreter(Broker& b) {
    if (!b.image) return;
    turning::NCDecoding_Initialization(
        b.image, &b.output, [&b](int n, double& value) { return ReadMacroVariable(b, n, value); },
        [&b](int n, double value) { WriteMacroVariable(b, n, value); });
}

void stop_interpreter() {
    turning::NCDecoding_Finalization();
    broker().output = nullptr;
}

turning::OutputBuffer* query_channel_buffer() { return turning::DoQuery_NCChannel_GCodeBuffer(0, 0); }
void check_channel_program() { turning::DoExecute_NCChannel_CheckStart(0, 0); }
void stop_channel_check() { turning::DoExecute_NCChannel_CheckStop(0, 0); }
void reset_channel_interpreter() { turning::DoExecute_NCChannel_Reset(0, 0); }

}  // namespace nolvex
