#include "Lib/Nolvex/tools/decode_command.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Lib/Nolvex/image/text_field.h"
#include "Lib/Nolvex/model/macro_variables.h"
#include "Lib/Nolvex/model/work_offset_variables.h"
#include "Lib/Nolvex/tools/check_command.h"
#include "Lib/Nolvex/tools/interpreter_calls.h"
#include "platform/profile/text_convert.h"
#include "Lib/Nolvex/tools/terminal_text.h"
#include "Lib/Nolvex/turning/channel_buffer.h"
#include "Lib/Nolvex/turning/check_state.h"
#include "Lib/Nolvex/turning/interp_state.h"

namespace nolvexctl {

namespace {

using namespace nolvex;
using namespace nolvex::turning;

constexpr int kMaxQueries = 100000;  // a program that loops for ever still ends
// The check's macro time limit a run gets from a controller whose register
// 8/36 holds 0 (the limit is that register + 3000 ms).
constexpr int32_t kRunCheckTimeLimit = 3000;

// The broker library whose interpreter runs (empty: the built-in turning
// one), and whether its trace shows the modal codes.
struct TraceOptions {
    std::string library;
    bool modal = false;
};
TraceOptions trace;

int decode_usage() {
    std::fprintf(stderr,
                 "usage: nolvexctl decode [--inch] [--feed-per-minute] [--diameter] [--gsystem 0|1|2 (1)]\n"
                 "         [--tformat 0|1|2] [--block-skip] [--firmware TEXT] [--subprograms FOLDER/]\n"
                 "         [--tolerance MM] [--max-feed MM_PER_MIN] [--spindle RPM] [--work-offset CODE]\n"
                 "         [--messages EXT] [--peck-clearance MM] [--corner-mode N]\n"
                 "         [--tool N:NOSE_RADIUS:TIP] [--library NAME [--modal]] [--incremental-rotation]\n"
                 "         [--simultaneous-axes N] [--time-limit MS (3000)] PROGRAM\n");
    return 2;
}

// "N:R:TIP": nose radius R and tip direction TIP of tool-offset entry N.
bool set_tool(NCSharedMemory& image, const char* text) {
    int number = 0, tip = 0, used = 0;
    double radius = 0;
    if (std::sscanf(text, "%d:%lf:%d%n", &number, &radius, &tip, &used) != 3 || text[used] != '\0' || number < 1 ||
        number > kToolRecords || tip < 0 || tip > 255)
        return false;
    image.tools[number - 1].radiusGeometry = radius;
    image.tools[number - 1].tipDirection = static_cast<uint8_t>(tip);
    return true;
}

// The options with a value that only decode takes; false when it is none
// of them or its value is no fitting number.
bool take_decode_value(const std::string& arg, const char* value, NCSharedMemory& image) {
    NCChannelRecord& channel = image.channels[0];
    if (arg == "--firmware") {
        store_text(image.firmwareVersion, value);
        return true;
    }
    if (arg == "--tolerance") return platform::read_finite_number(value, image.arcTolerance);
    if (arg == "--max-feed") return platform::read_finite_number(value, channel.maximumFeed);
    if (arg == "--spindle") return platform::read_finite_number(value, channel.spindleSpeed);
    if (arg == "--peck-clearance") return platform::read_finite_number(value, image.peckClearance);
    if (arg == "--corner-mode") return platform::read_whole_number(value, 0, 255, image.cornerMode);
    if (arg == "--time-limit") return platform::read_whole_number(value, 0, INT32_MAX, image.macroTimeLimit);
    if (arg == "--tool") return set_tool(image, value);
    return false;
}

// The switches without a value that only decode takes.
bool take_decode_switch(const std::string& arg, NCSharedMemory& image) {
    if (arg == "--inch")
        image.inchDefault = 1;
    else if (arg == "--feed-per-minute")
        image.feedPerMinuteDefault = 1;
    else if (arg == "--diameter")
        image.diameterProgramming = 1;
    else if (arg == "--block-skip")
        image.channels[0].optionalBlockSkip = 1;
    else if (arg == "--incremental-rotation")
        image.incrementalRotation = 1;
    else if (arg == "--modal")
        trace.modal = true;
    else
        return false;
    return true;
}

bool parse_decode_options(int argc, char** argv, NCSharedMemory& image, std::string& program) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const Taken shared = parse_image_option(i, argc, argv, image);
        if (shared == Taken::Bad) return false;
        if (shared == Taken::Yes || take_decode_switch(arg, image)) continue;
        if (!arg.empty() && arg[0] != '-' && program.empty())
            program = arg;
        else if (i + 1 >= argc || !take_decode_value(arg, argv[++i], image))
            return false;
    }
    return !program.empty();
}

