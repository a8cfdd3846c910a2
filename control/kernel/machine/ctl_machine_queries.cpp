// Single answers about the machine for callers above the kernel, which do
// not see the record: its collaborators, input words, output states, tool
// offsets and the tool changer's state.

#include <atomic>

#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"

// Lets callers read and set parts of the machine record through functions. Many of these accept a
// null context and answer with a neutral value, but the map queries and the clearance check need a
// real one. The program pointer is the one item exchanged through atomic access.
PositionServer* ctl_position_server(ControlContext* ctx) { return ctx ? ctx->positionServer : nullptr; }

ProgramText* ctl_program(const ControlContext* ctx) {
    if (!ctx) return nullptr;
    // Pairs with the release store in ctl_set_program: a thread that sees the new pointer also
    // sees what was written to the program before it was stored. The const_cast is there because
    // atomic_ref is formed on a non-const pointer.
    return std::atomic_ref(const_cast<ProgramText*&>(ctx->program)).load(std::memory_order_acquire);
}

void ctl_set_program(ControlContext* ctx, ProgramText* program) {
    if (ctx) std::atomic_ref(ctx->program).store(program, std::memory_order_release);
}

uint32_t ctl_input_word(const ControlContext* ctx, int word) { return ctx ? ctx->inputs.Word(word) : 0; }

BitSet512 ctl_outputs_state(const ControlContext* ctx) { return ctx ? ctx->outputs : BitSet512{}; }

int ctl_io_map_size(const ControlContext* ctx, bool inputs) {
    return static_cast<int>(inputs ? ctx->inputMap.size() : ctx->outputMap.size());
}

// The index is not checked here; i must lie from 0 to below ctl_io_map_size for the same choice of
// inputs.
int ctl_io_toolbar_button(const ControlContext* ctx, bool inputs, int i) {
    return inputs ? ctx->inputMap[i].toolbarButton : ctx->outputMap[i].toolbarButton;
}

double ctl_tool_offset(const ControlContext* ctx, size_t index) {
    return ctx && index < ctx->toolOffsets.size() ? ctx->toolOffsets[index] : 0.0;
}

size_t ctl_tool_offset_count(const ControlContext* ctx) { return ctx ? ctx->toolOffsets.size() : 0; }

// With no context or no tool changer there is nothing to verify, so the answer is true.
bool ctl_atc_config_verified(const ControlContext* ctx) {
    return !ctx || !ctx->toolChanger || ctx->toolChanger->configVerified;
}

bool ctl_atc_clearance_ok(ControlContext* ctx) { return !ctx->toolChanger || ctx->toolChanger->CheckClearance(); }
