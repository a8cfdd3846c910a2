// Motion, positions, offsets and their publication.
#include <cmath>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/ctl_slots.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/machine/position_server.h"
#include "control/kernel/machine/queue_target.h"

namespace {
// Passes motion commands to the back-end's slots and keeps the record's motion flags, positions
// and offsets in step with them. Position updates raise a changed mark; publishing later takes
// that mark and sends the changed axes to the position server. The program position is the machine
// position minus positionShift, which combines the set-position offset, the active work offset and
// the tool length. Updating and publishing share the position lock, so a publisher does not read
// axes halfway through an update.
constexpr uint8_t MOTION_STOPPED = 0x1;
constexpr uint8_t DRIVES_ENABLED = 0x2;

void mark_stopped_and_disabled(ControlContext* ctx) {
    ctx->motionFlags = static_cast<uint8_t>((ctx->motionFlags | MOTION_STOPPED) & ~DRIVES_ENABLED);
}
}  // namespace

// One lock for all contexts. It is recursive, so a thread that already holds it can call
// ctl_update_positions without blocking itself.
std::recursive_mutex& ctl_position_lock() {
    static std::recursive_mutex lock;
    return lock;
}

std::recursive_mutex& ctl_status_lock() {
    static std::recursive_mutex lock;
    return lock;
}

int ctl_stop_motion(ControlContext* ctx) {
    // Set before the back-end is called, so the flag stands even if the slot is empty or fails.
    ctx->motionFlags |= MOTION_STOPPED;
    return call_slot(ctx, &ControllerOps::ops_stop_motion, 0);
}

int ctl_end_stop(ControlContext* ctx) {
    mark_stopped_and_disabled(ctx);
    return call_slot(ctx, &ControllerOps::ops_end_stop, 0);
}

int ctl_abort(ControlContext* ctx) {
    mark_stopped_and_disabled(ctx);
    // Noted before the abort, which may switch off the output that the note checks.
    ctl_note_spindle_stop(ctx);
    return call_slot(ctx, &ControllerOps::ops_abort, 0);
}

int ctl_enable_drives(ControlContext* ctx, int on) {
    // Enabling drives already marked as enabled succeeds without a back-end call; disabling is
    // sent every time.
    if (on && (ctx->motionFlags & DRIVES_ENABLED)) return 1;
    const int result = on ? call_slot(ctx, &ControllerOps::ops_enable_drives, 0)
                          : call_slot(ctx, &ControllerOps::ops_disable_drives, 0);
    // Only a successful enable sets the flag. After a failed one it stays clear, so the next
    // enable reaches the back-end again.
    if (on && result)
        ctx->motionFlags |= DRIVES_ENABLED;
    else
        ctx->motionFlags &= static_cast<uint8_t>(~DRIVES_ENABLED);
    return result;
}

void ctl_note_stop_position(ControlContext* ctx) {
    ctx->motionFlags &= static_cast<uint8_t>(~MOTION_STOPPED);
    // Takes the positions as last read; it does not ask the back-end for new ones.
    for (int i = 0; i < ctx->axisCount && i < 4; ++i) ctx->stopPosition[i] = ctx->axes[i].position;
}

// Returns the axes of the mask that may still move. With mask 3, directions 1, limitMask 1 and
// negLimitMask 1, axis 0 would move toward its tripped switch and is removed, giving 2; with
// negLimitMask 0 it moves away from the switch and the result stays 3.
uint8_t ctl_filter_limited_axes(ControlContext* ctx, uint8_t mask, uint8_t directions) {
    if (ctx->interlocks & 1) return 0;
    // Both masks are read once, so every axis is judged on the same values.
    const uint8_t limited = ctx->limitMask;
    const uint8_t negative = ctx->negLimitMask;
    uint8_t allowed = mask;
    for (int i = 0; i < 8; ++i) {
        const uint8_t bit = static_cast<uint8_t>(1u << i);
        // A tripped switch stops motion toward it: the axis is removed when
        // the switch's end equals the direction of motion.
        if ((mask & bit) && (limited & bit) && ((negative & bit) == (directions & bit)))
            allowed = static_cast<uint8_t>(allowed & ~bit);
    }
    return allowed;
}

int ctl_jog(ControlContext* ctx, uint8_t mask, uint8_t directions) {
    return call_slot(ctx, &ControllerOps::ops_jog, 0, mask, directions);
}

