// Inputs, outputs and machine functions.
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/ctl_slots.h"
#include "control/kernel/core/kernel_services.h"

namespace {

// Reads inputs and switches outputs through the back-end's slots, and turns input and output
// numbers into mapped numbers and display texts. Single switches go through ctl_set_output, which
// asks ctl_function_allowed first and adds the spindle's start and stop steps for output 0;
// setting a whole set ends in the same path unless the back-end has a slot of its own. Each path
// here that can stop the spindle notes the stop before the back-end acts, because the note is
// taken only while output 0 still reads as on.
constexpr int SPINDLE_OUTPUT = 0;
constexpr int REVERSE_OUTPUT = 8;

// The English words serve until ctl_load_default_texts replaces them with translated ones.
struct DefaultTexts {
    std::string output = "Output", input = "Input", on = "ON", off = "OFF";
};

DefaultTexts& default_texts() {
    static DefaultTexts texts;
    return texts;
}

// The spindle may not start: disabled, a limit tripped, or an interlock.
bool spindle_start_blocked(ControlContext* ctx) {
    // Read once, so both bit tests judge the same value. Bit 0 blocks the start in every case, bit
    // 1 only while the override state is absent: interlocks of 2 with STATE_INTERLOCK1_OVERRIDE
    // set does not block.
    const uint32_t interlocks = ctx->interlocks;
    return !ctl_spindle_enabled(ctx) || ctx->limitMask != 0 || (interlocks & 1) ||
           ((interlocks & 2) && !(ctx->state & STATE_INTERLOCK1_OVERRIDE));
}

std::string text_or(const DescriptionMap& map, int n, const std::string& fallback) {
    // The map's keys are 16 bits wide. Without this check 65536 would be cut to 0 and return the
    // text of entry 0.
    if (n >= 0 && n <= 0xFFFF) {
        auto it = map.find(static_cast<uint16_t>(n));
        if (it != map.end()) return it->second;
    }
    return fallback;
}

}  // namespace

void ctl_load_default_texts() {
    auto& t = kernel_services().translate;
    default_texts() = DefaultTexts{t("Output"), t("Input"), t("ON"), t("OFF")};
}

int ctl_read_inputs(ControlContext* ctx) { return call_slot(ctx, &ControllerOps::ops_read_inputs, 0); }

int ctl_read_outputs(ControlContext* ctx) { return call_slot(ctx, &ControllerOps::ops_read_outputs, 0); }

// Returns 1 whatever the slot reports, so a caller cannot learn of a failed poll from the result.
int ctl_poll_status(ControlContext* ctx) {
    // A verify run has no back-end to poll: no lock at every step.
    if (!has_slot(ctx, &ControllerOps::ops_poll_status)) return 1;
    std::lock_guard lock(ctl_status_lock());
    call_slot(ctx, &ControllerOps::ops_poll_status, 0);
    return 1;
}

// Called at every step of a run: a mask that is clear already is not
// written again.
void ctl_clear_limit_masks(ControlContext* ctx) {
    if (ctx->limitMask.load(std::memory_order_relaxed)) ctx->limitMask = 0;
    if (ctx->negLimitMask.load(std::memory_order_relaxed)) ctx->negLimitMask = 0;
    if (ctx->softLimitMask.load(std::memory_order_relaxed)) ctx->softLimitMask = 0;
}

// The masks are cleared before the poll, so that limits the poll reports are kept; the other order
// would wipe them.
int ctl_poll(ControlContext* ctx) {
    ctl_clear_limit_masks(ctx);
    return ctl_poll_status(ctx);
}

bool ctl_input_on(const ControlContext* ctx, int n) { return ctx->inputs.Test(n); }
bool ctl_output_is_on(const ControlContext* ctx, int n) { return ctx->outputs.Test(n); }
bool ctl_function_valid(const ControlContext* ctx, int n) { return ctx->validOutputs.Test(n); }

bool ctl_function_allowed(ControlContext* ctx, int n) {
    bool allowed = ctl_function_valid(ctx, n);
    // A run blocks manual switching, except while it is paused on a machine with
    // CAP_OUTPUTS_IN_PAUSE.
    const bool runBlocks =
        ctx->HasRunFlags(RUN_RUNNING) && !(ctx->HasRunFlags(RUN_PAUSED) && ctx->HasCapability(CAP_OUTPUTS_IN_PAUSE));
    if (runBlocks) {
        allowed = false;
    } else {
        if (n == SPINDLE_OUTPUT && ((ctx->interlocks & 3) || !ctl_spindle_enabled(ctx))) allowed = false;
        if (n == REVERSE_OUTPUT && ctx->spindleMode != 0) allowed = false;
    }
    // The back-end receives the verdict reached so far and its answer is final, so it can permit
    // what the rules above refuse, or the reverse.
    if (has_slot(ctx, &ControllerOps::ops_function_allowed))
        return ctx->ops->ops_function_allowed(ctx, n, allowed) != 0;
    return allowed;
}

