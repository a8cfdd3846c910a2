#include "Lib/Nolvex/tools/mill_run_command.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Lib/Nolvex/host/exports_binding.h"
#include "Lib/Nolvex/model/object_model.h"
#include "platform/profile/text_convert.h"
#include "Lib/Nolvex/tools/session_options.h"
#include "Lib/Nolvex/tools/terminal_text.h"
#include "platform/dynlib/dynamic_library.h"

namespace nolvexctl {

namespace {

using nolvex::NolvexExports;

constexpr uint8_t kStateStopped = 4;

struct MillOptions : SessionOptions {
    std::string library = "Nolvex_M.dll";
    std::vector<std::pair<int, double>> lengths;  // tool record, length geometry
};

int mill_usage() {
    std::fprintf(stderr,
                 "usage: nolvexctl mill [--library FILE.dll] [--bridge FILE.dll] [--address A.B] "
                 "[--length T=GEOMETRY ...] [--timeout S] PROGRAM\n");
    return 2;
}

// "T=GEOMETRY": the length geometry of tool record T.
bool take_length(const char* text, MillOptions& o) {
    const char* equals = std::strchr(text, '=');
    if (!equals) return false;
    const std::string tool(text, equals);
    int record = 0;
    double length = 0;
    if (!platform::read_whole_number(tool.c_str(), 1, 255, record) || !platform::read_finite_number(equals + 1, length))
        return false;
    o.lengths.emplace_back(record, length);
    return true;
}

bool parse_mill_options(int argc, char** argv, MillOptions& o) {
    return parse_session_options(argc, argv, o, [&o](const std::string& name, const char* value) {
        if (name == "--library") {
            o.library = value;
            return true;
        }
        return name == "--length" && take_length(value, o);
    });
}

template <typename T>
T read_item(const NolvexExports& e, uint8_t cls, uint8_t id, uint8_t index = 0) {
    T value{};
    e.request(nolvex::NC_OP_READ, cls, id, 0, index, &value);
    return value;
}

// What the host shows while the program runs; every change is printed.
// The run has ended once the channel was seen stopped.
struct MillShown {
    int state = -1;
    int line = -1;
    bool ended = false;
};

// Shared with the host's callback, which knows nothing else.
MillShown millShown;
const NolvexExports* millExports = nullptr;

void show_mill_state(const NolvexExports& e) {
    const int state = read_item<uint8_t>(e, nolvex::NC_CLASS_CHANNEL, 100);
    if (state == millShown.state) return;
    std::printf("state %d\n", state);
    millShown.state = state;
    millShown.ended = millShown.ended || state == kStateStopped;
}

void show_mill(const NolvexExports& e) {
    show_mill_state(e);
    const int32_t line = read_item<int32_t>(e, nolvex::NC_CLASS_CHANNEL, 15);
    if (line == millShown.line || line <= 0) return;
    millShown.line = line;
    std::printf("line %d  H%d  X%.4f Y%.4f Z%.4f\n", line, read_item<uint8_t>(e, nolvex::NC_CLASS_CHANNEL, 19),
                read_item<double>(e, nolvex::NC_CLASS_AXIS, 8, 1), read_item<double>(e, nolvex::NC_CLASS_AXIS, 8, 2),
                read_item<double>(e, nolvex::NC_CLASS_AXIS, 8, 3));
}

// The refresh that tells of the stop at the end of the program may also
// serve its M30, whose reset leaves the stop before the tool looks again:
// the state is millExports through its notification too.
void mill_notified(int32_t cls, int32_t id, int32_t, int32_t) {
    if (millExports && cls == nolvex::NC_CLASS_CHANNEL && id == 100) show_mill_state(*millExports);
}

// The channel's error (object-model class 7): the selection check's or the
// run's code, line and message; false when there is none.
bool print_channel_error(const NolvexExports& e) {
    const int32_t code = read_item<int32_t>(e, nolvex::NC_CLASS_GCODE_ERROR, 0);
    if (code == 0) return false;
    const char* message = read_item<const char*>(e, nolvex::NC_CLASS_GCODE_ERROR, 4);
    std::printf("error %d line %d: %s\n", code, read_item<int32_t>(e, nolvex::NC_CLASS_GCODE_ERROR, 3),
                message ? GbkToUtf8(message).c_str() : "");
    return true;
}

// The host's run: select (item 1/52), run (1/80), then refresh every 10 ms,
// which serves the host requests, until the channel stops with none pending.
int follow(const NolvexExports& e, int timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        show_mill(e);
        // The request of a stop is raised just after it: one refresh more.
        const bool ended = millShown.ended;
        e.refresh();
        show_mill(e);
        if (ended && read_item<uint8_t>(e, nolvex::NC_CLASS_CHANNEL, 51) == 0) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 1;
}

int run_mill_program(const NolvexExports& e, const MillOptions& o) {
    const int32_t init = e.initialize(o.bridge.c_str());
    std::printf("Nolvex_Initialize(\"%s\") = %d\n", o.bridge.c_str(), init);
    if (init != 0) return 1;
    const int32_t reset = e.reset(o.address3, o.address4);
    std::printf("Nolvex_Reset(%d, %d) = %d\n", o.address3, o.address4, reset);
    if (!reset_answered(reset, o.address3, o.address4)) {
        std::printf("Nolvex_Finalize = %d\n", e.finalize());
        return 1;
    }
    millExports = &e;
    std::printf("Nolvex_Open = %d\n", e.open(mill_notified));
    std::printf("Nolvex_Loaded = %d\n", e.loaded());
    uint8_t on = 1;
    e.request(nolvex::NC_OP_WRITE, nolvex::NC_CLASS_SYSTEM, 2, 0, 0, &on);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the first status cycles
    for (auto [tool, length] : o.lengths)
        std::printf("tool %d length %.4f = %d\n", tool, length,
                    e.request(nolvex::NC_OP_WRITE, nolvex::NC_CLASS_TOOL, 2, 0, static_cast<uint8_t>(tool), &length));
    const char* path = o.program.c_str();
    const int32_t selected = e.request(nolvex::NC_OP_WRITE, nolvex::NC_CLASS_CHANNEL, 52, 0, 0, &path);
    std::printf("program \"%s\" selected = %d\n", o.program.c_str(), selected);
    int result = 1;
    if (selected == 0 && print_channel_error(e)) {
        // The selection check refused the program: nothing runs.
    } else if (selected == 0) {
        uint8_t none = 0;
        std::printf("run = %d\n", e.request(nolvex::NC_OP_EXECUTE, nolvex::NC_CLASS_CHANNEL, 80, 0, 0, &none));
        result = follow(e, o.timeoutSeconds);
        if (print_channel_error(e)) result = 1;
        std::printf("%s X%.4f Y%.4f Z%.4f\n", result == 0 ? "ended" : "not ended",
                    read_item<double>(e, nolvex::NC_CLASS_AXIS, 8, 1),
                    read_item<double>(e, nolvex::NC_CLASS_AXIS, 8, 2),
                    read_item<double>(e, nolvex::NC_CLASS_AXIS, 8, 3));
    }
    std::printf("Nolvex_Close = %d\n", e.close());
    std::printf("Nolvex_Finalize = %d\n", e.finalize());
    millExports = nullptr;
    return result;
}

}  // namespace

int run_mill(int argc, char** argv) {
    MillOptions options;
    if (!parse_mill_options(argc, argv, options)) return mill_usage();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    platform::DynamicLibrary library = platform::DynamicLibrary::load(options.library);
    if (!library) {
        std::fprintf(stderr, "nolvexctl: %s\n", library.error().c_str());
        return 1;
    }
    return run_mill_program(nolvex::bind_nolvex_exports(library), options);
}

}  // namespace nolvexctl
