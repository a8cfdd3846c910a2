#include "Lib/Nolvex/tools/run_command.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Lib/Nolvex/host/host_poll.h"
#include "Lib/Nolvex/host/lifecycle.h"
#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/items/item_access.h"
#include "Lib/Nolvex/model/object_model.h"
#include "Lib/Nolvex/stream/channel_link.h"
#include "platform/profile/text_convert.h"
#include "Lib/Nolvex/tools/session_options.h"
#include "Lib/Nolvex/tools/terminal_text.h"

namespace nolvexctl {

namespace {

using namespace nolvex;

struct RunOptions : SessionOptions {
    double maximumFeed = 10000;
    std::string plc;  // the soft PLC's program file; none when empty
};

int run_usage() {
    std::fprintf(
        stderr,
        "usage: nolvexctl run [--bridge FILE.dll] [--address A.B] [--max-feed F] [--plc FILE.plc] [--timeout S] "
        "PROGRAM\n");
    return 2;
}

bool parse_run_options(int argc, char** argv, RunOptions& o) {
    return parse_session_options(argc, argv, o, [&o](const std::string& name, const char* value) {
        if (name == "--plc") {
            o.plc = value;
            return true;
        }
        return name == "--max-feed" && platform::read_finite_number(value, o.maximumFeed);
    });
}

const char* request_name(uint8_t kind) {
    switch (kind & 0x7F) {
    case kRequestM: return "M";
    case kRequestT: return "T";
    case kRequestS: return "S";
    default: return "?";
    }
}

// What the host shows while the program runs; every change is printed.
// The run has ended once the channel was seen stopped.
struct RunShown {
    int state = -1;
    int line = -1;
    bool ended = false;
};

// Shared with the host's callback, which knows nothing else.
RunShown runShown;

// The communication thread writes these fields while the tool reads them.
double x_of(NCSharedMemory& m) { return load_shared(m.axes[0].machinePosition); }
double z_of(NCSharedMemory& m) { return load_shared(m.axes[2].machinePosition); }

void show_state(NCSharedMemory& m) {
    const int state = load_shared(m.channels[0].channelState);
    if (state == runShown.state) return;
    std::printf("state %d\n", state);
    runShown.state = state;
    runShown.ended = runShown.ended || state == kChannelStopped;
}

void show_run(NCSharedMemory& m) {
    NCChannelRecord& c = m.channels[0];
    show_state(m);
    const int32_t line = load_shared(c.currentLineNumber);
    if (line != runShown.line && line > 0) {
        std::printf("line %d  X%.4f Z%.4f\n", line, x_of(m), z_of(m));
        runShown.line = line;
    }
}

// A run needs the drives the controller reports on: the communication
// thread decodes its status within a few cycles.
void wait_for_status(NCSharedMemory& m) {
    const int32_t first = load_shared(m.commCycleCounter);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (load_shared(m.commCycleCounter) - first < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The host's notifications: the parts counter is worth a line. The channel
// state is followed here too: the poll that tells of the stop at the end of
// the program may also serve its M30, whose reset leaves the stop before
// the tool looks again.
void run_notified(int32_t cls, int32_t id, int32_t, int32_t) {
    if (cls == NC_CLASS_CHANNEL && id == 100) show_state(*broker().image);
    if (cls == NC_CLASS_CHANNEL && id == 61)
        std::printf("parts %d\n", load_shared(broker().image->channels[0].partsCount));
}

void print_error(const NCChannelRecord& c) {
    if (c.errorCode != 0)
        std::printf("error %d line %d: %s\n", c.errorCode, c.errorLine, GbkToUtf8(c.errorMessage).c_str());
}

// The host's run: select (item 1/52), run (1/80), then poll every 10 ms;
// the poll serves the M, S and T requests and counts the parts.
int follow_run(NCSharedMemory& m, int timeoutSeconds) {
    Broker& b = broker();
    NCChannelRecord& c = m.channels[0];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        show_run(m);
        // The poll says what it served itself: a request may come and be
        // served between two looks at the channel. One the PLC took over is
        // seen going away.
        const uint32_t served = b.poll.servedCount;
        const uint8_t kind = load_shared(c.requestKind);
        const int32_t code = load_shared(c.requestCode);
        // The request of a stop is raised just after it: one poll more.
        const bool ended = runShown.ended;
        HostPoll(b);
        show_run(m);
        if (b.poll.servedCount != served)
            std::printf("request %s%d served\n", request_name(b.poll.servedKind), b.poll.servedCode);
        else if (kind != 0 && load_shared(c.requestKind) == 0)
            std::printf("request %s%d served\n", request_name(kind), code);
        if (ended && load_shared(c.requestKind) == 0) return c.errorCode != 0 ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 1;
}

// As the lathe host gives the broker its PLC: the program file (item 0/20),
// then the PLC switched on (0/19), which the load starts running.
void load_plc(const std::string& path) {
    const int32_t loaded = ItemWriteText({NC_CLASS_SYSTEM, 20, 0, 0}, path.c_str());
    const uint8_t on = 1;
    const int32_t enabled = ItemWrite({NC_CLASS_SYSTEM, 19, 0, 0}, &on, sizeof on);
    uint8_t state = 0;
    ItemRead({NC_CLASS_SYSTEM, 21, 0, 0}, &state, sizeof state);
    std::printf("PLC \"%s\" loaded = %d, enabled = %d, state %d\n", path.c_str(), loaded, enabled, state);
    if (state == 0) std::fprintf(stderr, "nolvexctl: the PLC program \"%s\" cannot be loaded\n", path.c_str());
}

int stream(const RunOptions& o) {
    Broker& b = broker();
    if (Initialize(o.bridge.c_str()) != 0) {
        std::fprintf(stderr, "nolvexctl: the bridge \"%s\" cannot be loaded\n", o.bridge.c_str());
        return 1;
    }
    const int32_t reset = Reset(o.address3, o.address4);
    std::printf("Nolvex_Reset(%d, %d) = %d\n", o.address3, o.address4, reset);
    if (!reset_answered(reset, o.address3, o.address4)) {
        Finalize();
        return 1;
    }
    std::printf("Nolvex_Open = %d\n", Open(run_notified));
    if (!o.plc.empty()) load_plc(o.plc);
    std::printf("Nolvex_Loaded = %d\n", Loaded());
    NCSharedMemory& m = *b.image;
    if (m.channels[0].maximumFeed <= 0) m.channels[0].maximumFeed = o.maximumFeed;
    const uint8_t on = 1;
    ItemWrite({NC_CLASS_SYSTEM, 2, 0, 0}, &on, sizeof on);
    wait_for_status(m);
    const int32_t selected = ItemWriteText({NC_CLASS_CHANNEL, 52, 0, 0}, o.program.c_str());
    std::printf("program \"%s\" selected = %d\n", o.program.c_str(), selected);
    int result = 1;
    if (selected == 0 && m.channels[0].errorCode != 0) {
        print_error(m.channels[0]);
    } else if (selected == 0) {
        std::printf("run = %d\n", ItemExecute({NC_CLASS_CHANNEL, 80, 0, 0}));
        result = follow_run(m, o.timeoutSeconds);
        print_error(m.channels[0]);
        std::printf(result == 0 ? "ended X%.4f Z%.4f\n" : "not ended X%.4f Z%.4f\n", x_of(m), z_of(m));
    }
    Close();
    Finalize();
    return result;
}

}  // namespace

int run_stream(int argc, char** argv) {
    RunOptions options;
    if (!parse_run_options(argc, argv, options)) return run_usage();
    // A run reports as it goes: each line is seen when it happens, also
    // through a pipe, and nothing is lost when the run is interrupted.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return stream(options);
}

}  // namespace nolvexctl
