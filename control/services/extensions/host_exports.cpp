/*
 * Gives extension libraries a C interface to the controller. Functions that need the context look
 * it up anew on each call. Input and output calls go to the NextMove access object when there is
 * one, and otherwise to the context's own sets or to a neutral result such as 0 or null. Raw
 * output numbers pass through a table that spreads them over three groups of device outputs, and a
 * shared image remembers the values written to them.
 */
#include "control/services/extensions/host_exports.h"

#include <atomic>

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/services/common/message_box.h"
#include "control/services/extensions/host_access.h"

namespace shell {
namespace {

// Raw output n (0..24) -> the NextMove output it drives: >= 0 an output of
// the device's set, -1..-11 the card's digital output -entry, -32 and below
// output (-entry - 32) of the second bank, -128 none.
constexpr int kRawOutputCount = 25;
// This value also lies in the second bank's range, so it must be tested first; the range test
// would take it for output 96 of that bank.
constexpr int kNoOutput = -128;
// The index is the raw output number. Raw 0 drives output 103 of the device's set, raw 3 (-3) card
// output 3, raw 18 (-38) second-bank output 6, and raw 14 nothing.
constexpr int kRawOutputMap[kRawOutputCount] = {103, 105,  2,  -3, 101, 1,   3,   -7,  -8,  -9, -10, -11, 0,
                                                8,   -128, 96, 97, 98,  -38, -39, -40, 102, 99, 100, 104};

// GetRawOutputs relies on this for card and second-bank outputs, whose state it does not ask of
// the device. Atomic bit operations keep writes to different outputs from losing each other.
std::atomic<uint32_t> raw_image{0};

ControlContext* context() { return ctl_get_context(); }

// Null when there is no context, when another back-end is active, or when no access object is
// installed. Callers take null as the sign to use their fallback.
NextMoveHostAccess* nextmove_device() {
    ControlContext* ctx = context();
    return ctx && ctx->kind == KIND_NEXTMOVE ? nextmove_host_access() : nullptr;
}

int set_nextmove_raw_output(NextMoveHostAccess& device, unsigned n, bool on) {
    // The index check comes before the table is read. A negative number passed by a C caller
    // arrives as a large unsigned one and is refused here too.
    if (n >= kRawOutputCount || kRawOutputMap[n] == kNoOutput) return 0;
    const int entry = kRawOutputMap[n];
    int result = 0;
    if (entry >= 0) {
        device.set_output(entry, on);
        result = 1;
    } else if (entry <= -32) {
        device.set_bank2_output(-entry - 32, on);
        result = 1;
    } else if (entry >= -11) {
        // Only the card can refuse a write; the other two groups have no result to pass on.
        result = device.set_card_output(-entry, on) ? 1 : 0;
    }
    // The image takes the requested value whatever the card answered. Raw numbers refused at the
    // top never get here, so their bits stay clear.
    const uint32_t bit = 1u << n;
    if (on)
        raw_image.fetch_or(bit);
    else
        raw_image.fetch_and(~bit);
    return result;
}

// The block type decides whether the end point is read from the line or the arc data. The returned
// pointer refers into the block and lasts no longer than it does; mask is left untouched when the
// result is null.
const Point4* block_end(const CommandBlock& block, uint8_t& mask) {
    switch (block.type) {
    case CMD_FEED_MOVE:
    case CMD_RAPID:
    case CMD_MACHINE_MOVE:
    case CMD_AUX_MOVE: mask = block.line.end.mask; return &block.line.end.v;
    case CMD_ARC_CW:
    case CMD_ARC_CCW: mask = block.arc.end.mask; return &block.arc.end.v;
    default: return nullptr;
    }
}

}  // namespace

uint32_t raw_output_image() { return raw_image.load(); }
void reset_raw_output_image() { raw_image.store(0); }

// Taking each function's address here creates the references that make the linker keep them. The
// table is static, so the returned pointer stays valid.
const HostExport* host_exports(int* count) {
    static const HostExport exports[] = {
        {"GetAppVersion", 101, reinterpret_cast<void*>(&GetAppVersion)},
        {"GetRawInputs", 200, reinterpret_cast<void*>(&GetRawInputs)},
        {"GetRawOutputs", 201, reinterpret_cast<void*>(&GetRawOutputs)},
        {"SetRawOutput", 202, reinterpret_cast<void*>(&SetRawOutput)},
        {"GetADC", 203, reinterpret_cast<void*>(&GetADC)},
        {"GetNMCritSection", 204, reinterpret_cast<void*>(&GetNMCritSection)},
        {"GetNMHandle", 205, reinterpret_cast<void*>(&GetNMHandle)},
        {"GetInputStateStruct", 206, reinterpret_cast<void*>(&GetInputStateStruct)},
        {"GetOutputStateStruct", 207, reinterpret_cast<void*>(&GetOutputStateStruct)},
        {"GetNMIOCritSection", 208, reinterpret_cast<void*>(&GetNMIOCritSection)},
        {"AddDetailInfo", 209, reinterpret_cast<void*>(&AddDetailInfo)},
        {"GetMainWindow", 210, reinterpret_cast<void*>(&GetMainWindow)},
        {"GetTargetPosition", 211, reinterpret_cast<void*>(&GetTargetPosition)},
        {"GetControlPointer", 212, reinterpret_cast<void*>(&GetControlPointer)},
        {"SetADC", 213, reinterpret_cast<void*>(&SetADC)},
        {"SetJogOverride", 214, reinterpret_cast<void*>(&SetJogOverride)},
        {"GetRunMode", 215, reinterpret_cast<void*>(&GetRunMode)},
    };
    if (count) *count = static_cast<int>(std::size(exports));
    return exports;
}

}  // namespace shell

