/*
 * Keeps a JogMotion in step with what the back-end reports as moving. A request goes through
 * jog_stop_or_abort and reaches jog_start only when that returns false; a poll runs jog_poll and
 * then, while moving, jog_abort_at_limit.
 */
#include "control/panels/jog_panel/jog_motion.h"

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"

bool jog_stop_or_abort(ControlContext* ctx, JogMotion& motion, int position) {
    motion.moving = ctl_moving_axes(ctx, 0xF) != 0;
    if (position == kJogAbortPosition) {
        ctl_abort(ctx);
        return true;
    }
    if (!motion.moving) return false;
    if (position == kJogStopPosition && ctl_stop_motion(ctx)) {
        motion.stopPending = true;
        motion.moving = false;
    }
    // Other positions also end here while axes move, so a second key starts no jog.
    return true;
}

int jog_start(ControlContext* ctx, JogMotion& motion, uint8_t axes, uint8_t negative) {
    motion.axes = axes;
    motion.negative = negative;
    if (!ctl_jog(ctx, axes, negative)) return 1;
    motion.moving = true;
    return 0;
}

void jog_poll(ControlContext* ctx, JogMotion& motion) {
    motion.moving = ctl_moving_axes(ctx, 0xF) != 0;
    ctl_poll(ctx);
    ctl_publish_positions_if_changed(ctx);
}

bool jog_abort_at_limit(ControlContext* ctx, JogMotion& motion) {
    if (ctx->limitMask.load() == 0) return false;
    // All axes coming back from the filter means the jog leads away from the tripped switch and
    // may go on.
    if (ctl_filter_limited_axes(ctx, motion.axes, motion.negative) == motion.axes) return false;
    ctl_abort(ctx);
    motion.moving = false;
    return true;
}