int ctl_set_output(ControlContext* ctx, int n, int on) {
    // A machine that lacks an output does not stop a program: a refused
    // switch is not an error.
    if (!ctl_function_allowed(ctx, n)) return 1;
    if (n == SPINDLE_OUTPUT && on) {
        if (spindle_start_blocked(ctx)) return 1;
        // This can take as long as the spindle's run-down. A cancelled wait returns 0, unlike a
        // refused switch, which returns 1.
        if (!ctl_wait_spindle_start(ctx)) return 0;
        if (ctx->spindleFlags & 0x1) ctl_set_spindle_mode(ctx, 0);
    } else if (n == SPINDLE_OUTPUT) {
        // Must come before the slot call, which may clear the output that the note depends on.
        ctl_note_spindle_stop(ctx);
    }
    return call_slot(ctx, &ControllerOps::ops_set_output, 0, n, on);
}

// Switches only the outputs that differ, in rising order, so output 0 comes first. A refused
// output counts as done and the loop goes on; the first 0 ends it, and outputs switched before
// that stay as they are.
int ctl_set_outputs_from(ControlContext* ctx, const BitSet512& set) {
    for (int n = 0; n < 512; ++n) {
        const bool wanted = set.Test(n);
        if (wanted == ctx->outputs.Test(n)) continue;
        if (!ctl_set_output(ctx, n, wanted)) return 0;
    }
    return 1;
}

int ctl_set_outputs(ControlContext* ctx, const BitSet512& set) {
    if (has_slot(ctx, &ControllerOps::ops_set_outputs)) return ctx->ops->ops_set_outputs(ctx, &set);
    if (!ctl_enable_drives(ctx, 1)) return 0;
    // The caller's reference may lead to storage that changes while outputs are switched, so the
    // wanted states are fixed in a copy.
    const BitSet512 copy = set;
    return ctl_set_outputs_from(ctx, copy);
}

int ctl_outputs_off(ControlContext* ctx) {
    ctl_note_spindle_stop(ctx);
    return call_slot(ctx, &ControllerOps::ops_outputs_off, 0);
}

int ctl_end_outputs(ControlContext* ctx) {
    ctl_note_spindle_stop(ctx);
    return call_slot(ctx, &ControllerOps::ops_end_outputs, 0);
}

// Results are ignored, so one output that fails does not keep the others from being switched off.
void ctl_reset_aux_outputs(ControlContext* ctx) {
    for (uint16_t n : ctx->auxResetOutputs) ctl_set_output(ctx, n, 0);
}

int ctl_input_map(const ControlContext* ctx, int i) {
    // The count and the vector's size are separate values, so both bound the index. Outside them
    // the answer is -1, which the counting functions treat as not mapped.
    if (i < 0 || i >= ctx->inputCount || i >= static_cast<int>(ctx->inputMap.size())) return -1;
    return ctx->inputMap[i].mapTo;
}

int ctl_output_map(const ControlContext* ctx, int i) {
    if (i < 0 || i >= ctx->outputCount || i >= static_cast<int>(ctx->outputMap.size())) return -1;
    return ctx->outputMap[i].mapTo;
}

int ctl_count_mapped_inputs(const ControlContext* ctx) {
    int count = 0;
    for (int i = 0; i < ctx->inputCount; ++i) count += ctl_input_map(ctx, i) >= 0;
    return count;
}

int ctl_count_mapped_outputs(const ControlContext* ctx) {
    int count = 0;
    for (int i = 0; i < ctx->outputCount; ++i) count += ctl_output_map(ctx, i) >= 0;
    return count;
}

std::string ctl_input_name(const ControlContext* ctx, int n) {
    return text_or(ctx->inputText, n, default_texts().input);
}

std::string ctl_output_name(const ControlContext* ctx, int n) {
    return text_or(ctx->outputText, n, default_texts().output);
}

std::string ctl_input_state_text(const ControlContext* ctx, int n, int on) {
    return on ? text_or(ctx->inputOnText, n, default_texts().on) : text_or(ctx->inputOffText, n, default_texts().off);
}

std::string ctl_output_state_text(const ControlContext* ctx, int n, int on) {
    return on ? text_or(ctx->outputOnText, n, default_texts().on) : text_or(ctx->outputOffText, n, default_texts().off);
}
