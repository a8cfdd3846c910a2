#include "control/panels/setup_dialogs/goto_position.h"

#include <algorithm>
#include <cmath>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/geometry.h"
#include "control/kernel/interp/limit_checks.h"
#include "control/panels/setup_dialogs/setup_rules.h"

namespace {

constexpr int kLinearAxes = 3;
// NC words carry their own decimals, not the readout's, so the move goes to
// the value typed; fixed decimals also keep tiny values out of exponent form,
// which the NC line parser may not take.
constexpr int kWordDecimals = 6;

int axis_count(const ControlContext* ctx) { return std::min<int>(ctl_live_status(ctx).axisCount, 4); }

// Axes X, Y, Z whose target differs from the machine position, as limit
// mask bits; -1 when no axis at all moves.
int moving_axes(const ControlContext* ctx, const double target[4]) {
    const double tolerance = geo_tolerance();
    int mask = 0;
    bool any = false;
    for (int i = 0; i < axis_count(ctx); ++i) {
        if (std::fabs(target[i] - ctl_status(ctx).axes[i].position) <= tolerance) continue;
        any = true;
        if (i < kLinearAxes) mask |= 1 << i;
    }
    return any ? mask : -1;
}

LimitBox soft_limit_box(const ControlContext* ctx) {
    LimitBox box{};
    for (int i = 0; i < std::min(axis_count(ctx), 4); ++i)
        box[i] = {ctl_status(ctx).axes[i].softLimitNeg, ctl_status(ctx).axes[i].softLimitPos};
    return box;
}

}  // namespace

std::string goto_line(const ControlContext* ctx, const double target[4], double feed, bool rapid) {
    const double unit = ctl_live_status(ctx).metric ? kMmPerInch : 1.0;
    std::string line = rapid ? "G0" : "G1F" + format_trimmed(feed * unit, kWordDecimals);
    for (int i = 0; i < axis_count(ctx); ++i) {
        const double value = target[i] - ctl_status(ctx).positionShift[i];
        const bool rotary = i == 3;
        line +=
            ctl_live_status(ctx).axisLetters[i] ? ctl_live_status(ctx).axisLetters[i] : ctl_status(ctx).axes[i].letter;
        line += format_trimmed(rotary ? value * ctl_live_status(ctx).dpi : value * unit, kWordDecimals);
    }
    return line;
}

int goto_position(ControlContext* ctx, const double target[4], double feed, bool rapid) {
    double end[4] = {target[0], target[1], target[2], target[3]};
    if (ctl_live_status(ctx).HasRunFlags(RUN_SOFT_LIMITS) && ctl_live_status(ctx).HasRunFlags(RUN_HOMED)) {
        ctl_update_positions(ctx);
        const int mask = moving_axes(ctx, end);
        if (mask < 0) return 1;
        double start[4] = {};
        for (int i = 0; i < axis_count(ctx); ++i) start[i] = ctl_status(ctx).axes[i].position;
        limits_check_move(start, end, soft_limit_box(ctx), LIMIT_CLIP | static_cast<uint32_t>(mask));
    }
    return ctl_run_direct_lines(ctx, {goto_line(ctx, end, feed, rapid)});
}