uint8_t ctl_moving_axes(ControlContext* ctx, uint8_t mask) {
    return call_slot(ctx, &ControllerOps::ops_moving_axes, uint8_t{0}, mask);
}

int ctl_apply_jog_settings(ControlContext* ctx) { return call_slot(ctx, &ControllerOps::ops_jog_settings, 0); }

int ctl_move_to(ControlContext* ctx, const double target[4], double feed) {
    return call_slot(ctx, &ControllerOps::ops_move_to, 0, target, feed);
}

int ctl_update_positions(ControlContext* ctx) {
    std::lock_guard lock(ctl_position_lock());
    // The mark is set while the lock is held. A publisher that takes it at once then waits for the
    // lock, and so reads the finished update.
    ctx->positionsChanged = 1;
    return call_slot(ctx, &ControllerOps::ops_update_positions, 0);
}

int ctl_set_position(ControlContext* ctx, const double values[4]) {
    // The offsets are worked out from a fresh reading; if that fails they stay untouched.
    if (!ctl_update_positions(ctx)) return 0;
    for (int i = 0; i < ctx->axisCount && i < 4; ++i) {
        const double machine = ctx->axes[i].position;
        const double shift = ctx->positionShift[i];
        const double setOffset = ctx->g92Offset[i];
        // The set-position offset takes up the whole change, so that the
        // program position (machine - shift) becomes the wanted value.
        const double x = machine - shift + setOffset - values[i];
        ctx->positionShift[i] = shift + x - setOffset;
        ctx->g92Offset[i] = x;
    }
    // The shift is already in the record; null means publish it and mark the positions changed.
    ctl_set_position_shift(ctx, nullptr);
    return 1;
}

void ctl_set_position_shift(ControlContext* ctx, const double* shift) {
    if (shift)
        for (int i = 0; i < ctx->axisCount && i < 4; ++i) ctx->positionShift[i] = shift[i];
    if (ctx->positionServer) ctx->positionServer->SetPositionShift(ctx->positionShift.data());
    ctx->positionsChanged = 1;
}

void ctl_refresh_tool_offset(ControlContext* ctx) {
    double length[4];
    ctl_tool_length_point(ctx, ctx->currentTool, length);
    const int system = ctx->activeSystem;
    // An unknown work system contributes 0 instead of reading outside the table. Offsets of 1, 100
    // and 50 for set position, work and length give a shift of 151.
    const bool known = system >= 0 && system < static_cast<int>(ctx->workOffsets.size());
    for (int i = 0; i < 4; ++i) {
        const double work = known ? ctx->workOffsets[system][i] : 0.0;
        ctx->positionShift[i] = ctx->g92Offset[i] + work + length[i];
    }
    if (ctx->positionServer) ctx->positionServer->SetPositionShift(ctx->positionShift.data());
}

void ctl_sync_interp_position(ControlContext* ctx) {
    // The result is not checked: if the update fails, the interpreter gets the last known
    // positions.
    ctl_update_positions(ctx);
    double positions[4] = {0, 0, 0, 0};
    for (int i = 0; i < ctx->axisCount && i < 4; ++i) positions[i] = ctx->axes[i].position;
    kernel_services().syncInterpPosition(ctx, positions);
}

// A difference equal to the tolerance still counts as within.
int ctl_positions_within(ControlContext* ctx, const double* a, const double* b, double tolerance) {
    for (int i = 0; i < ctx->axisCount && i < 4; ++i)
        if (std::fabs(a[i] - b[i]) > tolerance) return 0;
    return 1;
}

void ctl_publish_positions(ControlContext* ctx, uint32_t mask) {
    PositionServer* server = ctx->positionServer;
    if (!server) return;
    if (server->ActiveSystem() != ctx->activeSystem) server->SetActiveSystem(ctx->activeSystem);
    double values[4] = {0, 0, 0, 0};
    double machine[4] = {0, 0, 0, 0};
    uint32_t included = 0;
    {
        std::lock_guard lock(ctl_position_lock());
        for (int i = 0; i < ctx->axisCount && i < 4; ++i) {
            AxisState& axis = ctx->axes[i];
            machine[i] = axis.position;
            // The mask is tested first, so an axis left out keeps its changed mark for a later
            // call.
            if (!(mask & (1u << i)) || !axis.changed.exchange(0)) continue;
            values[i] = axis.position;
            included |= 1u << i;
        }
    }
    // The server is called after the lock is released, so its work does not hold up position
    // updates.
    if (included) server->SetPositions(values, included);
    // The end of the move under way; with none (between runs, after a jog)
    // the machine is where it is going, so nothing is left to go.
    double target[4];
    uint8_t targetAxes = 0;
    if (!queue_target_get(target, targetAxes))
        for (int i = 0; i < 4; ++i) target[i] = machine[i];
    server->SetTarget(target);
}

