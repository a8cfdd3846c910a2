// A part program (and the sub-programs it calls) through the broker's
// whole-program checker and then its interpreter, the way a channel streams
// it. Built twice: with the turning build's routines and with the milling
// build's. As before a run, only a program the check passes is run: the
// interpreter relies on the check for what it does not test itself (an END
// without its WHILE, for one). The input is the main program, then
// NUL-separated sub-programs O0001.sub, O0002.sub and O0003.sub. Every
// program must end in a code, never in a crash, a hang or a record count
// outside the output buffer.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/turning/channel_buffer.h"
#include "Lib/Nolvex/turning/interp_state.h"
#include "Lib/Nolvex/turning/syntax_check.h"
#include "fuzz/scratch_file.h"

namespace {

using namespace nolvex;
using namespace nolvex::turning;

struct Channel {
    Channel() {
        image->gCodeSystem = 1;
        image->channels[0].modalCodes[10] = 54;
        image->channels[0].maximumFeed = 100000;
        image->arcTolerance = 0.01;
        // A macro loop that never ends is stopped by the interpreter's own limit.
        image->macroTimeLimit = 200;
        store_text(image->firmwareVersion, "30000000");
        store_text(image->subProgramFolder, fuzz::scratch_folder().string() + "/");
        NCDecoding_Initialization(
            image.get(), &buffer,
            [this](int n, double& value) {
                if (n < 0 || n >= 1000) return 1;
                value = variables[n];
                return 0;
            },
            [this](int n, double value) { variables[n] = value; });
    }

    int check(const std::string& path) {
        char buffer256[kTextSize] = {};
        store_text(buffer256, path);
        SyntaxCheckResult result{};
        CheckProgramSyntax(buffer256, &result);
        return result.code;
    }

    void run(const std::string& path) {
        store_text(image->channels[0].programPath, path);
        DoExecute_NCChannel_Reset(0, 0);
        for (int query = 0; query < 200; ++query) {
            DoQuery_NCChannel_GCodeBuffer(0, 0);
            if (buffer->recordCount < 0 || buffer->recordCount > kOutputRecords) std::abort();
            if (buffer->streamEnd || image->channels[0].errorCode != 0) break;
            buffer->stopLookAhead = 0;
        }
    }

    std::unique_ptr<NCSharedMemory> image = std::make_unique<NCSharedMemory>();
    std::map<int, double> variables;
    OutputBuffer* buffer = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Channel channel;
    std::string_view rest = fuzz::as_text(data, size);
    const std::string main = fuzz::write_scratch("main.nc", fuzz::take_part(rest));
    for (int k = 1; k <= 3; ++k) fuzz::write_scratch("O000" + std::to_string(k) + ".sub", fuzz::take_part(rest));
    channel.variables.clear();
    if (channel.check(main) == 0) channel.run(main);
    return 0;
}
