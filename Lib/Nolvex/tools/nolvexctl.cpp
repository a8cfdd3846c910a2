// nolvexctl: runs the turning broker the way the lathe host does, through the
// library's exports, and reads, writes, queries and executes object-model
// items.
//
//   nolvexctl [--bridge FILE.dll] [--address A.B] [OPERATION ...]
//   nolvexctl encode FIRMWARE VALUE | decode FIRMWARE NUMBER
//   nolvexctl decode [OPTIONS] PROGRAM   (a turning program to output records)
//   nolvexctl check [OPTIONS] PROGRAM    (the whole-program check before a run)
//   nolvexctl run [--bridge FILE.dll] [--address A.B] [--plc FILE.plc] PROGRAM   (selected, run and polled as
//     the host does, with the soft PLC running the program file when given)
//   nolvexctl board PORT [OUTPUTS-HEX [COUNT]]   (exchanges with the milling serial board)
//   nolvexctl mill [--bridge FILE.dll] [--address A.B] PROGRAM   (a mill program through Nolvex_M's exports)
//
// OPERATION: query|read|write|execute CLASS/ID[/SUB/INDEX][:TYPE[=VALUE]]
// with TYPE u8, i32, f64 or text (reads and writes); for example
// "read 255/8/0/32:i32" reads controller register 8/32. "poll COUNT" polls
// as the host does (Nolvex_Refresh) and prints what it notifies.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Lib/Nolvex/host/exports_binding.h"
#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/tools/board_command.h"
#include "Lib/Nolvex/tools/check_command.h"
#include "Lib/Nolvex/tools/decode_command.h"
#include "Lib/Nolvex/tools/mill_run_command.h"
#include "Lib/Nolvex/tools/run_command.h"

