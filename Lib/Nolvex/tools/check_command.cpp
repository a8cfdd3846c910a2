/*
 * Checks a whole program without printing a trace: options go into a new memory image,
 * CheckProgram runs the interpreter's check on it, and run_check prints what that left in channel
 * 0's error fields. The decode command calls CheckProgram too, before its run and after a failed
 * one, so it opens an interpreter of its own and finishes it before returning. Which interpreter
 * that is comes from LibraryOption, set while the options are parsed.
 */
#include "Lib/Nolvex/tools/check_command.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/model/macro_variables.h"
#include "Lib/Nolvex/tools/decode_command.h"
#include "Lib/Nolvex/tools/interpreter_calls.h"
#include "platform/profile/text_convert.h"
#include "Lib/Nolvex/tools/terminal_text.h"
#include "Lib/Nolvex/turning/channel_buffer.h"
#include "Lib/Nolvex/turning/interp_state.h"
#include "platform/time/clock.h"

namespace nolvexctl {

namespace {

using namespace nolvex;
using namespace nolvex::turning;

int check_usage() {
    std::fprintf(stderr,
                 "usage: nolvexctl check [--gsystem 0|1|2 (1)] [--tformat 0|1|2] [--subprograms FOLDER/]\n"
                 "         [--time-limit MS] [--work-offset CODE] [--messages EXT] [--library NAME]\n"
                 "         [--simultaneous-axes N] [--check-lines N] PROGRAM\n");
    return 2;
}

// The shared options are tried first; on Yes the index already stands on the value, so the loop's
// increment moves past it. A second program name, an unknown option or --time-limit as the last
// argument gives false.
bool parse_check_options(int argc, char** argv, NCSharedMemory& image, std::string& program) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        const Taken shared = parse_image_option(i, argc, argv, image);
        if (shared == Taken::Bad) return false;
        if (shared == Taken::Yes) continue;
        if (arg == "--time-limit" && hasValue) {
            if (!platform::read_whole_number(argv[++i], 0, INT32_MAX, image.macroTimeLimit)) return false;
        } else if (!arg.empty() && arg[0] != '-' && program.empty()) {
            program = arg;
        } else {
            return false;
        }
    }
    return !program.empty();
}

}  // namespace

// Runs the check the way the check request does: the macro variables the
// program writes go to the check buffer while the start tick is set.
bool CheckProgram(NCSharedMemory& image) {
    MacroVariables variables;
    InterpreterCalls calls;
    if (!OpenInterpreter(LibraryOption(), image, variables, true, calls, nullptr)) return false;
    const uint32_t tick = platform::tick_count();
    // Zero stands for no check running and the stored value has to stay positive, so a tick of 0
    // or one above 0x7FFFFFFF, such as 0x80000000, becomes 1.
    image.channels[0].checkStartTick = tick > 0 && tick <= 0x7FFFFFFF ? static_cast<int32_t>(tick) : 1;
    calls.checkStart();
    image.channels[0].checkStartTick = 0;
    calls.finish();
    return true;
}

int run_check(int argc, char** argv) {
    auto image = std::make_unique<NCSharedMemory>();
    // Defaults go in before parsing so that --gsystem and --work-offset can replace them.
    image->gCodeSystem = 1;
    image->channels[0].modalCodes[10] = 54;
    std::string program;
    if (!parse_check_options(argc, argv, *image, program)) return check_usage();
    store_text(image->channels[0].programPath, program);
    if (!CheckProgram(*image)) return 1;
    const NCChannelRecord& channel = image->channels[0];
    std::printf("code %d line %d path %s", channel.errorCode, channel.errorLine, channel.errorBlock);
    if (channel.errorMessage[0]) std::printf(" message %s", GbkToUtf8(channel.errorMessage).c_str());
    std::printf("\n");
    return channel.errorCode == 0 ? 0 : 1;
}

}  // namespace nolvexctl
