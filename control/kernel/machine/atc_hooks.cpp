// The ten controller operations an active tool changer takes part in. Each
// hook finds the context's changer and lets it act; the changer's base
// behaviour then calls the operation the hook replaced.
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/core/kernel_services.h"

namespace {

constexpr const char* kAtcNotReady = "You cannot run a program until the ATC\ninitializes properly at program startup";

CATC* changer_of(ControlContext* ctx) { return ctx ? ctx->toolChanger : nullptr; }

// Verification runs and run-time estimates leave the changer and the
// back-end's run start and end alone.
bool bypassed(const ControlContext* ctx) { return ctx->HasRunFlags(RUN_VERIFY) || ctx->estimating; }

int hook_begin_run(ControlContext* ctx) {
    if (bypassed(ctx)) return 1;
    CATC* changer = changer_of(ctx);
    return changer ? changer->OnBeginRun(ctx) : 1;
}

int hook_end_run(ControlContext* ctx) {
    if (bypassed(ctx)) return 1;
    CATC* changer = changer_of(ctx);
    return changer ? changer->OnEndRun(ctx) : 1;
}

int hook_close(ControlContext* ctx) {
    CATC* changer = changer_of(ctx);
    return changer ? changer->OnClose(ctx) : 1;
}

int hook_fault_text(ControlContext* ctx, std::string& text) {
    CATC* changer = changer_of(ctx);
    return changer ? changer->OnFaultText(ctx, text) : 1;
}

int hook_comm_check(ControlContext* ctx, int value) {
    CATC* changer = changer_of(ctx);
    return changer ? changer->OnCommCheck(ctx, value) : 1;
}

int hook_enter_jog(ControlContext* ctx) {
    CATC* changer = changer_of(ctx);
    return changer ? changer->OnEnterJog(ctx) : 1;
}

int hook_save_config(ControlContext* ctx) {
    CATC* changer = changer_of(ctx);
    return changer ? changer->OnSaveConfig(ctx) : 1;
}

int hook_spindle_enabled(ControlContext* ctx) {
    CATC* changer = changer_of(ctx);
    if (changer && !changer->OnSpindleEnabled(ctx)) return 0;
    return ctx->HasRunFlags(RUN_SPINDLE_DISABLED) ? 0 : 1;
}

int hook_persist(ControlContext* ctx, int save) {
    CATC* changer = changer_of(ctx);
    return changer ? changer->OnPersist(ctx, save) : 1;
}

int hook_start_position(ControlContext* ctx, int32_t* result) {
    CATC* changer = changer_of(ctx);
    return changer ? changer->OnStartPosition(ctx, result) : 0;
}

// The hooked slots with their hooks, in the order they are saved and
// replaced: begin run, end run, close, fault text, link check, enter jog,
// save configuration, spindle enabled, persist, start position.
template <class Visit>
void for_each_hook(Visit visit) {
    visit(&ControllerOps::ops_begin_run, hook_begin_run);
    visit(&ControllerOps::ops_end_run, hook_end_run);
    visit(&ControllerOps::ops_close, hook_close);
    visit(&ControllerOps::ops_fault_text, hook_fault_text);
    visit(&ControllerOps::ops_comm_check, hook_comm_check);
    visit(&ControllerOps::ops_enter_jog, hook_enter_jog);
    visit(&ControllerOps::ops_save_config, hook_save_config);
    visit(&ControllerOps::ops_spindle_enabled, hook_spindle_enabled);
    visit(&ControllerOps::ops_persist, hook_persist);
    visit(&ControllerOps::ops_start_position, hook_start_position);
}

}  // namespace

void CATC::InstallHooks() {
    if (hooked_) return;  // a second pass would save the hooks as the originals
    ControllerOps* ops = ctl_writable_ops(ctx_);
    saved_ = ControllerOps{};
    for_each_hook([&](auto slot, auto hook) {
        saved_.*slot = ops->*slot;
        ops->*slot = hook;
    });
    hooked_ = ops;
}

// A changer that goes puts the operations back, so the context never calls
// into a changer that no longer exists.
void CATC::RemoveHooks() {
    if (!hooked_ || !ctx_ || ctx_->ownOps.get() != hooked_) return;
    for_each_hook([&](auto slot, auto) { hooked_->*slot = saved_.*slot; });
    hooked_ = nullptr;
}

int CATC::OnBeginRun(ControlContext* ctx) {
    if (!active) {
        kernel_services().messageBox(kernel_services().translate(kAtcNotReady), false);
        return 0;
    }
    runStation_ = currentStation_;
    m06Skipped = 0;
    runStationTools_ = stationTools_;
    return saved_.ops_begin_run ? saved_.ops_begin_run(ctx) : 1;
}

int CATC::OnEndRun(ControlContext* ctx) {
    if (IsDrawbarOpen() == 1) SetConfigVerified(0);
    const int collet = GetColletState();
    if (collet != COLLET_HOLDING && collet != COLLET_NO_SENSOR) {
        ctx->currentTool = 0;
        SetCurrentStation(ATC_STATION_NONE);
        ctl_refresh_tool_offset(ctx);
    }
    return saved_.ops_end_run ? saved_.ops_end_run(ctx) : 1;
}

int CATC::OnClose(ControlContext* ctx) { return saved_.ops_close ? saved_.ops_close(ctx) : 1; }

// Without a back-end operation the kernel keeps the spindle meter itself;
// the hook must not take that away.
int CATC::OnPersist(ControlContext* ctx, int save) {
    if (saved_.ops_persist) return saved_.ops_persist(ctx, save);
    kernel_services().spindleMeterPersist(save != 0, ctx->kind);
    return 1;
}

int CATC::OnFaultText(ControlContext* ctx, std::string& text) {
    return saved_.ops_fault_text ? saved_.ops_fault_text(ctx, text) : 1;
}

int CATC::OnCommCheck(ControlContext* ctx, int value) {
    return saved_.ops_comm_check ? saved_.ops_comm_check(ctx, value) : 1;
}

int CATC::OnEnterJog(ControlContext* ctx) { return saved_.ops_enter_jog ? saved_.ops_enter_jog(ctx) : 1; }

int CATC::OnSaveConfig(ControlContext* ctx) { return saved_.ops_save_config ? saved_.ops_save_config(ctx) : 1; }

int CATC::OnSpindleEnabled(ControlContext* ctx) {
    return saved_.ops_spindle_enabled ? saved_.ops_spindle_enabled(ctx) : 1;
}