void print_feed_and_codes(const InterpreterRecord& r) {
    std::printf(" F %.4f", r.feed);
    if (r.spindleSpeed != 0) std::printf(" S %.0f", r.spindleSpeed);
    if (r.dwell != 0) std::printf(" dwell %.4f", r.dwell);
    for (const uint16_t m : r.mCode)
        if (m != 0xFFFF) std::printf(" M%u", m);
}

// The last record of a query says whether the stream waits or ends.
void print_stream_flags(bool last, const OutputBuffer& buffer) {
    if (last && buffer.stopLookAhead) std::printf(" sync");
    if (last && buffer.streamEnd) std::printf(" end");
    std::printf("\n");
}

void print_record(const InterpreterRecord& r, bool last, const OutputBuffer& buffer) {
    std::printf("line %d kind %d X %.4f Z %.4f", r.lineNumber, r.moveKind == 0xFFFF ? -1 : r.moveKind, r.endPosition[0],
                r.endPosition[2]);
    if (r.moveKind == 2 || r.moveKind == 3) std::printf(" I %.4f K %.4f", r.arcCentre[0], r.arcCentre[2]);
    print_feed_and_codes(r);
    print_stream_flags(last, buffer);
}

// The library trace: every axis, the arc centre, and on request the modal
// codes and the G81.4 words.
void print_full_record(const InterpreterRecord& r, bool last, const OutputBuffer& buffer) {
    std::printf("line %d kind %d", r.lineNumber, r.moveKind == 0xFFFF ? -1 : r.moveKind);
    static const char* const names[kAxes] = {"X", "Y", "Z", "A", "B", "C"};
    for (int a = 0; a < kAxes; ++a)
        if (a < 3 || r.endPosition[a] != 0) std::printf(" %s %.4f", names[a], r.endPosition[a]);
    if (r.moveKind == 2 || r.moveKind == 3)
        std::printf(" I %.4f J %.4f K %.4f", r.arcCentre[0], r.arcCentre[1], r.arcCentre[2]);
    print_feed_and_codes(r);
    if (r.hAxis != 0) std::printf(" H%d axis %d", r.hValue, r.hAxis);
    if (r.group[9] == 131)
        std::printf(" G81.4 T%d L%d P%d Q%d", r.cycleWords[0], r.cycleWords[1], r.cycleWords[2], r.cycleWords[3]);
    if (trace.modal) {
        std::printf(" modal");
        for (const uint16_t g : r.group) std::printf(" %u", g);
    }
    print_stream_flags(last, buffer);
}

// The interpreter reports what it met, which may be the consequence of a
// fault earlier on (an L word outside a sub-program call makes it open a
// sub-program file that is not there). The check a run starts with names
// such faults: its finding up to the interpreter's line is the cause.
void print_check_cause(NCSharedMemory& image) {
    NCChannelRecord& channel = image.channels[0];
    const int32_t errorLine = channel.errorLine;
    if (!CheckProgram(image) || channel.errorCode == 0 || channel.errorLine > errorLine) return;
    std::printf("cause: check code %d line %d %s\n", channel.errorCode, channel.errorLine,
                GbkToUtf8(channel.errorMessage).c_str());
}

