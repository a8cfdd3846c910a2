// The door of the networked mill in a program: output 101 opens the
// automatic shield. Opening waits for the spindle to stop and for air, then
// for the shield's open switch; closing waits for air, then for the closed
// switch. Each wait is a poll step of the output's node.
#include "control/backends/networked/backend/sc_backend.h"
#include "control/kernel/exec/handler_support.h"

namespace networked {

namespace {

constexpr int kSpindle = 0;
constexpr int kAir = 3;
constexpr int kDoor = 101;
constexpr int kShieldOpen = 131;
constexpr int kShieldClosed = 132;
constexpr int kRotatingSafe = 222;

const char* const kWaitSpindle = "Waiting for Spindle to Stop Rotating...";
const char* const kWaitAir = "Waiting for Sufficient Air Pressure...";
const char* const kWaitOpen = "Waiting for Shield Open input";
const char* const kWaitClosed = "Waiting for Shield Closed input";

// The step is kept in the node's first work word: 0 is queued but not started, 1 is started, and
// higher values are later waits, numbered separately for opening and closing.
uint32_t& step_of(QueueNode* node) { return node->handlerWork[0]; }
bool opening(const QueueNode* node) { return node->block->type == CMD_OUTPUT_ON; }
void show(ControlContext* ctx, const char* text) { handler_show_status(ctx, text ? translated(text) : std::string()); }

int32_t start(ControlContext* ctx, CSiegCtl& d, QueueNode* node) {
    if (!opening(node)) {
        show(ctx, kWaitAir);
    } else if (d.OutputOn(kSpindle)) {
        // The node still gets step 1 below, but the poll sees the stop code and ends before the
        // door output is touched.
        ctx->stopCode = STOP_DOOR_SPINDLE_ON;
    } else if (d.InputOn(kRotatingSafe)) {
        show(ctx, kWaitSpindle);
    }
    step_of(node) = 1;
    return 1;
}

// Step 1 waits for the spindle, 2 for air, 3 for the open switch. With air already present the
// step goes from 1 straight to 3. A change of step returns 0, so the switch is first read on a
// later poll.
int32_t poll_open(ControlContext* ctx, CSiegCtl& d, QueueNode* node) {
    uint32_t& step = step_of(node);
    if (step == 1) {
        if (d.InputOn(kRotatingSafe)) return 0;
        if (d.InputOn(kAir)) {
            d.SetOutput(kDoor, true);
            show(ctx, kWaitOpen);
            step = 3;
        } else {
            show(ctx, kWaitAir);
            step = 2;
        }
        return 0;
    }
    if (step == 2) {
        if (!d.InputOn(kAir)) return 0;
        d.SetOutput(kDoor, true);
        show(ctx, kWaitOpen);
        step = 3;
        return 0;
    }
    if (!d.InputOn(kShieldOpen)) return 0;
    show(ctx, nullptr);
    return 1;
}

// Step 1 waits for air and step 2 for the closed switch; the rotation input plays no part in
// closing.
int32_t poll_close(ControlContext* ctx, CSiegCtl& d, QueueNode* node) {
    uint32_t& step = step_of(node);
    if (step == 1) {
        if (!d.InputOn(kAir)) return 0;
        d.SetOutput(kDoor, false);
        show(ctx, kWaitClosed);
        step = 2;
        return 0;
    }
    if (!d.InputOn(kShieldClosed)) return 0;
    show(ctx, nullptr);
    return 1;
}

}  // namespace

int32_t sc_door_handler(void* first, void* second, int32_t message) {
    // These leave before the casts: a look-ahead, for one, carries an engine and a block, not a
    // context and a node.
    if (message == HM_LOOKAHEAD || message == HM_DISCARD || message == HM_FREE) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    CSiegCtl* d = sc_device(ctx);
    if (!node || !node->block || !d) return 1;
    switch (message) {
    case HM_QUEUED:
        node->flags |= NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER;
        step_of(node) = 0;
        return 1;
    case HM_START: return start(ctx, *d, node);
    case HM_POLL:
        // A node that was never started, or a stop code raised meanwhile, ends the wait at once.
        if (step_of(node) == 0 || ctx->stopCode != STOP_NONE) return 1;
        return opening(node) ? poll_open(ctx, *d, node) : poll_close(ctx, *d, node);
    // The context's output image takes the state the block asked for, not a switch reading.
    case HM_STOP: ctx->outputs.Set(kDoor, opening(node)); return 1;
    default: return 1;
    }
}

}  // namespace networked
