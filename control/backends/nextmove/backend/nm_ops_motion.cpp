// Drives, jogs and moves the kernel makes outside a program, and orienting
// the spindle: each is one node sent at once through its handler.
#include <cmath>

#include "control/backends/nextmove/backend/nm_backend.h"
#include "control/backends/shared/hw_direct_move.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

constexpr uint32_t kDrivesReadyMs = 1000;
constexpr const char* kAmpsText =
    "Amps could not be enabled, please try again.\nIf this problem persists, refer to your user's guide or "
    "contact Technical Support.";

}  // namespace

// Returns 1 at once if output 110 is already on. Otherwise it switches the drives on and polls
// status bit 3 for up to 1000 ms. A timeout sets the stop code, and the message box appears only
// when no program is running.
int nm_ctl_enable_drives(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    if (!device) return 0;
    if (device->IsOutputOn(110)) return 1;
    if (!device->EnableDrives(true, false)) return 0;
    const uint64_t deadline = platform::now_ms() + kDrivesReadyMs;
    for (;;) {
        // Tested before the deadline, so a bit that came on during the last sleep still counts.
        if (device->IsStatusBitSet(3)) return 1;
        if (platform::now_ms() >= deadline) break;
        platform::sleep_ms(1);
    }
    if (!ctx->HasRunFlags(RUN_RUNNING)) kernel_services().messageBox(kernel_services().translate(kAmpsText), false);
    ctx->stopCode = STOP_AMP_FAILURE;
    return 0;
}

// Drives that are already off count as success.
int nm_ctl_disable_drives(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    if (!device) return 0;
    if (!device->IsOutputOn(110)) return 1;
    return device->EnableDrives(false, false) ? 1 : 0;
}

int nm_ctl_move_to(ControlContext* ctx, const double target[4], double feed) {
    CNM* device = nm_device(ctx);
    if (!device) return 0;
    return hw_move_to(ctx, target, feed, 4, ctx->minDist, [&](QueueNode* node, uint8_t moving) {
        // Old completions are cleared before the send; clearing afterwards could discard the one
        // belonging to this move.
        device->ClearPendingCompletions();
        device->SetAxesInMotion(moving);
        return hw_send_now(ctx, node);
    });
}

int nm_ctl_jog(ControlContext* ctx, uint8_t axes, uint8_t negative) {
    return hw_ctl_jog(ctx, axes, negative, nm_ctl_move_to);
}

// Refuses while an axis is moving, 255 asking about all of them, or when the drives can't be
// enabled. Once allocated, the node is freed whether or not a block was made or sent.
int nm_ctl_orient_spindle(ControlContext* ctx, double angle, double speed) {
    CNM* device = nm_device(ctx);
    if (!device || ctl_moving_axes(ctx, 255) || !ctl_enable_drives(ctx, 1)) return 0;
    if (ctx->motionFlags.load() & 1) ctl_note_stop_position(ctx);
    QueueNode* node = hw_ctl_node_alloc(ctx);
    if (!node) return 0;
    double here[4];
    hw_current_positions(ctx, here);
    // The block carries the current position as its point, since orienting is not meant to move
    // the axes.
    node->block = block_new_spindle_orient(angle, speed, Point4{here[0], here[1], here[2], here[3]});
    int result = 0;
    if (node->block) {
        device->SetAxesInMotion(1);
        device->ClearPendingCompletions();
        result = hw_send_now(ctx, node);
    }
    hw_ctl_node_free(ctx, node);
    return result;
}

}  // namespace nextmove