// A loop that never ends keeps the interpreter inside one query for ever.
// The run refuses such a program before it starts: its check follows the
// loops until the macro time limit strikes (270). The decode does the same.
bool loops_past_the_time_limit(NCSharedMemory& image) {
    NCChannelRecord& channel = image.channels[0];
    if (!CheckProgram(image) || channel.errorCode != kCheckTimeLimit) {
        channel.errorCode = 0;
        channel.errorLine = 0;
        channel.errorMessage[0] = 0;
        return false;
    }
    std::printf("error %d line %d %s\n", channel.errorCode, channel.errorLine, GbkToUtf8(channel.errorMessage).c_str());
    return true;
}

int decode(NCSharedMemory& image) {
    if (loops_past_the_time_limit(image)) return 1;
    MacroVariables variables;
    OutputBuffer* buffer = nullptr;
    InterpreterCalls calls;
    if (!OpenInterpreter(trace.library, image, variables, false, calls, &buffer)) return 1;
    calls.reset();
    const auto print = trace.library.empty() ? print_record : print_full_record;
    for (int query = 0; query < kMaxQueries; ++query) {
        calls.query();
        for (int k = 0; k < buffer->recordCount; ++k) print(buffer->records[k], k + 1 == buffer->recordCount, *buffer);
        if (buffer->streamEnd) break;
        // The controller has caught up with the sync point.
        buffer->stopLookAhead = 0;
    }
    const NCChannelRecord& channel = image.channels[0];
    int status = 0;
    if (channel.errorCode != 0) {
        std::printf("error %d line %d %s\n", channel.errorCode, channel.errorLine,
                    GbkToUtf8(channel.errorMessage).c_str());
        status = 1;
    }
    calls.finish();
    if (status != 0) print_check_cause(image);
    return status;
}

}  // namespace

void StartInterpreter(NCSharedMemory& image, MacroVariables& variables, OutputBuffer** buffer, bool checking) {
    NCDecoding_Initialization(
        &image, buffer,
        [&image, &variables, checking](int n, double& value) {
            if (double* slot = WorkOffsetVariable(image, n)) {
                value = *slot;
                return 0;
            }
            return variables.read(n, value, checking);
        },
        [&image, &variables, checking](int n, double value) {
            if (double* slot = WorkOffsetVariable(image, n))
                *slot = value;
            else
                variables.write(n, value, checking);
        });
}

const std::string& LibraryOption() { return trace.library; }

Taken parse_image_option(int& i, int argc, char** argv, NCSharedMemory& image) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Taken::No;
    const char* value = argv[i + 1];
    bool good = true;
    if (arg == "--gsystem")
        good = platform::read_whole_number(value, 0, 2, image.gCodeSystem);
    else if (arg == "--tformat")
        good = platform::read_whole_number(value, 0, 2, image.tWordFormat);
    else if (arg == "--subprograms")
        store_text(image.subProgramFolder, value);
    else if (arg == "--work-offset")
        good = platform::read_whole_number(value, 0, 255, image.channels[0].modalCodes[10]);
    else if (arg == "--messages")
        store_text(image.messageFileExtension, value);
    else if (arg == "--library")
        trace.library = value;
    else if (arg == "--simultaneous-axes")
        good = platform::read_whole_number(value, 0, 255, image.simultaneousAxes);
    else if (arg == "--check-lines")
        good = platform::read_whole_number(value, 0, INT32_MAX, image.checkLineLimit);
    else
        return Taken::No;
    ++i;
    return good ? Taken::Yes : Taken::Bad;
}

int run_decode(int argc, char** argv) {
    auto image = std::make_unique<NCSharedMemory>();
    image->gCodeSystem = 1;
    image->channels[0].modalCodes[10] = 54;
    image->channels[0].maximumFeed = 100000;
    image->arcTolerance = 0.01;
    image->macroTimeLimit = kRunCheckTimeLimit;
    store_text(image->firmwareVersion, "30000000");
    std::string program;
    if (!parse_decode_options(argc, argv, *image, program)) return decode_usage();
    store_text(image->channels[0].programPath, program);
    return decode(*image);
}

}  // namespace nolvexctl
