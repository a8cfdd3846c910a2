// Run flags, state and option bits, and the checks around them.
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/ctl_slots.h"
#include "control/kernel/core/kernel_services.h"

namespace {
// The string that tells the operator the machine must be homed first.
constexpr const char* kMustBeHomed = "The Machine must be homed first.";

// Sets or clears bits of an atomic word as one indivisible step, so a
// concurrent change of other bits is never lost. Returns the new word. Bits
// that already stand as asked are not written again (the run loop asks for
// the same state at every step).
uint32_t change_bits(std::atomic<uint32_t>& word, uint32_t mask, int on) {
    const uint32_t now = word.load();
    if ((now & mask) == (on ? mask : 0u)) return now;
    if (on) return word.fetch_or(mask) | mask;
    return word.fetch_and(~mask) & ~mask;
}
}  // namespace

uint32_t ctl_set_run_flags(ControlContext* ctx, uint32_t mask, int on) {
    if (has_slot(ctx, &ControllerOps::ops_on_run_flags) && !ctx->ops->ops_on_run_flags(ctx, mask, on)) return 0;
    return change_bits(ctx->runFlags, mask, on);
}

uint32_t ctl_replace_run_flags(ControlContext* ctx, uint32_t flags) {
    if (has_slot(ctx, &ControllerOps::ops_on_run_flags_replaced) && !ctx->ops->ops_on_run_flags_replaced(ctx, flags))
        return 0;
    ctx->runFlags = flags;
    return flags;
}

void ctl_set_state_flags(ControlContext* ctx, uint32_t mask, int on) { change_bits(ctx->state, mask, on); }

int ctl_set_option_flags(ControlContext* ctx, uint32_t mask, int on) {
    if (has_slot(ctx, &ControllerOps::ops_on_option_flags) && !ctx->ops->ops_on_option_flags(ctx, mask, on)) return 0;
    change_bits(ctx->optionFlags, mask, on);
    return 1;
}

int ctl_set_overrides_enabled(ControlContext* ctx, int on) {
    if (ctx->HasRunFlags(RUN_OVERRIDES_ENABLED) == (on != 0)) return 1;
    ctl_set_run_flags(ctx, RUN_OVERRIDES_ENABLED, on);
    return call_slot(ctx, &ControllerOps::ops_set_overrides, 1, on);
}

int ctl_set_homed(ControlContext* ctx, int on) {
    ctl_set_run_flags(ctx, RUN_HOMED, on);
    if (on == 1) kernel_services().clearHomingInvalid();
    return call_slot(ctx, &ControllerOps::ops_on_homed, 0, on);
}

int ctl_refresh_homed(ControlContext* ctx) {
    const int homed = call_slot(ctx, &ControllerOps::ops_is_homed, 0);
    ctl_set_run_flags(ctx, RUN_HOMED, homed);
    return ctx->HasRunFlags(RUN_HOMED) ? 1 : 0;
}

int ctl_require_homed(ControlContext* ctx) {
    if (ctx->HasRunFlags(RUN_HOMED)) return 1;
    kernel_services().messageBox(kernel_services().translate(kMustBeHomed), true);
    return 0;
}

int ctl_check_comm(ControlContext* ctx) {
    if (call_slot(ctx, &ControllerOps::ops_comm_check, 0, 1)) ctx->stopCode = STOP_NONE;
    if (ctx->stopCode != STOP_COMM_ERROR && ctx->HasRunFlags(RUN_HOMED)) ctl_refresh_homed(ctx);
    return ctx->stopCode == STOP_COMM_ERROR ? 0 : 1;
}

int ctl_comm_check_due(ControlContext* ctx) { return call_slot(ctx, &ControllerOps::ops_comm_check_due, 0); }

int ctl_fault_text(ControlContext* ctx, std::string& text) {
    if (!has_slot(ctx, &ControllerOps::ops_fault_text)) return 0;
    return ctx->ops->ops_fault_text(ctx, text);
}

int ctl_handle_stop(ControlContext* ctx) {
    if (call_slot(ctx, &ControllerOps::ops_handle_fault, 0)) return 1;
    const int code = ctx->stopCode;
    if (code == STOP_POS_LIMIT || code == STOP_NEG_LIMIT) {
        if (!ctx->limitOverride) return 0;
        ctx->stopCode = STOP_NONE;
        return 1;
    }
    if (code >= STOP_SUB_PARSE_ERROR && code <= STOP_SUB_NOT_FOUND && !ctx->HasRunFlags(RUN_SUBPROGRAMS))
        ctx->stopCode = STOP_SUB_DISABLED;
    return 0;
}
