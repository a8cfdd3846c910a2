// Program commands on the door actuator (output 101) and the auxiliary air
// output (output 3): each wait is a poll step of the command's node. Waits
// on the machine (spindle stopping, lock releasing, air pressure) end after
// 5000 ms with a back-end fault; the wait for the operator to close the
// door lasts until the door locks or the run is stopped.
#include "control/backends/nextmove/backend/nm_door_commands.h"

#include "control/backends/nextmove/backend/nm_backend.h"
#include "control/backends/nextmove/backend/nm_door_io.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/exec/handler_support.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

using namespace door_io;

constexpr int kDoorLocked = 2;
constexpr uint32_t kMachineWaitMs = 5000;

const char* const kWaitSpindle = "Waiting for Spindle to Stop Rotating...";
const char* const kWaitUnlock = "Waiting for Door to Unlock...";
const char* const kWaitAir = "Waiting for Sufficient Air Pressure...";
const char* const kWaitLock = "Waiting for Door to Lock.  Make sure it is closed.";

uint32_t& step_of(QueueNode* node) { return node->handlerWork[0]; }
uint32_t& deadline_of(QueueNode* node) { return node->handlerWork[1]; }

void show(ControlContext* ctx, const char* text) { handler_show_status(ctx, text ? translated(text) : std::string()); }

// A new machine wait starts its time.
void arm(QueueNode* node) { deadline_of(node) = platform::tick_count() + kMachineWaitMs; }

// True (the run stopping with a back-end fault) when the machine wait is over.
bool timed_out(ControlContext* ctx, QueueNode* node, const char* what) {
    if (!platform::tick_not_before(platform::tick_count(), deadline_of(node))) return false;
    platform::log_message(platform::LOG_ERROR, std::string("gave up ") + what + " after 5000 ms");
    if (ctx->stopCode == STOP_NONE) ctx->stopCode = STOP_BACKEND_FAULT;
    return true;
}

bool turning_on(const QueueNode* node) { return node->block->type == CMD_OUTPUT_ON; }

// Opening: the spindle stopped, the lock released, air there, the actuator on.
int32_t poll_open(ControlContext* ctx, CNM& device, QueueNode* node) {
    uint32_t& step = step_of(node);
    if (step == 1) {
        if (device.IsStatusBitSet(kSpindleRotating)) return timed_out(ctx, node, "waiting for the spindle") ? 1 : 0;
        step = 2;
        arm(node);
        if (device.IsStatusBitSet(kDoorLocked)) {
            show(ctx, kWaitUnlock);
            return 0;
        }
    }
    if (step == 2) {
        if (device.IsStatusBitSet(kDoorLocked)) return timed_out(ctx, node, "waiting for the door to unlock") ? 1 : 0;
        step = 3;
        arm(node);
        if (!device.IsStatusBitSet(kAirPressure)) {
            show(ctx, kWaitAir);
            return 0;
        }
    }
    if (step == 3) {
        if (!device.IsStatusBitSet(kAirPressure)) return timed_out(ctx, node, "waiting for air pressure") ? 1 : 0;
        device.SetOutput(kDoorActuator, true);
        show(ctx, nullptr);
        step = 4;
    }
    return 1;
}

// Closing: air there, the actuator off and the lock on, then the operator
// closes the door until it reports locked.
int32_t poll_close(ControlContext* ctx, CNM& device, QueueNode* node) {
    uint32_t& step = step_of(node);
    if (step == 1) {
        if (!device.IsStatusBitSet(kAirPressure)) return timed_out(ctx, node, "waiting for air pressure") ? 1 : 0;
        device.SetOutput(kDoorActuator, false);
        device.SetOutput(kDoorLock, true);
        show(ctx, kWaitLock);
        step = 2;
        return 0;
    }
    if (step == 2) {
        if (!device.IsStatusBitSet(kDoorLocked)) return 0;
        show(ctx, nullptr);
        step = 3;
    }
    return 1;
}

int32_t start_door(ControlContext* ctx, CNM& device, QueueNode* node) {
    arm(node);
    step_of(node) = 1;
    if (turning_on(node)) {
        show(ctx, kWaitAir);
        if (device.IsOutputOn(kDoorLock)) {
            device.SetOutput(kDoorLock, false);
            platform::sleep_ms(kLockReleaseMs);
        }
        return 1;
    }
    if (device.IsOutputOn(kSpindle)) {
        ctx->stopCode = STOP_DOOR_SPINDLE_ON;
        step_of(node) = 0;
        return 1;
    }
    if (device.IsStatusBitSet(kSpindleRotating)) show(ctx, kWaitSpindle);
    device.UnlockDoor();
    return 1;
}

}  // namespace

int32_t nm_door_output_command(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    CNM* device = nm_device(ctx);
    if (!node || !node->block || !device) return 1;
    switch (message) {
    case HM_QUEUED:
        node->flags |= NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER;
        step_of(node) = 0;
        return 1;
    case HM_START: return start_door(ctx, *device, node);
    case HM_POLL:
        if (step_of(node) == 0) return 1;
        return turning_on(node) ? poll_close(ctx, *device, node) : poll_open(ctx, *device, node);
    case HM_STOP: ctx->outputs.Set(kDoorActuator, turning_on(node)); return 1;
    default: return 1;
    }
}

int32_t nm_aux3_output_command(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    CNM* device = nm_device(ctx);
    if (!node || !node->block || !device) return 1;
    const bool on = turning_on(node);
    switch (message) {
    case HM_QUEUED:
        node->flags |= NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER;
        step_of(node) = 0;
        return 1;
    case HM_START:
        arm(node);
        if (!on && !device->IsStatusBitSet(kAirPressure)) show(ctx, kWaitAir);
        step_of(node) = 1;
        return 1;
    case HM_POLL:
        if (step_of(node) != 1) return 1;
        if (!on && !device->IsStatusBitSet(kAirPressure))
            return timed_out(ctx, node, "waiting for air pressure") ? 1 : 0;
        device->SetOutput(kAuxAir, on);
        show(ctx, nullptr);
        step_of(node) = 2;
        return 1;
    case HM_STOP: ctx->outputs.Set(kAuxAir, on); return 1;
    default: return 1;
    }
}

}  // namespace nextmove
