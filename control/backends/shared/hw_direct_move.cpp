/*
 * Plans and starts single moves that belong to no program. A plan reads the axis positions, drops
 * axes with too little way to go, clips the end to the soft limits and keeps the axes left in
 * `moving`; the block built from it carries the same mask. Jogging only works out a target and
 * leaves the rest to the back-end's `move_to`.
 */
#include "control/backends/shared/hw_direct_move.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "control/kernel/core/command_records.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/interp/limit_checks.h"

namespace {

// With soft limits on a homed machine the end is pulled into the limits of
// X, Y and Z; an axis left within `dropTolerance` of its start then stays.
uint8_t clip_to_soft_limits(ControlContext* ctx, HwDirectMove& move, double dropTolerance) {
    LimitBox box{};
    uint32_t flags = LIMIT_CLIP;
    // Bit i of the flags goes with box[i]; a fourth axis gets no limit here even when it moves.
    for (int i = 0; i < 3 && i < ctx->axisCount; ++i) {
        box[i] = AxisLimits{ctx->axes[i].softLimitNeg, ctx->axes[i].softLimitPos};
        flags |= 1u << i;
    }
    uint8_t moving = move.moving;
    if (!limits_check_move(move.start, move.end, box, flags)) return moving;
    // Trimmed only after the clip: with a tolerance of 0.001, an axis at 10 sent to 12 but limited
    // to 10 now ends where it started and loses its bit.
    for (int i = 0; i < 4; ++i) {
        if ((moving & (1u << i)) && std::fabs(move.end[i] - move.start[i]) <= dropTolerance)
            moving &= static_cast<uint8_t>(~(1u << i));
    }
    return moving;
}

}  // namespace

void hw_current_positions(ControlContext* ctx, double out[4]) {
    // hw_store_positions writes under the same lock, so the values copied here are not a mix of
    // two of its updates.
    std::lock_guard lock(ctl_position_lock());
    for (int i = 0; i < 4; ++i) out[i] = i < ctx->axisCount ? ctx->axes[i].position : 0.0;
}

int hw_send_now(ControlContext* ctx, QueueNode* node) {
    if (!node || !node->block || !ctx->handlers) return 0;
    const CommandHandler handler = ctx->handlers[node->block->type];
    if (!handler) return 0;
    node->handler = handler;
    handler(ctx, node, HM_QUEUED);
    // A 0 from the send ends the sequence before HM_START; the answer to HM_QUEUED does not count.
    if (!handler(ctx, node, HM_SEND)) return 0;
    return handler(ctx, node, HM_START);
}

HwDirectMove hw_plan_direct_move(ControlContext* ctx, const double target[4], int axisLimit, double dropTolerance) {
    if (ctx->motionFlags.load() & 1) ctl_note_stop_position(ctx);
    HwDirectMove move;
    hw_current_positions(ctx, move.start);
    std::copy(move.start, move.start + 4, move.end);
    for (int i = 0; i < axisLimit && i < ctx->axisCount && i < 4; ++i) {
        // The 1e-9 absorbs rounding: with a minDist of 0.001, a distance that computes as
        // 0.0009999999 still moves.
        if (std::fabs(target[i] - move.start[i]) + 1e-9 < ctx->minDist) continue;
        move.end[i] = target[i];
        move.moving |= static_cast<uint8_t>(1u << i);
    }
    if (move.moving && ctx->HasRunFlags(RUN_SOFT_LIMITS) && ctx->HasRunFlags(RUN_HOMED))
        move.moving = clip_to_soft_limits(ctx, move, dropTolerance);
    return move;
}

CommandBlock* hw_direct_move_block(const HwDirectMove& move, double feed) {
    AxisPoint point{};
    for (int i = 0; i < 4; ++i) point.v[i] = move.end[i];
    point.mask = move.moving;
    point_set_kind(point, POINT_MACHINE);
    const double* s = move.start;
    return block_new_feed_move(point, feed, Point4{s[0], s[1], s[2], s[3]});
}

int hw_ctl_jog(ControlContext* ctx, uint8_t axes, uint8_t negative,
               int (*move_to)(ControlContext*, const double target[4], double feed)) {
    if (!ctl_enable_drives(ctx, 1)) return 0;
    if (ctx->motionFlags.load() & 1) ctl_note_stop_position(ctx);
    double target[4];
    hw_current_positions(ctx, target);
    for (int i = 0; i < ctx->axisCount && i < 4; ++i) {
        if (!(axes & (1u << i))) continue;
        // Direction comes from `negative` alone, hence the fabs on the stroke: a step of 0.5 from
        // position 2 gives 1.5 with the bit set, 2.5 without.
        const double distance = ctx->continuousJog ? std::fabs(ctx->axes[i].stroke) : ctx->jogStep;
        target[i] += (negative & (1u << i)) ? -distance : distance;
    }
    return move_to(ctx, target, ctx->linearFeed.load());
}
