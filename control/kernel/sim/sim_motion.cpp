// Simulated axis motion: planning a move, starting it, and advancing the
// positions from the simulated clock whenever they are read.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/interp/limit_checks.h"
#include "control/kernel/sim/sim_backend.h"
#include "control/kernel/sim/sim_clock.h"
#include "platform/time/clock.h"

namespace {

// The record may be null for an axis without one, so callers test the result before using it.
SimAxisMotion* motion_of(ControlContext* ctx, int axis) { return static_cast<SimAxisMotion*>(ctx->axes[axis].motion); }

// Plans and motion records have room for four axes, so loops over them stop there even if the
// context has more.
int axis_limit(const ControlContext* ctx) {
    const int count = ctx->axisCount;
    return count < 4 ? count : 4;
}

// Milliseconds per length unit at a speed in units per minute. At least 1:
// a rate of 0 (speeds above 60000 per minute) would move an axis
// infinitely far.
int32_t rate_for(double speed) {
    // A speed of 1500 gives 40 ms per unit. Dropping the fraction makes some axes slightly too
    // fast: 7000 gives 8 instead of 8.57, which sim_update_positions evens out by stopping at the
    // target.
    const double rate = std::trunc(60000.0 / speed);
    // Written as a negation so that a NaN also ends up at 1.
    if (!(rate >= 1.0)) return 1;
    // The range is tested before the cast, because converting a double that does not fit an
    // int32_t is undefined.
    return rate > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                      : static_cast<int32_t>(rate);
}

int32_t duration_for(double delta, double speed) {
    // The extra millisecond makes up for the dropped fraction and keeps a tiny move from lasting 0
    // ms. A distance of 10 at speed 1500 takes 401 ms.
    const double ms = std::fabs(std::trunc(delta * 60000.0 / speed)) + 1.0;
    // Half the signed range keeps the difference between start and end positive when it is read as
    // a signed number, even after the tick count wraps.
    constexpr double kMax = std::numeric_limits<int32_t>::max() / 2;
    return static_cast<int32_t>(ms > kMax ? kMax : ms);
}

// A feed of zero or less would never arrive: such a move runs at the
// machine's smallest feed.
double usable_feed(const ControlContext* ctx, double feed) {
    if (feed > 0) return feed;
    return ctx->minFeed > 0 ? ctx->minFeed : 0.1;
}

}  // namespace

uint8_t sim_plan_move(ControlContext* ctx, SimNodeStorage& plan, const double start[4], const double end[4],
                      uint8_t mask, bool rapid, double feed) {
    double delta[4] = {0, 0, 0, 0};
    uint8_t moving = 0;
    for (int i = 0; i < axis_limit(ctx); ++i) {
        if (!(mask & (1u << i))) continue;
        double d = end[i] - start[i];
        if (std::fabs(d) < ctx->minDist) continue;
        const double stroke = ctx->axes[i].stroke;
        // The absolute value keeps the lower bound from exceeding the upper one, which std::clamp
        // requires, should a stroke be negative.
        d = std::clamp(d, -std::fabs(stroke), std::fabs(stroke));
        delta[i] = d;
        moving |= static_cast<uint8_t>(1u << i);
    }
    double speeds[4] = {0, 0, 0, 0};
    if (rapid) {
        // Each axis gets the full rapid feed, so axes with different distances arrive at different
        // times.
        for (double& s : speeds) s = usable_feed(ctx, ctx->rapidFeed);
    } else {
        const double f = usable_feed(ctx, std::min(feed, ctx->maxFeed));
        double squares = 0;
        for (int i = 0; i < 4; ++i) squares += delta[i] * delta[i];
        const double length = std::sqrt(squares);
        // Each axis gets its share of the feed, so that all arrive together. Distances 30 and 40
        // at feed 1000 have length 50, giving speeds 600 and 800 and 3001 ms for both. A length of
        // 0 would divide by zero, so the plain feed is used.
        for (int i = 0; i < 4; ++i) speeds[i] = length > 0 ? std::fabs(delta[i] * f / length) : f;
    }
    plan = SimNodeStorage{};
    plan.mask = moving;
    for (int i = 0; i < 4; ++i) {
        if (!(moving & (1u << i))) continue;
        // The sign of the rate carries the direction, and sim_update_positions relies on it for
        // the step and for the target test.
        plan.rate[i] = rate_for(speeds[i]) * (delta[i] < 0 ? -1 : 1);
        plan.duration[i] = duration_for(delta[i], speeds[i]);
        // Taken from the limited distance, not from the requested end, so the target agrees with
        // the duration.
        plan.target[i] = start[i] + delta[i];
    }
    return moving;
}

int sim_start_plan(ControlContext* ctx, const SimNodeStorage& plan) {
    std::lock_guard lock(ctl_position_lock());
    // One reading serves every axis, because separate readings could differ by the clock's noise
    // and start the axes apart. The lock is held throughout, so no position update sees a
    // half-started move.
    const uint32_t now = sim_clock_now();
    for (int i = 0; i < axis_limit(ctx); ++i) {
        if (!(plan.mask & (1u << i))) continue;
        SimAxisMotion* motion = motion_of(ctx, i);
        if (!motion) continue;
        motion->start = now;
        motion->end = now + static_cast<uint32_t>(plan.duration[i]);
        motion->rate = plan.rate[i];
        motion->target = plan.target[i];
        ctx->axes[i].moving = 1;
    }
    return 1;
}

