// The program's door commands (output 101 on a machine with an automatic
// door): opening is refused while the spindle is on, and waits until the
// spindle has stopped turning and until there is air to drive the door;
// closing waits for air. Each wait is a poll step of the command's node, so
// the run thread never blocks and a stopped run ends it; a machine that does
// not get there within its bound stops the run with a back-end fault.
#include "control/backends/stepper/backend/pv_backend.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_flags.h"
#include "control/kernel/exec/handler_support.h"
#include "platform/log/logger.h"
#include "platform/time/clock.h"

namespace stepper {

// Named: the back-end's files are compiled together, and these helpers must
// not meet the other handlers' own.
namespace door_command {

constexpr int kSpindleOn = 0;
constexpr int kAirPressureOk = 3;
constexpr int kSpindleTurning = 222;
constexpr uint32_t kMachineWaitMs = 5000;

const char* const kWaitSpindle = "Waiting for Spindle to Stop Rotating...";
const char* const kWaitAir = "Waiting for Sufficient Air Pressure...";

// The node's own state: its step, and for the wait in progress its bound
// and the input pass that must have ended before the bound may end it.
enum DoorStep : uint32_t { kIdle = 0, kSpindleStopping = 1, kAirComing = 2, kDone = 3 };
uint32_t& step_of(QueueNode* node) { return node->handlerWork[0]; }
uint32_t& deadline_of(QueueNode* node) { return node->handlerWork[1]; }
uint32_t& last_pass_of(QueueNode* node) { return node->handlerWork[2]; }

bool opening(const QueueNode* node) { return node->block->type == CMD_OUTPUT_ON; }

void show(ControlContext* ctx, const char* text) { handler_show_status(ctx, text ? translated(text) : std::string()); }

// A new wait starts its time.
void begin_wait(QueueNode* node, uint32_t step) {
    step_of(node) = step;
    deadline_of(node) = platform::tick_count() + kMachineWaitMs;
    last_pass_of(node) = 0;
}

// True (the run stopping with a back-end fault) once the wait is over its
// bound. The inputs read here may be older than the bound, so the wait ends
// only when a pass begun since the bound still finds the machine short.
bool wait_over(ControlContext* ctx, CPV& d, QueueNode* node, const char* what) {
    if (!platform::tick_not_before(platform::tick_count(), deadline_of(node))) return false;
    if (!pv_input_pass_since(d, last_pass_of(node))) return false;
    platform::log_message(platform::LOG_ERROR, std::string("door: gave up ") + what + " after 5000 ms");
    if (ctx->stopCode == STOP_NONE) ctx->stopCode = STOP_BACKEND_FAULT;
    show(ctx, nullptr);
    step_of(node) = kIdle;
    return true;
}

// A failing card call ends the run with a communication error instead of
// leaving the node polled for ever.
void switch_door(ControlContext* ctx, CPV& d, bool open) {
    pv_send_guarded(ctx, "door", [&] {
        d.SetOutput(kPvDoorOutput, open);
        return true;
    });
}

int32_t start_open(ControlContext* ctx, CPV& d, QueueNode* node) {
    if (d.OutputOn(kSpindleOn)) {
        ctx->stopCode = STOP_DOOR_SPINDLE_ON;
        step_of(node) = kIdle;
        return 1;
    }
    if (d.InputOn(kSpindleTurning)) show(ctx, kWaitSpindle);
    begin_wait(node, kSpindleStopping);
    return 1;
}

int32_t poll_open(ControlContext* ctx, CPV& d, QueueNode* node) {
    if (step_of(node) == kSpindleStopping) {
        if (d.InputOn(kSpindleTurning)) return wait_over(ctx, d, node, "waiting for the spindle to stop") ? 1 : 0;
        begin_wait(node, kAirComing);
        if (!d.InputOn(kAirPressureOk)) {
            show(ctx, kWaitAir);
            return 0;
        }
    }
    if (step_of(node) == kAirComing) {
        if (!d.InputOn(kAirPressureOk)) return wait_over(ctx, d, node, "waiting for air pressure") ? 1 : 0;
        switch_door(ctx, d, true);
        show(ctx, nullptr);
        step_of(node) = kDone;
    }
    return 1;
}

int32_t poll_close(ControlContext* ctx, CPV& d, QueueNode* node) {
    if (step_of(node) != kAirComing) return 1;
    if (!d.InputOn(kAirPressureOk)) return wait_over(ctx, d, node, "waiting for air pressure") ? 1 : 0;
    switch_door(ctx, d, false);
    show(ctx, nullptr);
    step_of(node) = kDone;
    return 1;
}

}  // namespace door_command

int32_t pv_door_handler(void* first, void* second, int32_t message) {
    namespace dc = door_command;
    if (message == HM_LOOKAHEAD || message == HM_DISCARD || message == HM_FREE) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    CPV* d = pv_device(ctx);
    if (!node || !node->block || !d) return 1;
    switch (message) {
    case HM_QUEUED:
        node->flags |= NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER;
        dc::step_of(node) = dc::kIdle;
        return 1;
    case HM_START:
        if (dc::opening(node)) return dc::start_open(ctx, *d, node);
        dc::show(ctx, dc::kWaitAir);
        dc::begin_wait(node, dc::kAirComing);
        return 1;
    case HM_POLL: return dc::opening(node) ? dc::poll_open(ctx, *d, node) : dc::poll_close(ctx, *d, node);
    // The control's image follows what the door did: a refused or abandoned
    // opening leaves it closed.
    case HM_STOP: ctx->outputs.Set(kPvDoorOutput, d->OutputOn(kPvDoorOutput)); return 1;
    default: return 1;
    }
}

}  // namespace stepper