namespace {

struct Options {
    std::string bridge = "Pontiro_Emluator.dll";
    int address3 = 0, address4 = 1;
    std::vector<std::string> operations;
};

struct Operation {
    int op = 0;
    int parts[4] = {0, 0, 0, 0};
    std::string type = "i32";
    std::string value;
};

int usage() {
    std::fprintf(
        stderr,
        "usage: nolvexctl [--bridge FILE.dll] [--address A.B] [query|read|write|execute "
        "CLASS/ID[/SUB/INDEX][:TYPE[=VALUE]] | poll COUNT ...]\n"
        "       nolvexctl encode FIRMWARE VALUE | decode FIRMWARE NUMBER\n"
        "       nolvexctl decode [OPTIONS] PROGRAM\n"
        "       nolvexctl check [OPTIONS] PROGRAM\n"
        "       nolvexctl run [--bridge FILE.dll] [--address A.B] [--max-feed F] [--plc FILE.plc] [--timeout S] "
        "PROGRAM\n"
        "       nolvexctl board PORT [OUTPUTS-HEX [COUNT]]\n"
        "       nolvexctl mill [--library FILE.dll] [--bridge FILE.dll] [--address A.B] "
        "[--length T=GEOMETRY ...] [--timeout S] PROGRAM\n");
    return 2;
}

bool parse_operation(const std::string& verb, const std::string& item, Operation& out) {
    const char* verbs[] = {"query", "read", "write", "execute"};
    out.op = -1;
    for (int i = 0; i < 4; ++i)
        if (verb == verbs[i]) out.op = i;
    if (out.op < 0) return false;
    std::string address = item;
    if (const size_t colon = item.find(':'); colon != std::string::npos) {
        address = item.substr(0, colon);
        out.type = item.substr(colon + 1);
        if (const size_t eq = out.type.find('='); eq != std::string::npos) {
            out.value = out.type.substr(eq + 1);
            out.type = out.type.substr(0, eq);
        }
    }
    int count = 0;
    for (size_t start = 0; count < 4 && start <= address.size(); ++count) {
        const size_t slash = address.find('/', start);
        const std::string part = address.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        char* end = nullptr;
        const long v = std::strtol(part.c_str(), &end, 0);
        if (part.empty() || *end || v < 0 || v > 255) return false;
        out.parts[count] = static_cast<int>(v);
        if (slash == std::string::npos) {
            ++count;
            break;
        }
        start = slash + 1;
    }
    return count >= 2 && (out.type == "u8" || out.type == "i32" || out.type == "f64" || out.type == "text");
}

void run_operation(const nolvex::NolvexExports& e, const Operation& o, const std::string& text) {
    union {
        uint8_t u8;
        int32_t i32;
        double f64;
        const char* text;
    } value{};
    if (o.type == "u8")
        value.u8 = static_cast<uint8_t>(std::strtol(o.value.c_str(), nullptr, 0));
    else if (o.type == "i32")
        value.i32 = static_cast<int32_t>(std::strtol(o.value.c_str(), nullptr, 0));
    else if (o.type == "f64")
        value.f64 = std::strtod(o.value.c_str(), nullptr);
    else
        value.text = o.value.c_str();
    const int32_t status = e.request(o.op, static_cast<uint8_t>(o.parts[0]), static_cast<uint8_t>(o.parts[1]),
                                     static_cast<uint8_t>(o.parts[2]), static_cast<uint8_t>(o.parts[3]), &value);
    std::printf("%s -> status %d", text.c_str(), status);
    if (status == 0 && o.op == 1) {
        if (o.type == "u8")
            std::printf(", value %u", value.u8);
        else if (o.type == "i32")
            std::printf(", value %d", value.i32);
        else if (o.type == "f64")
            std::printf(", value %.10g", value.f64);
        else
            std::printf(", value \"%s\"", value.text ? value.text : "");
    }
    std::printf("\n");
}

// Registers the open set-up writes, read back from the controller.
void print_set_up(const nolvex::NolvexExports& e) {
    struct Register {
        int bank, number;
        const char* meaning;
    };
    const Register registers[] = {{8, 32, "open counter"},  {0, 61, "controller ready"}, {3, 24, "firmware era"},
                                  {3, 25, "group-8 code"},  {3, 101, "axis 1 jog feed"}, {3, 301, "axis 3 jog feed"},
                                  {8, 59, "saved offsets"}, {8, 99, "tools with data"}};
    for (const Register& r : registers) {
        int32_t value = 0;
        const int32_t status = e.request(1, 255, static_cast<uint8_t>(r.bank), static_cast<uint8_t>(r.number >> 8),
                                         static_cast<uint8_t>(r.number & 0xFF), &value);
        std::printf("register %d/%d (%s): status %d, value %d\n", r.bank, r.number, r.meaning, status, value);
    }
}

void print_notification(int32_t cls, int32_t id, int32_t sub, int32_t index) {
    std::printf("notify %d/%d/%d/%d\n", cls, id, sub, index);
}

void poll(const nolvex::NolvexExports& e, const std::string& count) {
    const int polls = std::atoi(count.c_str());
    for (int i = 0; i < polls; ++i) std::printf("poll -> %d\n", e.refresh());
}

int run_session(const Options& options) {
    platform::DynamicLibrary library = platform::DynamicLibrary::load("Nolvex_T.dll");
    if (!library) {
        std::fprintf(stderr, "nolvexctl: %s\n", library.error().c_str());
        return 1;
    }
    const nolvex::NolvexExports e = nolvex::bind_nolvex_exports(library);
    std::printf("version %d\n", e.version());
    const int32_t init = e.initialize(options.bridge.c_str());
    std::printf("Nolvex_Initialize(\"%s\") = %d\n", options.bridge.c_str(), init);
    if (init != 0) return 1;
    std::printf("Nolvex_Reset(%d, %d) = %d\n", options.address3, options.address4,
                e.reset(options.address3, options.address4));
    std::printf("Nolvex_Open = %d\n", e.open(print_notification));
    std::printf("Nolvex_Loaded = %d\n", e.loaded());
    uint8_t on = 1;
    std::printf("communication start (0/2 := 1) = %d\n", e.request(2, 0, 2, 0, 0, &on));
    print_set_up(e);
    for (size_t i = 0; i + 1 < options.operations.size(); i += 2) {
        Operation o;
        const std::string text = options.operations[i] + " " + options.operations[i + 1];
        if (options.operations[i] == "poll") {
            poll(e, options.operations[i + 1]);
            continue;
        }
        if (!parse_operation(options.operations[i], options.operations[i + 1], o)) {
            std::printf("%s -> not understood\n", text.c_str());
            continue;
        }
        run_operation(e, o, text);
    }
    std::printf("Nolvex_Close = %d\n", e.close());
    std::printf("Nolvex_Finalize = %d\n", e.finalize());
    return 0;
}

int run_numeric(int argc, char** argv) {
    if (argc != 4) return usage();
    const std::string firmware = argv[2];
    if (std::strcmp(argv[1], "encode") == 0)
        std::printf("%d\n", nolvex::EncodeControllerValue(std::strtod(argv[3], nullptr), firmware));
    else
        std::printf("%.10g\n",
                    nolvex::DecodeControllerValue(static_cast<int32_t>(std::strtol(argv[3], nullptr, 0)), firmware));
    return 0;
}

bool all_digits(const char* text) { return *text && std::strspn(text, "0123456789-") == std::strlen(text); }

// "decode FIRMWARE NUMBER" decodes a controller value; any other decode
// names a program.
bool is_value_decode(int argc, char** argv) { return argc == 4 && all_digits(argv[2]) && all_digits(argv[3]); }

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "board") == 0) return nolvexctl::run_board(argc - 1, argv + 1);
    if (argc > 1 && std::strcmp(argv[1], "check") == 0) return nolvexctl::run_check(argc - 1, argv + 1);
    if (argc > 1 && std::strcmp(argv[1], "mill") == 0) return nolvexctl::run_mill(argc - 1, argv + 1);
    if (argc > 1 && std::strcmp(argv[1], "run") == 0) return nolvexctl::run_stream(argc - 1, argv + 1);
    if (argc > 1 && std::strcmp(argv[1], "decode") == 0 && !is_value_decode(argc, argv))
        return nolvexctl::run_decode(argc - 1, argv + 1);
    if (argc > 1 && (std::strcmp(argv[1], "encode") == 0 || std::strcmp(argv[1], "decode") == 0))
        return run_numeric(argc, argv);
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--bridge" && i + 1 < argc) {
            options.bridge = argv[++i];
        } else if (arg == "--address" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%d.%d", &options.address3, &options.address4) != 2) return usage();
        } else if (arg == "--help" || arg == "-h") {
            return usage();
        } else {
            options.operations.push_back(arg);
        }
    }
    if (options.operations.size() % 2 != 0) return usage();
    try {
        return run_session(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "nolvexctl: %s\n", error.what());
        return 1;
    }
}
