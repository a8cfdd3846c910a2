// nmtool: talks to a NextMove card (or the simulated card nmcard) through
// the NextMove library.
//
//   nmtool [--pci N | --isa HEX] COMMAND [ARGS] [COMMAND [ARGS] ...]
//
// Commands, run in order:
//   make-firmware FILE VERSION [packed]   write a firmware file for nmcard
//   firmware FILE                         download firmware and start it
//   version                               print the firmware version
//   move AXIS DISTANCE FEED               relative move; waits until done
//   positions                             print the positions of axes 0-3
//   program FILE | run | stop             resident program
//   control TEXT                          a line to the card's control channel
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "control/nextmove/nm_win32.h"
#include "control/nextmove/wire/coff.h"
#include "control/nextmove/wire/control_channel.h"
#include "control/nextmove/wire/frame.h"
#include "control/nextmove/wire/runtime_folder.h"
#include "platform/time/clock.h"
#include "platform/profile/text_convert.h"

using namespace nextmove;

namespace {

// Holds what one run works on: the card object, the device name that send_control needs, and the
// command line as one flat list consumed from the front. Nothing groups arguments with their
// commands beforehand; each command takes as many words as it wants. For "move 0 10 5 positions",
// main takes "move", move() takes three words, and next then stands at 4, on "positions".
struct Tool {
    std::unique_ptr<CController> card;
    std::string device;
    std::vector<std::string> args;
    size_t next = 0;

