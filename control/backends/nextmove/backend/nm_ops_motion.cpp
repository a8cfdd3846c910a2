// Drives, jogs and moves the kernel makes outside a program, and orienting
// the spindle: each is one node sent at once through its handler.
#include <cmath>
#include <mutex>

#include "control/backends/nextmove/backend/nm_backend.h"
#include "control/backends/shared/hw_routines.h"
#include "control/kernel/command_records.h"
#include "control/kernel/ctl_functions.h"
#include "control/kernel/kernel_services.h"
#include "control/kernel/limit_checks.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

constexpr uint32_t kDrivesReadyMs = 1000;
constexpr const char* kAmpsText =
    "Amps could not be enabled, please try again.\nIf this problem persists, refer to your user's guide or "
    "contact Technical Support.";

void current_positions(ControlContext* ctx, double out[4]) {
    std::lock_guard lock(ctl_position_lock());
    for (int i = 0; i < 4; ++i) out[i] = i < ctx->axisCount ? ctx->axes[i].position : 0.0;
}

}  // namespace

int nm_send_now(ControlContext* ctx, QueueNode* node) {
    if (!node || !node->block || !ctx->handlers) return 0;
    const CommandHandler handler = ctx->handlers[node->block->type];
    if (!handler) return 0;
    node->handler = handler;
    handler(ctx, node, HM_QUEUED);
    if (!handler(ctx, node, HM_SEND)) return 0;
    return handler(ctx, node, HM_START);
}

int nm_ctl_enable_drives(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    if (!device) return 0;
    if (device->IsOutputOn(110)) return 1;
    if (!device->EnableDrives(true, false)) return 0;
    const uint64_t deadline = platform::now_ms() + kDrivesReadyMs;
    for (;;) {
        if (device->IsStatusBitSet(3)) return 1;
        if (platform::now_ms() >= deadline) break;
        platform::sleep_ms(1);
    }
    if (!ctx->HasRunFlags(RUN_RUNNING)) kernel_services().messageBox(kernel_services().translate(kAmpsText), false);
    ctx->stopCode = STOP_AMP_FAILURE;
    return 0;
}

int nm_ctl_disable_drives(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    if (!device) return 0;
    if (!device->IsOutputOn(110)) return 1;
    return device->EnableDrives(false, false) ? 1 : 0;
}

int nm_ctl_move_to(ControlContext* ctx, const double target[4], double feed) {
    CNM* device = nm_device(ctx);
    if (!device) return 0;
    QueueNode* node = hw_ctl_node_alloc(ctx);
    if (!node) return 0;
    if (ctx->motionFlags.load() & 1) ctl_note_stop_position(ctx);
    double start[4], end[4];
    current_positions(ctx, start);
    std::copy(start, start + 4, end);
    uint8_t moving = 0;
    for (int i = 0; i < ctx->axisCount && i < 4; ++i) {
        if (std::fabs(target[i] - start[i]) + 1e-9 < ctx->minDist) continue;
        end[i] = target[i];
        moving |= static_cast<uint8_t>(1u << i);
    }
    if (moving && ctx->HasRunFlags(RUN_SOFT_LIMITS) && ctx->HasRunFlags(RUN_HOMED)) {
        LimitBox box{};
        uint32_t flags = LIMIT_CLIP;
        for (int i = 0; i < 3 && i < ctx->axisCount; ++i) {
            box[i] = AxisLimits{ctx->axes[i].softLimitNeg, ctx->axes[i].softLimitPos};
            flags |= 1u << i;
        }
        if (limits_check_move(start, end, box, flags)) {
            for (int i = 0; i < 4; ++i) {
                if ((moving & (1u << i)) && std::fabs(end[i] - start[i]) <= ctx->minDist)
                    moving &= static_cast<uint8_t>(~(1u << i));
            }
        }
    }
    int result = 1;
    if (moving) {
        AxisPoint point{};
        for (int i = 0; i < 4; ++i) point.v[i] = end[i];
        point.mask = moving;
        point_set_kind(point, POINT_MACHINE);
        node->block = block_new_feed_move(point, feed, Point4{start[0], start[1], start[2], start[3]});
        if (node->block) {
            device->ClearPendingCompletions();
            device->SetAxesInMotion(moving);
            result = nm_send_now(ctx, node);
        }
    }
    hw_ctl_node_free(ctx, node);
    return result;
}

int nm_ctl_jog(ControlContext* ctx, uint8_t axes, uint8_t negative) {
    if (!ctl_enable_drives(ctx, 1)) return 0;
    if (ctx->motionFlags.load() & 1) ctl_note_stop_position(ctx);
    double target[4];
    current_positions(ctx, target);
    for (int i = 0; i < ctx->axisCount && i < 4; ++i) {
        if (!(axes & (1u << i))) continue;
        const double distance = ctx->continuousJog ? std::fabs(ctx->axes[i].stroke) : ctx->jogStep;
        target[i] += (negative & (1u << i)) ? -distance : distance;
    }
    return nm_ctl_move_to(ctx, target, ctx->linearFeed.load());
}

int nm_ctl_orient_spindle(ControlContext* ctx, double angle, double speed) {
    CNM* device = nm_device(ctx);
    if (!device || ctl_moving_axes(ctx, 255) || !ctl_enable_drives(ctx, 1)) return 0;
    if (ctx->motionFlags.load() & 1) ctl_note_stop_position(ctx);
    QueueNode* node = hw_ctl_node_alloc(ctx);
    if (!node) return 0;
    double here[4];
    current_positions(ctx, here);
    node->block = block_new_spindle_orient(angle, speed, Point4{here[0], here[1], here[2], here[3]});
    int result = 0;
    if (node->block) {
        device->SetAxesInMotion(1);
        device->ClearPendingCompletions();
        result = nm_send_now(ctx, node);
    }
    hw_ctl_node_free(ctx, node);
    return result;
}

}  // namespace nextmove
