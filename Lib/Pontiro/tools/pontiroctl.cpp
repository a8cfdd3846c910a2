// pontiroctl: the bridge library from the command line, through its exports.
//   pontiroctl settings PREFIX [BIND]          address prefix ("192.168") and bind address
//   pontiroctl pack PAYLOAD IMAGE [WORD]       builds a firmware image file
//   pontiroctl [--address A.B] [--tries N] connect | read G N | write G N V | identity | special | flash IMAGE
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Lib/Pontiro/bridge_settings.h"
#include "Lib/Pontiro/exports_binding.h"
#include "Lib/Pontiro/firmware_image.h"
#include "Lib/Pontiro/wire.h"
#include "platform/dynlib/dynamic_library.h"
#include "platform/files/files.h"

namespace {

using pontiro::PontiroExports;

// Exit status 2 means a wrongly worded command; 1 is used for work that failed and 0 for success.
int usage() {
    std::fprintf(stderr,
                 "usage: pontiroctl settings PREFIX [BIND]\n"
                 "       pontiroctl pack PAYLOAD IMAGE [WORD]\n"
                 "       pontiroctl [--address A.B] [--tries N] connect | read G N | write G N V | identity | "
                 "special | flash IMAGE\n");
    return 2;
}

// Base 0 lets the user write "16", "0x10" or "020" for the same number. The whole text must be
// used up, so "12x" and an empty word are refused; value is overwritten even then.
bool number(const char* text, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 0);
    return end != text && *end == '\0';
}

