#include "control/panels/jog_panel/jog_refusal.h"

#include <cstdio>
#include <mutex>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "platform/log/safe_format.h"

namespace {

constexpr const char* kOnLimitSwitch = "Jog %s refused: the axis is on its limit switch. Jog away from the limit.";
constexpr const char* kAtSoftLimit = "Jog %s refused: the axis is at its Soft Limit.";
// The soft limits bound the first three axes only.
constexpr int kLimitedAxes = 3;
// A position this close to a limit stands on it.
constexpr double kAtLimit = 1e-6;

std::string axis_names(const ControlContext* ctx, uint8_t axes, uint8_t negative) {
    std::string names;
    for (int i = 0; i < 4; ++i) {
        if (!(axes & (1u << i))) continue;
        if (!names.empty()) names += ' ';
        names += ctl_live_status(ctx).axisLetters[i] ? ctl_live_status(ctx).axisLetters[i] : "XYZA"[i];
        names += (negative & (1u << i)) ? '-' : '+';
    }
    return names;
}

std::string with_axes(const char* format, const std::string& axes) {
    // The translation comes from the language file: filled, never run as a format.
    return platform::format_message(kernel_services().translate(format), {axes});
}

// True when the soft limits leave no room for any of the axes.
bool all_at_soft_limit(const ControlContext* ctx, uint8_t axes, uint8_t negative) {
    const ControlLiveStatus live = ctl_live_status(ctx);
    if (!live.HasRunFlags(RUN_SOFT_LIMITS) || !live.HasRunFlags(RUN_HOMED)) return false;
    const ControlStatus status = ctl_status(ctx);  // the axes as one reading, under the position lock
    for (int i = 0; i < 4 && i < status.axisCount; ++i) {
        if (!(axes & (1u << i))) continue;
        if (i >= kLimitedAxes) return false;
        const AxisStatus& axis = status.axes[i];
        const bool down = (negative & (1u << i)) != 0;
        const bool stuck =
            down ? axis.position <= axis.softLimitNeg + kAtLimit : axis.position >= axis.softLimitPos - kAtLimit;
        if (!stuck) return false;
    }
    return true;
}

}  // namespace

std::string jog_refusal_reason(const ControlContext* ctx, uint8_t asked, uint8_t left, uint8_t negative) {
    if (!ctx || asked == 0) return {};
    if (left == 0) return with_axes(kOnLimitSwitch, axis_names(ctx, asked, negative));
    if (all_at_soft_limit(ctx, left, negative)) return with_axes(kAtSoftLimit, axis_names(ctx, left, negative));
    return {};
}
