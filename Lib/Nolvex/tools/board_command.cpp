/*
 * Exchanges data with an input/output board through three functions looked up in Nolvex_M.dll. The
 * arguments are checked before the library is loaded, the port is opened once, and each pass then
 * sends the same output word and hands the reply to print_exchange. The exit status is 2 for bad
 * arguments, 1 when the library or port cannot be opened, and 0 once the passes are done, whatever
 * they brought.
 */
#include "Lib/Nolvex/tools/board_command.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "platform/profile/text_convert.h"
#include "platform/dynlib/dynamic_library.h"

namespace nolvexctl {

namespace {

using CommOpenProc = bool (*)(const char*, int32_t, int32_t, int32_t, int32_t);
using CommProc = bool (*)(uint64_t, uint32_t*, int32_t*);
using CommCloseProc = bool (*)();

// The high word goes first so that the pair reads as one 64-bit number: inputs {1, 2} print as
// 0000000200000001.
void print_exchange(int pass, bool data, const uint32_t inputs[2], int32_t status) {
    if (data)
        std::printf("%d: inputs %08x%08x\n", pass, inputs[1], inputs[0]);
    else if (status != 0)
        std::printf("%d: status %d\n", pass, status);
    else
        std::printf("%d: no reply\n", pass);
}

}  // namespace

int run_board(int argc, char** argv) {
    uint64_t outputs = 0;
    int count = 10;
    if (argc < 2 || argc > 4 ||
        (argc > 2 && !platform::read_whole_number(argv[2], 0, 0xFFFF'FFFF'FFFFLL, outputs, 16)) ||
        (argc > 3 && !platform::read_whole_number(argv[3], 1, 1000000, count))) {
        std::fprintf(stderr, "usage: nolvexctl board PORT [OUTPUTS-HEX [COUNT]]\n");
        return 2;
    }
    const auto library = platform::DynamicLibrary::load("Nolvex_M.dll");
    if (!library) {
        std::fprintf(stderr, "nolvexctl: %s\n", library.error().c_str());
        return 1;
    }
    const auto open = library.symbol<CommOpenProc>("CommOpen");
    const auto comm = library.symbol<CommProc>("Comm");
    const auto close = library.symbol<CommCloseProc>("CommClose");
    if (!open(argv[1], 57600, 0, 8, 0)) {
        std::fprintf(stderr, "nolvexctl: cannot open %s\n", argv[1]);
        return 1;
    }
    for (int pass = 1; pass <= count; ++pass) {
        // Cleared for each pass, so a pass without a reply cannot show the status of the one
        // before.
        uint32_t inputs[2] = {0, 0};
        int32_t status = 0;
        const bool data = comm(outputs, inputs, &status);
        print_exchange(pass, data, inputs, status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    close();
    return 0;
}

}  // namespace nolvexctl
