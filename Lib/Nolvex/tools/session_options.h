#pragma once
// The options every run of nolvexctl takes: the bridge, the controller's
// address, the time a run may take and the program.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/profile/text_convert.h"

namespace nolvexctl {

struct SessionOptions {
    std::string bridge = "Pontiro_Emluator.dll";
    int address3 = 0, address4 = 1;
    int timeoutSeconds = 120;
    std::string program;
};

enum class Taken { Yes, No, Bad };

// "A.B": the controller's address, each part a byte.
inline bool parse_address(const char* text, int& address3, int& address4) {
    const char* dot = std::strchr(text, '.');
    if (!dot) return false;
    const std::string first(text, dot);
    int a = 0, b = 0;
    if (!platform::read_whole_number(first.c_str(), 0, 255, a) || !platform::read_whole_number(dot + 1, 0, 255, b))
        return false;
    address3 = a;
    address4 = b;
    return true;
}

// A controller that does not answer the reset would keep every later step
// waiting out its time on each register: the session ends there.
inline bool reset_answered(int32_t status, int address3, int address4) {
    if (status == 0) return true;
    std::fprintf(stderr, "nolvexctl: the controller at address %d.%d cannot be reached (Nolvex_Reset = %d)\n", address3,
                 address4, status);
    return false;
}

// Takes argv[i] (and the value after it, advancing i) when it is one of the
// common options or the program.
inline Taken take_session_option(int argc, char** argv, int& i, SessionOptions& o) {
    const std::string arg = argv[i];
    const bool more = i + 1 < argc;
    if (arg == "--bridge" && more) {
        o.bridge = argv[++i];
    } else if (arg == "--address" && more) {
        if (!parse_address(argv[++i], o.address3, o.address4)) return Taken::Bad;
    } else if (arg == "--timeout" && more) {
        if (!platform::read_whole_number(argv[++i], 1, 1000000, o.timeoutSeconds)) return Taken::Bad;
    } else if (!arg.empty() && arg[0] != '-' && o.program.empty()) {
        o.program = arg;
    } else {
        return Taken::No;
    }
    return Taken::Yes;
}

// Parses the whole line: the common options here, any other option with
// its value through extra(name, value), which says whether it took them.
template <typename Extra>
bool parse_session_options(int argc, char** argv, SessionOptions& o, Extra extra) {
    for (int i = 1; i < argc; ++i) {
        const Taken taken = take_session_option(argc, argv, i, o);
        if (taken == Taken::Bad) return false;
        if (taken == Taken::No && (i + 1 >= argc || !extra(std::string(argv[i]), argv[i + 1]))) return false;
        if (taken == Taken::No) ++i;
    }
    return !o.program.empty();
}

}  // namespace nolvexctl