int pack(const std::vector<std::string>& args) {
    if (args.size() < 3 || args.size() > 4) return usage();
    std::ifstream in(args[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "pontiroctl: cannot read %s\n", args[1].c_str());
        return 1;
    }
    std::vector<uint8_t> payload((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The limit is 8388608 - 8 = 8388600 bytes, tested before anything is packed or written.
    if (payload.size() > pontiro::kImageCapacity - 8) {
        std::fprintf(stderr, "pontiroctl: %s is larger than an image can hold\n", args[1].c_str());
        return 1;
    }
    long word = 0;
    if (args.size() == 4 && !number(args[3].c_str(), word)) return usage();
    // The constants come from the saved bridge settings, so the image depends on the settings of
    // the machine that packs it. The cast keeps the low 32 bits of the word: -1 becomes
    // 0xFFFFFFFF.
    const auto file = pontiro::pack_firmware_image(payload.data(), payload.size(), static_cast<uint32_t>(word),
                                                   pontiro::load_bridge_settings().constants);
    // The call returns an error code, so a true condition means that writing failed.
    if (platform::atomic_write_file(args[2],
                                    std::string_view(reinterpret_cast<const char*>(file.data()), file.size()))) {
        std::fprintf(stderr, "pontiroctl: cannot write %s\n", args[2].c_str());
        return 1;
    }
    std::printf("%s: %zu bytes of payload in %zu bytes\n", args[2].c_str(), payload.size(), file.size());
    return 0;
}

// The bridge holds the loaded image and sends it piece by piece; this loop just keeps asking for
// the next chunk. sendChunk returns the running total of bytes sent, not the size of one chunk.
int flash(const PontiroExports& bridge, const std::string& path) {
    uint32_t word = 0;
    const int32_t length = bridge.loadImage(path.c_str(), &word);
    if (length <= 0) {
        std::fprintf(stderr, "pontiroctl: %s is no firmware image (%d)\n", path.c_str(), length);
        return 1;
    }
    int32_t sent = 0;
    // Each chunk waits at most 500 ms; a controller that stops taking chunks ends the run.
    for (int stalls = 0; sent < length && stalls < 20;) {
        const int32_t now = bridge.sendChunk();
        // An unchanged total counts as a stall and progress sets the count back to 0: totals 876,
        // 876, 1752 give stalls 0, 1, 0. Twenty stalls in a row end the loop, after at most 10
        // seconds of waiting.
        stalls = now == sent ? stalls + 1 : 0;
        sent = now;
    }
    std::printf("sent %d of %d bytes, trailing word 0x%08X\n", sent, length, word);
    return sent == length ? 0 : 1;
}

// Expects an opened bridge and at least one word in args. The numbers are parsed here, after the
// bridge is open, so a word that is no number falls through every branch to usage().
int run_link_command(const PontiroExports& bridge, const std::vector<std::string>& args) {
    const std::string& command = args[0];
    long g = 0, n = 0, v = 0;
    if (command == "connect" && args.size() == 1) {
        int32_t tag = 0, firmware = 0;
        // The result is not tested: any tag other than 0x424E, including the 0 it starts with, is
        // reported as the old protocol. The exit status depends on the firmware read alone.
        bridge.read(0, 99, &tag);
        const bool read = bridge.read(0, 60, &firmware);
        std::printf("connected, protocol %s, firmware %s\n", tag == 0x424E ? "new" : "old",
                    read ? std::to_string(firmware).c_str() : "not read");
        return read ? 0 : 1;
    }
    // The word count is tested first, so args[1] and args[2] are touched only when they exist.
    if (command == "read" && args.size() == 3 && number(args[1].c_str(), g) && number(args[2].c_str(), n)) {
        int32_t value = 0;
        if (!bridge.read(int32_t(g), int32_t(n), &value)) {
            std::fprintf(stderr, "pontiroctl: register %ld/%ld not read\n", g, n);
            return 1;
        }
        std::printf("%d\n", value);
        return 0;
    }
    if (command == "write" && args.size() == 4 && number(args[1].c_str(), g) && number(args[2].c_str(), n) &&
        number(args[3].c_str(), v)) {
        if (bridge.write(int32_t(g), int32_t(n), int32_t(v))) return 0;
        std::fprintf(stderr, "pontiroctl: register %ld/%ld not written\n", g, n);
        return 1;
    }
    if (command == "identity" && args.size() == 1) {
        uint32_t id = 0;
        uint16_t word2 = 0, word3 = 0;
        if (!bridge.identity(&id, &word2, &word3)) {
            std::fprintf(stderr, "pontiroctl: identity not read\n");
            return 1;
        }
        std::printf("identity 0x%08X 0x%04X 0x%04X\n", id, word2, word3);
        return 0;
    }
    if (command == "special" && args.size() == 1) {
        std::printf("%d\n", bridge.special());
        return 0;
    }
    if (command == "flash" && args.size() == 2) return flash(bridge, args[1]);
    return usage();
}

// The link commands and their number of words: anything else is refused
// before the controller is looked for, which can take seconds.
bool is_link_command(const std::vector<std::string>& args) {
    // The counts include the command word itself, so "read G N" has 3.
    static constexpr std::pair<const char*, size_t> kShapes[] = {{"connect", 1},  {"read", 3},    {"write", 4},
                                                                 {"identity", 1}, {"special", 1}, {"flash", 2}};
    for (const auto& [name, words] : kShapes)
        if (args[0] == name) return args.size() == words;
    return false;
}

// Options come in pairs ahead of the command and are erased from this function's own copy of the
// words, which leaves the command at args[0]. A tries of -1 means the option was not given.
int link(std::vector<std::string> args) {
    long a = 0, b = 10, tries = -1;
    while (!args.empty() && args[0].rfind("--", 0) == 0) {
        if (args.size() < 2) return usage();
        if (args[0] == "--address") {
            // Both parts must be read and each must fit one byte, as the port formulas take them
            // as uint8_t.
            if (std::sscanf(args[1].c_str(), "%ld.%ld", &a, &b) != 2 || a < 0 || a > 255 || b < 0 || b > 255)
                return usage();
        } else if (args[0] == "--tries") {
            if (!number(args[1].c_str(), tries) || tries < 0) return usage();
        } else {
            return usage();
        }
        args.erase(args.begin(), args.begin() + 2);
    }
    // The test for an empty list has to come first, because is_link_command reads args[0].
    if (args.empty() || !is_link_command(args)) return usage();
    auto library = platform::DynamicLibrary::load("Pontiro.dll");
    if (!library) {
        std::fprintf(stderr, "pontiroctl: %s\n", library.error().c_str());
        return 1;
    }
    const PontiroExports bridge = pontiro::bind_pontiro_exports(library);
    // Address and tries are passed as writes to high register numbers in group 0, before open()
    // has made any socket, so they configure the bridge itself. With the default 0.10 the formulas
    // in wire.h give command port 2490 + 10 = 2500 and data port 5010 - 10 = 5000.
    bridge.write(0, 0xFFFD, int32_t(a));
    bridge.write(0, 0xFFFE, int32_t(b));
    // Without --tries the bridge keeps its own number of tries.
    if (tries >= 0) bridge.write(0, 0xFFFA, int32_t(tries));
    // open() is given the address of this flag, and the flag is read again after connect(). Static
    // storage keeps that address valid until the program ends.
    static uint8_t connected = 0;
    if (int32_t error = bridge.open(&connected); error != 0) {
        std::fprintf(stderr, "pontiroctl: no sockets (error %d)\n", error);
        return 1;
    }
    int result = 1;
    // The flash, identity and special commands run without a connection. The others connect first,
    // and the flag rather than a return value tells whether that worked.
    if (args[0] != "flash" && args[0] != "identity" && args[0] != "special") bridge.connect();
    if (args[0] == "flash" || args[0] == "identity" || args[0] == "special" || connected)
        result = run_link_command(bridge, args);
    else
        std::fprintf(stderr, "pontiroctl: no connection to the controller\n");
    // Reached on every path after a successful open(), also when no connection was made; result is
    // then still 1.
    bridge.close();
    return result;
}

}  // namespace

// The settings and pack commands work on files alone and do not load the bridge library. Any other
// first word goes to link(), which also takes the options.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    if (args[0] == "settings") {
        if (args.size() < 2 || args.size() > 3) return usage();
        if (!pontiro::save_bridge_addresses(args[1], args.size() == 3 ? args[2] : "")) {
            std::fprintf(stderr,
                         "pontiroctl: the prefix must be two address bytes (\"192.168\") and the bind "
                         "address a whole address\n");
            return 1;
        }
        return 0;
    }
    if (args[0] == "pack") return pack(args);
    return link(std::move(args));
}
