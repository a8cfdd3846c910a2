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
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Lib/Nolvex/host/exports_binding.h"
#include "Lib/Nolvex/image/numeric.h"
#include "Lib/Nolvex/model/object_model.h"
#include "Lib/Nolvex/tools/board_command.h"
#include "Lib/Nolvex/tools/check_command.h"
#include "Lib/Nolvex/tools/decode_command.h"
#include "Lib/Nolvex/tools/mill_run_command.h"
#include "platform/profile/text_convert.h"
#include "Lib/Nolvex/tools/run_command.h"
#include "Lib/Nolvex/tools/session_options.h"

namespace {

// "poll COUNT" among the object model's four operations.
constexpr int kPoll = 4;
// A text read's value starts as these bytes, which form no address: an
// item that fills fewer bytes, or a number, is not taken for a text.
constexpr unsigned char kNoAddress = 0xA5;
// Longer than any text of the broker's: without its end in sight the
// bytes are no text.
constexpr size_t kLongestText = 65536;

union Value {
    uint8_t u8;
    int32_t i32;
    double f64;
    const char* text;
};

struct Operation {
    int op = 0;
    int parts[4] = {0, 0, 0, 0};
    std::string type = "i32";
    std::string value;  // what a text write sends
    Value written{};    // what any other write sends
    int polls = 0;
    std::string text;  // as given, for the report
};

struct Options {
    std::string bridge = "Pontiro_Emluator.dll";
    int address3 = 0, address4 = 1;
    std::vector<Operation> operations;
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

// CLASS/ID[/SUB/INDEX], each a byte.
bool parse_item(const std::string& address, Operation& out) {
    int count = 0;
    for (size_t start = 0;; start = address.find('/', start) + 1) {
        const size_t slash = address.find('/', start);
        const std::string part = address.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (count == 4 || !platform::read_whole_number(part.c_str(), 0, 255, out.parts[count], 0)) return false;
        ++count;
        if (slash == std::string::npos) break;
    }
    return count >= 2;
}

// A write's value, read as its type; an i32 may also be given as the
// register's unsigned bits.
bool parse_written(Operation& o) {
    if (o.type == "u8") return platform::read_whole_number(o.value.c_str(), 0, 255, o.written.u8, 0);
    if (o.type == "i32") return platform::read_whole_number(o.value.c_str(), INT32_MIN, UINT32_MAX, o.written.i32, 0);
    if (o.type == "f64") return platform::read_finite_number(o.value.c_str(), o.written.f64);
    return true;
}

bool parse_operation(const std::string& verb, const std::string& item, Operation& out) {
    out.text = verb + " " + item;
    if (verb == "poll") {
        out.op = kPoll;
        return platform::read_whole_number(item.c_str(), 0, 1000000, out.polls);
    }
    const char* verbs[] = {"query", "read", "write", "execute"};
    out.op = -1;
    for (int i = 0; i < 4; ++i)
        if (verb == verbs[i]) out.op = i;
    if (out.op < 0) return false;
    std::string address = item;
    bool valued = false;
    if (const size_t colon = item.find(':'); colon != std::string::npos) {
        address = item.substr(0, colon);
        out.type = item.substr(colon + 1);
        if (const size_t eq = out.type.find('='); eq != std::string::npos) {
            out.value = out.type.substr(eq + 1);
            out.type = out.type.substr(0, eq);
            valued = true;
        }
    }
    if (!parse_item(address, out)) return false;
    if (out.type != "u8" && out.type != "i32" && out.type != "f64" && out.type != "text") return false;
    // Only a write sends a value, and it must send one.
    return out.op == nolvex::NC_OP_WRITE ? valued && parse_written(out) : !valued;
}

// The text at `address`, copied through a pipe: the kernel refuses an
// address this process cannot read, where reading it here would crash.
// None when the bytes there are no readable, terminated text.
std::optional<std::string> readable_text(const char* address) {
    int ends[2];
    if (!address || ::pipe(ends) != 0) return std::nullopt;
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    std::string text;
    bool terminated = false;
    while (!terminated && text.size() < kLongestText) {
        const uintptr_t from = reinterpret_cast<uintptr_t>(address) + text.size();
        // A copy within one page is refused whole or made whole.
        char chunk[256];
        const size_t size = std::min<size_t>(sizeof chunk, page - from % page);
        const auto wanted = static_cast<ssize_t>(size);
        if (::write(ends[1], reinterpret_cast<const void*>(from), size) != wanted ||
            ::read(ends[0], chunk, size) != wanted)
            break;
        const auto* zero = static_cast<const char*>(std::memchr(chunk, 0, size));
        text.append(chunk, zero ? static_cast<size_t>(zero - chunk) : size);
        terminated = zero != nullptr;
    }
    ::close(ends[0]);
    ::close(ends[1]);
    return terminated ? std::optional(text) : std::nullopt;
}

// Prints the value a read gave; false when a text was asked for and the
// item gave none.
bool print_read(const Operation& o, const Value& value) {
    if (o.type == "u8") {
        std::printf(", value %u", value.u8);
    } else if (o.type == "i32") {
        std::printf(", value %d", value.i32);
    } else if (o.type == "f64") {
        std::printf(", value %.10g", value.f64);
    } else if (const auto text = readable_text(value.text)) {
        std::printf(", value \"%s\"", text->c_str());
    } else {
        std::printf(", not a text item");
        return false;
    }
    return true;
}

// False when the item did not give what the operation asked for.
bool run_operation(const nolvex::NolvexExports& e, const Operation& o) {
    Value value = o.written;
    if (o.type == "text" && o.op == nolvex::NC_OP_WRITE) value.text = o.value.c_str();
    if (o.type == "text" && o.op == nolvex::NC_OP_READ) std::memset(&value, kNoAddress, sizeof value);
    const int32_t status = e.request(o.op, static_cast<uint8_t>(o.parts[0]), static_cast<uint8_t>(o.parts[1]),
                                     static_cast<uint8_t>(o.parts[2]), static_cast<uint8_t>(o.parts[3]), &value);
    std::printf("%s -> status %d", o.text.c_str(), status);
    const bool given = status != 0 || o.op != nolvex::NC_OP_READ || print_read(o, value);
    std::printf("\n");
    return given;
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

void poll(const nolvex::NolvexExports& e, int polls) {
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
    const int32_t reset = e.reset(options.address3, options.address4);
    std::printf("Nolvex_Reset(%d, %d) = %d\n", options.address3, options.address4, reset);
    if (!nolvexctl::reset_answered(reset, options.address3, options.address4)) {
        std::printf("Nolvex_Finalize = %d\n", e.finalize());
        return 1;
    }
    std::printf("Nolvex_Open = %d\n", e.open(print_notification));
    std::printf("Nolvex_Loaded = %d\n", e.loaded());
    uint8_t on = 1;
    std::printf("communication start (0/2 := 1) = %d\n", e.request(2, 0, 2, 0, 0, &on));
    print_set_up(e);
    int result = 0;
    for (const Operation& o : options.operations) {
        if (o.op == kPoll)
            poll(e, o.polls);
        else if (!run_operation(e, o))
            result = 1;
    }
    std::printf("Nolvex_Close = %d\n", e.close());
    std::printf("Nolvex_Finalize = %d\n", e.finalize());
    return result;
}

int run_numeric(int argc, char** argv) {
    if (argc != 4) return usage();
    const std::string firmware = argv[2];
    if (std::strcmp(argv[1], "encode") == 0) {
        double value = 0;
        if (!platform::read_finite_number(argv[3], value)) return usage();
        std::printf("%d\n", nolvex::EncodeControllerValue(value, firmware));
    } else {
        int32_t number = 0;
        if (!platform::read_whole_number(argv[3], INT32_MIN, INT32_MAX, number)) return usage();
        std::printf("%.10g\n", nolvex::DecodeControllerValue(number, firmware));
    }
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
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--bridge" && i + 1 < argc) {
            options.bridge = argv[++i];
        } else if (arg == "--address" && i + 1 < argc) {
            if (!nolvexctl::parse_address(argv[++i], options.address3, options.address4)) return usage();
        } else if (arg == "--help" || arg == "-h") {
            return usage();
        } else {
            words.push_back(arg);
        }
    }
    if (words.size() % 2 != 0) return usage();
    // Every operation is understood before the session starts: none of them
    // runs when one is mistyped.
    for (size_t i = 0; i < words.size(); i += 2) {
        Operation o;
        if (!parse_operation(words[i], words[i + 1], o)) {
            std::fprintf(stderr, "nolvexctl: %s -> not understood\n", o.text.c_str());
            return usage();
        }
        options.operations.push_back(o);
    }
    try {
        return run_session(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "nolvexctl: %s\n", error.what());
        return 1;
    }
}