using namespace shell;

extern "C" {

int GetAppVersion() { return kHostAppVersion; }

int GetRawInputs() {
    if (NextMoveHostAccess* device = nextmove_device()) return device->digital_input_word();
    ControlContext* ctx = context();
    return ctx ? static_cast<int>(ctx->inputs.Word(0)) : 0;
}

int GetRawOutputs() {
    if (NextMoveHostAccess* device = nextmove_device()) {
        uint32_t word = 0;
        const uint32_t image = raw_image.load();
        for (int n = 0; n < kRawOutputCount; ++n) {
            const int entry = kRawOutputMap[n];
            // Outputs of the device's set are read from the device, so changes made elsewhere show
            // up; the other groups report the last value written through SetRawOutput.
            const bool on = entry >= 0 ? device->output_on(entry) : (image >> n) & 1u;
            if (on) word |= 1u << n;
        }
        return static_cast<int>(word);
    }
    ControlContext* ctx = context();
    return ctx ? static_cast<int>(ctx->outputs.Word(0)) : 0;
}

int SetRawOutput(unsigned n, int on) {
    if (NextMoveHostAccess* device = nextmove_device()) return set_nextmove_raw_output(*device, n, on != 0);
    ControlContext* ctx = context();
    if (!ctx) return 0;
    // Numbers from 512 up are ignored. The result 1 on this path says only that a context exists.
    if (n < 512) ctx->outputs.Set(static_cast<int>(n), on != 0);
    return 1;
}

int GetADC(int channel) {
    NextMoveHostAccess* device = nextmove_device();
    // The mask yields the low 16 bits as 0 to 65535, so a reading of -1 comes back as 65535.
    return device ? device->analog_input(channel) & 0xFFFF : 0;
}

void* GetNMCritSection() {
    NextMoveHostAccess* device = nextmove_device();
    return device ? device->controller_lock() : nullptr;
}

int GetNMHandle() {
    // Calling this ends the program: the user sees the message, then the quit request is made.
    show_message("ERROR - GetNMHandle() Not Implemented", MB_OK | MB_ICONERROR);
    request_host_quit();
    return 0;
}

void* GetInputStateStruct() {
    if (NextMoveHostAccess* device = nextmove_device()) return device->input_image();
    ControlContext* ctx = context();
    return ctx ? &ctx->inputs : nullptr;
}

void* GetOutputStateStruct() {
    if (NextMoveHostAccess* device = nextmove_device()) return device->output_image();
    ControlContext* ctx = context();
    return ctx ? &ctx->outputs : nullptr;
}

void* GetNMIOCritSection() {
    NextMoveHostAccess* device = nextmove_device();
    return device ? device->io_lock() : nullptr;
}

int AddDetailInfo(const char* text) {
    NextMoveHostAccess* device = nextmove_device();
    if (!device || !text) return 0;
    device->add_detail_info(text);
    return 1;
}

uintptr_t GetMainWindow() { return host_main_window(); }

int GetTargetPosition(double* out) {
    ControlContext* ctx = context();
    const QueueNode* node = ctx ? ctx->current : nullptr;
    // Each link may be null, for instance with no current node. A result of 0 from here leaves out
    // unwritten.
    if (!node || !node->block || !out) return 0;
    uint8_t mask = 0;
    const Point4* end = block_end(*node->block, mask);
    if (!end) return 0;
    // The caller's array must hold four doubles. All four are written whatever the mask says, so
    // the mask returned tells which of them to use.
    for (int i = 0; i < 4; ++i) out[i] = (*end)[static_cast<size_t>(i)];
    return mask;
}

ControlContext* GetControlPointer() { return context(); }

int SetADC(int channel, int value) {
    if (NextMoveHostAccess* device = nextmove_device()) device->set_analog_output(channel, value);
    // The result is 0 whether or not a device took the value.
    return 0;
}

int SetJogOverride(int percent) {
    if (ControlContext* ctx = context()) ctl_set_jog_override(ctx, percent);
    return 0;
}

int GetRunMode() { return host_run_mode(); }

}  // extern "C"