    bool more() const { return next < args.size(); }
    // Past the end this gives an empty string and leaves next alone, so a command sees a missing
    // argument as an empty one instead of reading outside args.
    std::string take() { return more() ? args[next++] : std::string(); }
};

int usage() {
    std::fprintf(stderr, "usage: nmtool [--pci N | --isa HEX] COMMAND [ARGS] ...\n");
    return 2;
}

// A PCI card's number is decimal, an ISA card's address hex.
bool parse_card_number(const char* text, int base, int& number) {
    // The upper bound is the same for both bases, so an ISA address has at most four hex digits.
    return platform::read_whole_number(text, 0, 0xFFFF, number, base);
}

// Returns 1 so that a caller can report and leave in one statement; wrong usage and refused
// control lines give 2 instead.
int fail(const char* what, uint16_t status) {
    std::fprintf(stderr, "nmtool: %s failed with status %u\n", what, status);
    return 1;
}

int make_firmware(Tool& t) {
    const std::string file = t.take();
    long version = 0;
    if (file.empty() || !platform::read_whole_number(t.take(), 0, 0xFFFFFFFFL, version)) {
        std::fprintf(stderr, "nmtool: make-firmware FILE VERSION [packed]\n");
        return 2;
    }
    // The word is optional, so it is looked at first and consumed only on a match; anything else
    // stays in place as the next command.
    const bool packed = t.more() && t.args[t.next] == "packed" && (++t.next, true);
    // With 1200 filler words the object file is 128 bytes of headers and 1202 data words, 4936
    // bytes in all, loaded at 0x2000.
    auto bytes = make_firmware_coff(static_cast<uint32_t>(version), 0x2000, 1200);
    // The requested version sits inside the object file; the version field of the packed header
    // keeps its default of 1.
    if (packed) bytes = make_packed_image(bytes);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened is caught here too, since writing to a failed stream leaves
    // it failed.
    if (!out) {
        std::fprintf(stderr, "nmtool: cannot write %s\n", file.c_str());
        return 1;
    }
    std::printf("firmware file %s (version %ld%s)\n", file.c_str(), version, packed ? ", packed" : "");
    return 0;
}

int show_positions(Tool& t) {
    for (int16_t axis = 0; axis < 4; ++axis) {
        int32_t bits = 0;
        const uint16_t status = t.card->GetPosition(axis, &bits);
        if (status != kOk) return fail("GetPosition", status);
        // The position arrives as the bit pattern of a float held in an integer: 0x3F800000 prints
        // as 1.0000, where a numeric cast would give 1065353216.
        std::printf("axis %d: %.4f\n", axis, static_cast<double>(bits_float(static_cast<uint32_t>(bits))));
    }
    return 0;
}

int move(Tool& t) {
    long axisNumber = 0;
    float distance = 0, feed = 0;
    // The words are taken from left to right and the first bad one ends the test. The limit of
    // 0x7FFF lets the cast to int16_t below keep the value.
    if (!platform::read_whole_number(t.take(), 0, 0x7FFF, axisNumber) ||
        !platform::read_finite_number(t.take(), distance) || !platform::read_finite_number(t.take(), feed)) {
        std::fprintf(stderr, "nmtool: move AXIS DISTANCE FEED\n");
        return 2;
    }
    const auto axis = static_cast<int16_t>(axisNumber);
    CController& c = *t.card;
    uint16_t status = c.SetFeedrate(axis, feed);
    // From here each call is made only if those before it succeeded, so status ends up as the
    // first failure and Go is not reached after a refused step.
    if (status == kOk) status = c.SetMoveBufferID(axis, 1);
    if (status == kOk) status = c.MoveRelative(axis, distance);
    const int16_t axes[1] = {axis};
    if (status == kOk) status = c.Go(1, axes);
    if (status != kOk) return fail("move", status);
    for (;;) {
        int32_t idle = 0, bits = 0;
        // Idle is asked for before the position, so the last line printed shows a position read
        // after the card had reported idle. In the other order it could show a point from before
        // the end of the move.
        status = c.GetIdle(axis, &idle);
        if (status == kOk) status = c.GetPosition(axis, &bits);
        if (status != kOk) return fail("GetIdle", status);
        std::printf("axis %d at %.4f\n", axis, static_cast<double>(bits_float(static_cast<uint32_t>(bits))));
        if (idle) return 0;
        platform::sleep_ms(250);
    }
}

// A command the card refuses is answered with "error: ...", which goes to
// stderr and ends the tool as nmcard --control ends.
int control(Tool& t) {
    const auto reply = send_control(t.device, t.take());
    if (!reply) {
        std::fprintf(stderr, "nmtool: no control channel for %s\n", t.device.c_str());
        return 1;
    }
    // Only the start of the reply counts; "error" further inside the text still passes as success.
    const bool refused = reply->rfind("error", 0) == 0;
    std::fwrite(reply->data(), 1, reply->size(), refused ? stderr : stdout);
    return refused ? 2 : 0;
}

int run_command(Tool& t, const std::string& command) {
    // These two come before the card check because they do not use t.card: one only writes a file,
    // the other makes its own connection from the device name.
    if (command == "make-firmware") return make_firmware(t);
    if (command == "control") return control(t);
    if (!t.card) {
        std::fprintf(stderr, "nmtool: no card\n");
        return 1;
    }
    if (command == "firmware") {
        const std::string file = t.take();
        const uint16_t status = t.card->DownloadFirmware(file, 3, 1, 1, nullptr, nullptr, 0);
        if (status != kOk) return fail("DownloadFirmware", status);
        std::printf("firmware %s started\n", file.c_str());
        return 0;
    }
    if (command == "version") {
        int32_t version = 0;
        const uint16_t status = t.card->GetFirmwareVersion(&version);
        if (status != kOk) return fail("GetFirmwareVersion", status);
        std::printf("firmware version %d\n", version);
        return 0;
    }
    if (command == "move") return move(t);
    if (command == "positions") return show_positions(t);
    if (command == "program") {
        int32_t line = 0;
        const std::string file = t.take();
        const uint16_t status = t.card->DownloadProgram(file, 1, nullptr, nullptr, &line, nullptr);
        if (status == kLineTooLong) std::fprintf(stderr, "nmtool: line %d is too long\n", line);
        return status == kOk ? 0 : fail("DownloadProgram", status);
    }
    if (command == "run") {
        const uint16_t status = t.card->RunProgram(2000);
        return status == kOk ? 0 : fail("RunProgram", status);
    }
    if (command == "stop") {
        const uint16_t status = t.card->StopProgram();
        return status == kOk ? 0 : fail("StopProgram", status);
    }
    std::fprintf(stderr, "nmtool: unknown command %s\n", command.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Tool tool;
    bool pci = true;
    int number = 0;
    int i = 1;
    // Options are read in pairs up to the first other word, which leaves i on the first command. A
    // later option replaces both the kind and the number of an earlier one.
    for (; i < argc; i += 2) {
        const std::string option = argv[i];
        if (option != "--pci" && option != "--isa") break;
        pci = option == "--pci";
        // The bounds test comes first, so an option without a value leads to the usage text. The
        // base follows the option: "--isa 300" gives 768, "--pci 300" gives 300.
        if (i + 1 >= argc || !parse_card_number(argv[i + 1], pci ? 10 : 16, number)) return usage();
    }
    for (; i < argc; ++i) tool.args.emplace_back(argv[i]);
    if (tool.args.empty()) return usage();
    const bool needs_card = tool.args.front() != "make-firmware" || tool.args.size() > 3;
    if (pci)
        tool.card = std::make_unique<CNextMovePCI1>(0, number);
    else
        tool.card = std::make_unique<CNextMovePC>(0, number);
    // The control socket's file name is derived from this string, so it has to be spelled as the
    // card spells it. The hex form turns 768 back into \\.\NextMove300, with capital digits;
    // without options the name is \\.\NextMovePCI0.
    tool.device = pci ? "\\\\.\\NextMovePCI" + std::to_string(number) : [&] {
        char t[32];
        std::snprintf(t, sizeof(t), "\\\\.\\NextMove%X", number);
        return std::string(t);
    }();
    int16_t present = 0;
    tool.card->IsCardPresent(&present);
    if (!present && needs_card) {
        std::fprintf(stderr, "nmtool: cannot open %s (is nmcard running?)\n", tool.device.c_str());
    }
    while (tool.more()) {
        // The first nonzero result becomes the exit status and the remaining commands are not run.
        const int result = run_command(tool, tool.take());
        if (result != 0) return result;
    }
    return 0;
}
