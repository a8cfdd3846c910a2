/*
 * Feeds the controller side with decoded blocks, a few per query, and runs the syntax check and
 * the reset for the channel. A query decodes a block, turns it into an output record, then reads
 * its sync and end marks to decide whether to go on. Once streamEnd or stopLookAhead is set, a
 * query adds no records until the flag is cleared, as the reset does. Errors go to the host
 * through the channel record.
 */
#include "Lib/Nolvex/turning/channel_buffer.h"
#include "Lib/Nolvex/image/shared_field.h"

#include <cstdio>
#include <memory>

#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/turning/block_decoder.h"
#include "Lib/Nolvex/turning/block_output.h"
#include "Lib/Nolvex/turning/interp_state.h"
#include "Lib/Nolvex/turning/syntax_check.h"

namespace nolvex::turning {

namespace {

bool ready(const Interpreter& in) { return in.image && in.output && in.modal; }

void report_error(int code, const char* path, int line, const char* message) {
    NCChannelRecord& channel = interp().channel();
    // The code last: the host's thread that sees it finds the rest written.
    store_text(channel.errorBlock, path);
    store_shared(channel.errorLine, line);
    store_text(channel.errorMessage, message);
    // The 1000 keeps run errors apart from check errors, which are stored unshifted: code 25 shows
    // as 1025 here.
    store_shared(channel.errorCode, code + 1000);
}

}  // namespace

OutputBuffer* DoQuery_NCChannel_GCodeBuffer(int32_t, int32_t) {
    Interpreter& in = interp();
    if (!ready(in)) return nullptr;
    OutputBuffer& buffer = *in.output;
    int n = 0;
    while (n < kBlocksPerQuery && !buffer.streamEnd && !buffer.stopLookAhead) {
        const InterpErrorRecord& error = DecodeNextBlock(in.channelProgramPath);
        DecodedBlock& block = *in.block;
        if (error.code != 0) {
            block.programEnd = 1;
            // The line comes from the modal state, since a failed decode may not have filled the
            // record.
            report_error(error.code, block.programPath, in.modal->lineNumber, error.message);
            buffer.streamEnd = 1;
            break;
        }
        const OutputResult& result = FillBlockBuffer(n);
        if (result.code != 0) {
            block.programEnd = 1;
            report_error(result.code, block.programPath, block.lineNumber, result.message);
            buffer.streamEnd = 1;
            // nextIndex is the slot the fill ended on. If it is 3, a failed fill leaves a count of
            // 3 without that slot, and a good one counts 4.
            n = result.nextIndex;
            break;
        }
        // The sync block itself is still delivered; only the blocks after it wait.
        buffer.stopLookAhead = block.syncPoint == 1;
        buffer.streamEnd = block.programEnd == 1;
        n = result.nextIndex + 1;
    }
    buffer.recordCount = n;
    return &buffer;
}

void DoExecute_NCChannel_CheckStart(int32_t, int32_t channel) {
    Interpreter& in = interp();
    if (!in.image || channel != 0) return;
    // A stop ends the check that runs; the next check starts afresh.
    in.checkStopped = false;
    auto result = std::make_unique<SyntaxCheckResult>();
    *result = SyntaxCheckResult{};
    char path[kTextSize];
    store_text(path, in.channel().programPath);
    CheckProgramSyntax(path, result.get());
    NCChannelRecord& record = in.channel();
    record.errorLine = result->line;
    record.errorCode = result->code;
    store_text(record.errorMessage, result->message);
    store_text(record.errorBlock, result->path);
}

// Only raises the flag; a running check has to notice it.
void DoExecute_NCChannel_CheckStop(int32_t, int32_t) { interp().checkStopped = true; }

void DoExecute_NCChannel_Reset(int32_t, int32_t channel) {
    Interpreter& in = interp();
    if (!ready(in) || channel != 0) return;
    in.block->programEnd = 0;
    in.output->streamEnd = 0;
    in.output->stopLookAhead = 0;
    ResetInterpreterState();
    // Queries decode from this copy, so a newly chosen program reaches them through a reset.
    store_text(in.channelProgramPath, in.channel().programPath);
}

void DoExecute_NCChannel_SMTReset(int32_t, int32_t) {}

}  // namespace nolvex::turning
