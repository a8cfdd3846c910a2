// Handlers of the spindle as an axis: homing, orienting, its mode and
// synchronisation, and moves synchronised with its angle.
#include "control/backends/nextmove/backend/nm_handlers.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/interp/interp_context.h"

namespace nextmove {

namespace {

// Turns spindle commands into entries on the device's queue through the shared queued-handler
// shape, and refreshes the control's own spindle state once an entry stops. Homing, orienting and
// synchronised moves carry a motion message that is filled at HM_QUEUED and handed over at
// HM_SEND, while mode and synchronisation changes read the node's block directly when they are
// sent. The zeroing helper works earlier, on the interpreter's state, and only chooses which of
// these commands to create.
constexpr uint32_t kHomeParameterGiven = 0x20000;
constexpr uint32_t kSpindleHomed = 0x40000;

// Copies the device's homed state into the context. A missing device or spindle counts as not
// homed, so the flag cannot stay set from earlier.
void note_spindle_homed(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    CSpindle* spindle = device ? device->Spindle() : nullptr;
    if (spindle && spindle->IsHomed())
        ctx->spindleFlags |= kSpindleHomed;
    else
        ctx->spindleFlags &= ~kSpindleHomed;
}

using Fill = void (*)(NMBackendRecord& record, const CommandBlock& block, NMMotionMessage& m, QueueNode* node);

// A spindle handler whose node carries a motion message; `fill` prepares
// the message at HM_QUEUED.
template <Fill fill>
int32_t motion_like(void* first, void* second, int32_t message) {
    // The fill function is a template argument, so the lambdas capture nothing and convert to the
    // plain function pointers of the shape. Each instantiation has its own static table.
    static const NmQueuedShape shape = {
        .queued =
            [](ControlContext* ctx, QueueNode& node) {
                NMBackendRecord* record = nm_record(ctx);
                NMMotionMessage* m = nm_message_of(&node);
                if (!record || !m) return;
                fill(*record, *node.block, *m, &node);
                // Forgets the direction of the move before, so the next move is not compared with
                // a direction from before this spindle entry.
                record->previousKnown = 0;
            },
        .send =
            [](ControlContext*, CNM& device, QueueNode& node) {
                const NMMotionMessage* m = nm_message_of(&node);
                return m && device.QueueMotion(*m);
            },
    };
    return nm_queued_handler(first, second, message, shape);
}

void fill_home(NMBackendRecord& r, const CommandBlock& b, NMMotionMessage& m, QueueNode* n) {
    m.Begin(NMM_SPINDLE_HOME, nm_next_message_id(r, n));
    const uint32_t word = static_cast<uint32_t>(b.intValue);
    // Only the low 16 bits travel as the parameter: a word of 0x20005 sends 5. Without the flag
    // bit the field is not written here.
    if (word & kHomeParameterGiven) m.field[0].i = static_cast<int32_t>(word & 0xFFFF);
}

void fill_orient(NMBackendRecord& r, const CommandBlock& b, NMMotionMessage& m, QueueNode* n) {
    m.Begin(NMM_SPINDLE_ANGLE, nm_next_message_id(r, n));
    m.rate = static_cast<float>(b.orient.speed);
    m.field[1].f = static_cast<float>(b.orient.angle);
    m.field[0].f = static_cast<float>(b.orient.current[0]);
}

// Sends the same message kind as an orientation, but the rate is the move's feed and field 0 is
// the first coordinate of the move's point instead of the current position.
void fill_sync_move(NMBackendRecord& r, const CommandBlock& b, NMMotionMessage& m, QueueNode* n) {
    m.Begin(NMM_SPINDLE_ANGLE, nm_next_message_id(r, n));
    m.rate = static_cast<float>(b.spindleAxisMove.feed);
    m.field[1].f = static_cast<float>(b.spindleAxisMove.angle);
    m.field[0].f = static_cast<float>(b.spindleAxisMove.point[0]);
}

}  // namespace

int32_t nm_handle_spindle_home(void* first, void* second, int32_t message) {
    const int32_t result = motion_like<fill_home>(first, second, message);
    if (message == HM_STOP) {
        const QueueNode* node = static_cast<QueueNode*>(second);
        // A homing that carries a parameter leaves the homed flag untouched; only the plain form
        // reads it back, after the shared stop step has run.
        if (node && node->block && !(static_cast<uint32_t>(node->block->intValue) & kHomeParameterGiven))
            note_spindle_homed(static_cast<ControlContext*>(first));
    }
    return result;
}

int32_t nm_handle_spindle_orient(void* first, void* second, int32_t message) {
    return motion_like<fill_orient>(first, second, message);
}

int32_t nm_handle_sync_move(void* first, void* second, int32_t message) {
    return motion_like<fill_sync_move>(first, second, message);
}

int32_t nm_handle_spindle_mode(void* first, void* second, int32_t message) {
    static const NmQueuedShape shape = {
        .stop = [](ControlContext* ctx,
                   QueueNode& node) { ctx->spindleMode = static_cast<uint32_t>(node.block->intValue); },
        .send = [](ControlContext*, CNM& device,
                   QueueNode& node) { return device.QueueSpindleMode(node.block->intValue == 1); },
    };
    const int32_t result = nm_queued_handler(first, second, message, shape);
    if (message == HM_STOP) note_spindle_homed(static_cast<ControlContext*>(first));
    return result;
}

int32_t nm_handle_spindle_sync(void* first, void* second, int32_t message) {
    static const NmQueuedShape shape = {
        .send =
            [](ControlContext*, CNM& device, QueueNode& node) {
                const SpindleAxisModeData& d = node.block->spindleAxisMode;
                return device.QueueSpindleSync(d.value != 0, d.flag, device.SpindleCardAxis(), d.parameter);
            },
    };
    return nm_queued_handler(first, second, message, shape);
}

CommandBlock* nm_spindle_to_zero(InterpreterContext* in, double speed, const Point4& at) {
    in->spindleAngle = 0.0;
    if (in->spindleHomed) return block_new_spindle_orient(0.0, speed, at);
    in->spindleHomed = true;
    // The value 0 leaves the parameter bit clear, so the homing handler will refresh the homed
    // flag at HM_STOP. Speed and position are not used on this path; a second call would return an
    // orientation.
    return block_new_int(CMD_SPINDLE_HOME, 0);
}

}  // namespace nextmove