// The exchange takes the mark before the positions are read, so an update that arrives during
// publishing raises it again and is sent next time.
void ctl_publish_positions_if_changed(ControlContext* ctx) {
    // Read first: the exchange (a locked write) only when there is news.
    if (ctx->positionsChanged.load(std::memory_order_relaxed) && ctx->positionsChanged.exchange(0))
        ctl_publish_positions(ctx, 0xF);
}

void ctl_publish_state(ControlContext* ctx) {
    if (ctx->positionServer) ctx->positionServer->SetState(ctx->metric ? 0 : 1);
}

void ctl_publish_work_offsets(ControlContext* ctx) {
    PositionServer* server = ctx->positionServer;
    if (!server) return;
    // Starts out value-initialised, so systems the record does not hold are sent as zeros.
    WorkOffsetBlock block{};
    for (int n = 0; n < POSITION_WORK_SYSTEMS && n < static_cast<int>(ctx->workOffsets.size()); ++n)
        block[n] = ctx->workOffsets[n];
    server->SetWorkOffsets(block);
    server->SetActiveSystem(ctx->activeSystem);
    server->SetPositionShift(ctx->positionShift.data());
}

int ctl_set_units(ControlContext* ctx, int metric) {
    // Stored first, so the state sent out and the hooks called below find the new units in the
    // record.
    ctx->metric = static_cast<uint8_t>(metric);
    ctl_publish_state(ctx);
    call_slot_void(ctx, &ControllerOps::ops_on_units);
    call_slot_void(ctx, &ControllerOps::ops_on_units_done);
    kernel_services().unitsChanged(ctx);
    return 1;
}

void ctl_enter_jog_mode(ControlContext* ctx) {
    ctx->motionFlags |= MOTION_STOPPED;
    // The result is ignored: a refused output does not keep jog mode from being entered.
    ctl_set_output(ctx, 208, 1);
    ctl_set_jog_override(ctx, 100);
    call_slot(ctx, &ControllerOps::ops_enter_jog, 0);
}

int ctl_leave_jog_mode(ControlContext* ctx) {
    ctl_set_output(ctx, 208, 0);
    ctl_set_jog_override(ctx, 100);
    return call_slot(ctx, &ControllerOps::ops_leave_jog, 0);
}

// Takes a percentage and stores a factor, so 50 becomes 0.5, which is also what the slot receives.
// The feed and spindle overrides below take the factor itself.
void ctl_set_jog_override(ControlContext* ctx, double percent) {
    ctx->jogOverride = percent / 100.0;
    call_slot(ctx, &ControllerOps::ops_set_jog_override, 0, ctx->jogOverride.load());
}

void ctl_set_feed_override(ControlContext* ctx, double factor) {
    ctx->feedOverride = factor;
    call_slot_void(ctx, &ControllerOps::ops_set_feed_override, factor);
}

void ctl_set_spindle_override(ControlContext* ctx, double factor) {
    ctx->spindleOverride = factor;
    call_slot_void(ctx, &ControllerOps::ops_set_spindle_override, factor);
}

void ctl_set_backlash(ControlContext* ctx, const double distances[4], double feed) {
    for (int i = 0; i < 4; ++i) ctx->backlash[i] = distances[i];
    ctx->backlashFeed = feed;
    call_slot_void(ctx, &ControllerOps::ops_set_backlash, distances, feed);
}

// A hook that moves the line counts as successful whatever it returns: a change from 10 to 12
// gives 1 even if its result was 0. With no hook the answer is 0 and the line stays as it was.
int ctl_start_position_hook(ControlContext* ctx, int32_t* line) {
    if (!has_slot(ctx, &ControllerOps::ops_start_position)) return 0;
    const int32_t before = *line;
    const int result = ctx->ops->ops_start_position(ctx, line);
    return *line != before ? 1 : result;
}
