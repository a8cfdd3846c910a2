// Handlers of the spindle as an axis: homing, orienting, its mode and
// synchronisation, and moves synchronised with its angle.
#include "control/backends/nextmove/backend/nm_handlers.h"
#include "control/kernel/kernel_services.h"

namespace nextmove {

namespace {

constexpr uint32_t kNodeSent = 0x1;
constexpr uint32_t kHomeParameterGiven = 0x20000;
constexpr uint32_t kSpindleHomed = 0x40000;

ControlContext* context_of(void* first) { return static_cast<ControlContext*>(first); }
QueueNode* node_of(void* second) { return static_cast<QueueNode*>(second); }

int32_t chain(void* first, void* second, int32_t message) {
    return kernel_services().exec.handlerDefault(first, second, message);
}

void note_spindle_homed(ControlContext* ctx) {
    CNM* device = nm_device(ctx);
    CSpindle* spindle = device ? device->Spindle() : nullptr;
    if (spindle && spindle->IsHomed()) ctx->spindleFlags |= kSpindleHomed;
    else ctx->spindleFlags &= ~kSpindleHomed;
}

// The shared steps of every spindle handler that queues a motion message;
// `fill` prepares the message at HM_QUEUED.
template <typename Fill>
int32_t motion_like(void* first, void* second, int32_t message, Fill fill) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return chain(first, second, message);
    if (message == HM_FREE) return 1;
    ControlContext* ctx = context_of(first);
    QueueNode* node = node_of(second);
    NMBackendRecord* record = nm_record(ctx);
    NMMotionMessage* m = nm_message_of(node);
    if (!node || !node->block || !record || !m) return 1;
    switch (message) {
        case HM_POLL: return nm_poll_step(ctx);
        case HM_STOP: return nm_stop_step(ctx, node->block);
        case HM_QUEUED:
            fill(*record, *node->block, *m, node);
            record->previousKnown = 0;
            return 1;
        case HM_SEND: {
            CNM* device = record->Device();
            if (!device) return 0;
            node->flags |= kNodeSent;
            return device->QueueMotion(*m) ? 1 : 0;
        }
        default: return 1;
    }
}

}  // namespace

int32_t nm_handle_spindle_home(void* first, void* second, int32_t message) {
    const int32_t result = motion_like(first, second, message,
                                       [](NMBackendRecord& r, const CommandBlock& b, NMMotionMessage& m, QueueNode* n) {
                                           m.Begin(NMM_SPINDLE_HOME, nm_next_message_id(r, n));
                                           const uint32_t word = static_cast<uint32_t>(b.intValue);
                                           if (word & kHomeParameterGiven) m.field[0].i = static_cast<int32_t>(word & 0xFFFF);
                                       });
    if (message == HM_STOP) {
        const QueueNode* node = node_of(second);
        if (node && node->block && !(static_cast<uint32_t>(node->block->intValue) & kHomeParameterGiven))
            note_spindle_homed(context_of(first));
    }
    return result;
}

int32_t nm_handle_spindle_orient(void* first, void* second, int32_t message) {
    return motion_like(first, second, message,
                       [](NMBackendRecord& r, const CommandBlock& b, NMMotionMessage& m, QueueNode* n) {
                           m.Begin(NMM_SPINDLE_ANGLE, nm_next_message_id(r, n));
                           m.rate = static_cast<float>(b.orient.speed);
                           m.field[1].f = static_cast<float>(b.orient.angle);
                           m.field[0].f = static_cast<float>(b.orient.current[0]);
                       });
}

int32_t nm_handle_sync_move(void* first, void* second, int32_t message) {
    return motion_like(first, second, message,
                       [](NMBackendRecord& r, const CommandBlock& b, NMMotionMessage& m, QueueNode* n) {
                           m.Begin(NMM_SPINDLE_ANGLE, nm_next_message_id(r, n));
                           m.rate = static_cast<float>(b.spindleAxisMove.feed);
                           m.field[1].f = static_cast<float>(b.spindleAxisMove.angle);
                           m.field[0].f = static_cast<float>(b.spindleAxisMove.point[0]);
                       });
}

int32_t nm_handle_spindle_mode(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return chain(first, second, message);
    if (message == HM_FREE) return 1;
    ControlContext* ctx = context_of(first);
    QueueNode* node = node_of(second);
    if (!node || !node->block) return 1;
    switch (message) {
        case HM_POLL: return nm_poll_step(ctx);
        case HM_STOP:
            nm_stop_step(ctx, node->block);
            ctx->spindleMode = static_cast<uint32_t>(node->block->intValue);
            note_spindle_homed(ctx);
            return 1;
        case HM_SEND: {
            CNM* device = nm_device(ctx);
            if (!device) return 0;
            node->flags |= kNodeSent;
            return device->QueueSpindleMode(node->block->intValue == 1) ? 1 : 0;
        }
        default: return 1;
    }
}

int32_t nm_handle_spindle_sync(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return chain(first, second, message);
    if (message == HM_FREE) return 1;
    ControlContext* ctx = context_of(first);
    QueueNode* node = node_of(second);
    if (!node || !node->block) return 1;
    switch (message) {
        case HM_POLL: return nm_poll_step(ctx);
        case HM_STOP: return nm_stop_step(ctx, node->block);
        case HM_SEND: {
            CNM* device = nm_device(ctx);
            if (!device) return 0;
            node->flags |= kNodeSent;
            const SpindleAxisModeData& d = node->block->spindleAxisMode;
            return device->QueueSpindleSync(d.value != 0, d.flag, device->SpindleCardAxis(), d.parameter) ? 1 : 0;
        }
        default: return 1;
    }
}

}  // namespace nextmove
