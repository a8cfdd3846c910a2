// The spindle: speed, start delay, modes, orientation and homing.
#include <algorithm>
#include <cmath>

#include "control/kernel/machine/backend_registry.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/ctl_slots.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/core/kernel_services.h"
#include "platform/time/clock.h"

namespace {
constexpr const char* kWaitingForSpindle = "Waiting for Spindle to Start...";
constexpr const char* kHomeSpindleLine = "M666.0";

// Puts the tool changer into its direct mode for the life of the scope.
class ChangerDirectMode {
public:
    explicit ChangerDirectMode(ControlContext* ctx) : changer_(ctx->toolChanger) {
        if (changer_) {
            saved_ = changer_->directMode;
            changer_->directMode = 1;
        }
    }
    ~ChangerDirectMode() {
        if (changer_) changer_->directMode = saved_;
    }

private:
    CATC* changer_;
    int saved_ = 0;
};
}  // namespace

int ctl_run_direct_lines(ControlContext* ctx, const std::vector<std::string>& lines) {
    ChangerDirectMode direct(ctx);
    return kernel_services().runLines(ctx, lines);
}

int ctl_set_spindle_speed(ControlContext* ctx, double rpm) {
    if (!(ctx->ioCapabilities & 1)) return 1;
    if (rpm < ctx->minSpindleSpeed) rpm = ctx->minSpindleSpeed;
    if (rpm > ctx->maxSpindleSpeed) rpm = ctx->maxSpindleSpeed;
    if (has_slot(ctx, &ControllerOps::ops_set_spindle_speed)) return ctx->ops->ops_set_spindle_speed(ctx, rpm);
    ctx->spindleSpeed = rpm;
    return 1;
}

namespace {

// Milliseconds the spindle still needs to run down; 0 once it has.
int32_t spindle_run_down_left(const ControlContext* ctx) {
    const uint32_t ready = ctx->spindleReadyTime.load();
    if (ready == kNoSpindleStop) return 0;
    const int32_t left = static_cast<int32_t>(ready - platform::tick_count());
    // A stop is never noted more than the delay ahead: further ahead, the
    // note is so old that the tick count has wrapped past it.
    return left > 0 && left <= ctx->spindleStartDelay ? left : 0;
}

}  // namespace

void ctl_note_spindle_stop(ControlContext* ctx) {
    if (!ctl_output_is_on(ctx, 0)) return;
    const uint32_t ready = platform::tick_count() + static_cast<uint32_t>(ctx->spindleStartDelay);
    // The one tick that reads as "no stop" is taken a millisecond earlier
    // (later would lie beyond the delay, where a note counts as stale).
    ctx->spindleReadyTime = ready == kNoSpindleStop ? ready - 1 : ready;
}

bool ctl_spindle_run_down_passed(const ControlContext* ctx) { return spindle_run_down_left(ctx) == 0; }

int ctl_wait_spindle_start(ControlContext* ctx) {
    const int delay = ctx->spindleStartDelay;
    if (delay == 0) return 1;
    KernelServices& services = kernel_services();
    services.progressBegin(services.translate(kWaitingForSpindle));
    bool cancelled = false;
    for (int32_t left = spindle_run_down_left(ctx); left > 0; left = spindle_run_down_left(ctx)) {
        const double percent = static_cast<double>(delay - left) * 100.0 / delay;
        if (!services.progressUpdate(static_cast<int>(std::lround(std::clamp(percent, 0.0, 100.0))))) {
            cancelled = true;
            break;
        }
    }
    services.progressEnd();
    return cancelled ? 0 : 1;
}

int ctl_spindle_enabled(ControlContext* ctx) {
    if (has_slot(ctx, &ControllerOps::ops_spindle_enabled)) return ctx->ops->ops_spindle_enabled(ctx);
    return ctx->HasRunFlags(RUN_SPINDLE_DISABLED) ? 0 : 1;
}

int ctl_set_spindle_mode(ControlContext* ctx, uint32_t mode) {
    if (ctx->spindleMode == mode) return 1;
    if (!call_slot(ctx, &ControllerOps::ops_set_spindle_mode, 0, mode)) return 0;
    ctx->spindleMode = mode;
    return 1;
}

uint32_t ctl_get_spindle_mode(ControlContext* ctx) { return ctx->spindleMode; }

int ctl_read_spindle_angle(ControlContext* ctx, double* angle) {
    return call_slot(ctx, &ControllerOps::ops_read_spindle_angle, 0, angle);
}

int ctl_orient_spindle(ControlContext* ctx, double angle, double speed) {
    return call_slot(ctx, &ControllerOps::ops_orient_spindle, 0, angle, speed);
}

int ctl_home_spindle(ControlContext* ctx) {
    if (!(ctx->spindleFlags & SPINDLE_NEEDS_HOMING)) return 0;
    if (ctx->spindleFlags & SPINDLE_HOMED) return 1;
    if (has_slot(ctx, &ControllerOps::ops_home_spindle)) {
        if (!ctx->ops->ops_home_spindle(ctx)) return 0;
        ctx->spindleFlags |= SPINDLE_HOMED;
        return 1;
    }
    // The MDI run waits for its end (pumping the user interface meanwhile).
    ctl_run_direct_lines(ctx, {std::string(kHomeSpindleLine) + "\r\n"});
    const int code = ctx->stopCode;
    if (code != STOP_NONE && code != STOP_NORMAL) return 0;
    return (ctx->spindleFlags & SPINDLE_HOMED) ? 1 : 0;
}

int ctl_spindle_dialog(ControlContext* ctx) {
    if (has_slot(ctx, &ControllerOps::ops_spindle_dialog)) return ctx->ops->ops_spindle_dialog(ctx);
    return kernel_services().spindleDialog(ctx);
}

void ctl_spindle_tracker_tick(ControlContext* ctx) {
    SpindleStateReader reader = ctl_spindle_state_reader();
    if (!reader) return;
    int oriented = 0;
    double speed = 0;
    reader(ctx, &oriented, &speed);
    int state = 0;
    if (oriented)
        state = 1;
    else if (speed < 0)
        state = 11;
    else if (speed > 0)
        state = 10;
    kernel_services().spindleMeterTick(state, std::fabs(speed));
}

std::string ctl_spindle_diag_code(ControlContext*) { return kernel_services().spindleMeterDiagCode(); }
