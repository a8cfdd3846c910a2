#include "control/panels/setup_dialogs/goto_position.h"

#include <algorithm>
#include <cmath>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/geometry.h"
#include "control/kernel/interp/limit_checks.h"
#include "control/panels/fields/display_settings.h"
#include "control/panels/setup_dialogs/setup_rules.h"

namespace {

constexpr int kLinearAxes = 3;

int axis_count(const ControlContext* ctx) { return std::min<int>(ctx->axisCount, 4); }

// Axes X, Y, Z whose target differs from the machine position, as limit
// mask bits; -1 when no axis at all moves.
int moving_axes(const ControlContext* ctx, const double target[4]) {
    const double tolerance = geo_tolerance();
    int mask = 0;
    bool any = false;
    for (int i = 0; i < axis_count(ctx); ++i) {
        if (std::fabs(target[i] - ctx->axes[i].position) <= tolerance) continue;
        any = true;
        if (i < kLinearAxes) mask |= 1 << i;
    }
    return any ? mask : -1;
}

LimitBox soft_limit_box(const ControlContext* ctx) {
    LimitBox box{};
    for (int i = 0; i < std::min(axis_count(ctx), 4); ++i) box[i] = {ctx->axes[i].softLimitNeg, ctx->axes[i].softLimitPos};
    return box;
}

}  // namespace

std::string goto_line(const ControlContext* ctx, const double target[4], double feed, bool rapid,
                      const DisplayPrecision& precision) {
    const double unit = ctx->metric ? kMmPerInch : 1.0;
    std::string line = rapid ? "G0" : "G1F" + format_trimmed(feed * unit, precision.value);
    for (int i = 0; i < axis_count(ctx); ++i) {
        const double value = target[i] - ctx->positionShift[i];
        const bool rotary = i == 3;
        line += ctx->axisLetters[i] ? ctx->axisLetters[i] : ctx->axes[i].letter;
        line += format_trimmed(rotary ? value * ctx->dpi : value * unit, rotary ? precision.angle : precision.value);
    }
    return line;
}

int goto_position(ControlContext* ctx, const double target[4], double feed, bool rapid) {
    double end[4] = {target[0], target[1], target[2], target[3]};
    if (ctx->HasRunFlags(RUN_SOFT_LIMITS) && ctx->HasRunFlags(RUN_HOMED)) {
        ctl_update_positions(ctx);
        const int mask = moving_axes(ctx, end);
        if (mask < 0) return 1;
        double start[4] = {};
        for (int i = 0; i < axis_count(ctx); ++i) start[i] = ctx->axes[i].position;
        limits_check_move(start, end, soft_limit_box(ctx), LIMIT_CLIP | static_cast<uint32_t>(mask));
    }
    return ctl_run_direct_lines(ctx, {goto_line(ctx, end, feed, rapid, read_display_precision())});
}