int sim_update_positions(ControlContext* ctx) {
    std::lock_guard lock(ctl_position_lock());
    const uint32_t t = sim_clock_now();
    for (int i = 0; i < axis_limit(ctx); ++i) {
        AxisState& axis = ctx->axes[i];
        SimAxisMotion* motion = motion_of(ctx, i);
        // The rate is a divisor below, so a record that was never given one must be skipped.
        if (!axis.moving || !motion || motion->rate == 0) continue;
        const bool arrived = platform::tick_not_before(t, motion->end);
        // A late reading counts only up to the planned end. For 10 units at rate 40 from 1000 to
        // 1401, a reading at 1100 adds 2.5; one at 1500 uses 1401 and adds 7.525, and the total of
        // 10.025 is then cut to the target 10.
        const uint32_t stepEnd = arrived ? motion->end : t;
        if (arrived) axis.moving = 0;
        const double distance = static_cast<double>(static_cast<int32_t>(stepEnd - motion->start)) / motion->rate;
        if (distance != 0) {
            axis.position += distance;
            // The rounding of the duration and of the summed steps can carry
            // the axis past its target before the move ends; a move to a soft
            // limit would then trip the limit. A moving axis never passes it.
            if (motion->rate > 0 && axis.position > motion->target) axis.position = motion->target;
            if (motion->rate < 0 && axis.position < motion->target) axis.position = motion->target;
            axis.changed = 1;
        }
        // The next call measures from here, so no stretch of time is added to the position twice.
        motion->start = stepEnd;
    }
    return 1;
}

// Positions are left as last computed, so a caller that needs the true stopping point calls
// sim_update_positions first, as sim_hold_current_move does. The remaining motion data is ignored
// once the flag is 0.
int sim_stop_motion(ControlContext* ctx) {
    std::lock_guard lock(ctl_position_lock());
    for (int i = 0; i < axis_limit(ctx); ++i) {
        if (!ctx->axes[i].moving) continue;
        ctx->axes[i].moving = 0;
        ctx->axes[i].changed = 1;
    }
    return 1;
}

// Reads the flags without advancing anything: an axis whose time is up still counts as moving
// until the next sim_update_positions.
bool sim_any_axis_moving(ControlContext* ctx) {
    for (int i = 0; i < axis_limit(ctx); ++i)
        if (ctx->axes[i].moving) return true;
    return false;
}

uint8_t sim_moving_axes(ControlContext* ctx, uint8_t mask) {
    // A paused clock counts as standstill here, whereas sim_any_axis_moving still reports an axis
    // caught in the middle of its move.
    if (sim_clock_paused() || mask == 0) return 0;
    uint8_t moving = 0;
    for (int i = 0; i < axis_limit(ctx); ++i)
        if ((mask & (1u << i)) && ctx->axes[i].moving) moving |= static_cast<uint8_t>(1u << i);
    return moving;
}

namespace {

// Moves from the current positions to the target at once, as a feed move on
// the back-end's immediate node.
int run_immediate_move(ControlContext* ctx, const double target[4], double feed) {
    double start[4] = {0, 0, 0, 0};
    {
        std::lock_guard lock(ctl_position_lock());
        for (int i = 0; i < axis_limit(ctx); ++i) start[i] = ctx->axes[i].position;
    }
    SimNodeStorage plan;
    // Selects all axes, for example 7 for three; the planner drops those closer to their target
    // than the minimum distance.
    const uint8_t all = static_cast<uint8_t>((1u << axis_limit(ctx)) - 1);
    sim_plan_move(ctx, plan, start, target, all, false, feed);
    return sim_start_plan(ctx, plan);
}

}  // namespace

int sim_jog(ControlContext* ctx, uint8_t axes, uint8_t negative) {
    double start[4] = {0, 0, 0, 0};
    double target[4] = {0, 0, 0, 0};
    {
        std::lock_guard lock(ctl_position_lock());
        // Target starts as a copy of the position, so axes that are not jogged have no distance to
        // go.
        for (int i = 0; i < axis_limit(ctx); ++i) start[i] = target[i] = ctx->axes[i].position;
    }
    for (int i = 0; i < axis_limit(ctx); ++i) {
        if (!(axes & (1u << i))) continue;
        // A continuous jog aims a full stroke away, so it goes on until it is stopped, clipped or
        // has covered the stroke.
        const double distance = ctx->continuousJog ? ctx->axes[i].stroke : ctx->jogStep;
        target[i] += (negative & (1u << i)) ? -distance : distance;
    }
    // The jog is clipped only when soft limits are switched on and the machine is homed; otherwise
    // the target stays as computed.
    if (ctx->HasRunFlags(RUN_SOFT_LIMITS) && ctx->HasRunFlags(RUN_HOMED)) {
        LimitBox box{};
        uint32_t flags = LIMIT_CLIP;
        for (int i = 0; i < 3 && i < axis_limit(ctx); ++i) {
            box[i] = AxisLimits{ctx->axes[i].softLimitNeg, ctx->axes[i].softLimitPos};
            // The low bits name the axes whose box entries are filled in; three axes add 7 to the
            // clip flag. A fourth axis is not clipped.
            flags |= 1u << i;
        }
        limits_check_move(start, target, box, flags);
    }
    return run_immediate_move(ctx, target, ctx->linearFeed);
}

int sim_move_to(ControlContext* ctx, const double target[4], double feed) {
    return run_immediate_move(ctx, target, feed);
}
