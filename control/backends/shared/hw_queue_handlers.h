#pragma once
// Command handlers that the queue-driven back-ends (stepper, networked)
// share but for their card: a back-end names its card in `Card`, with
//   static Device* device(ControlContext*)   its card of the context,
//   static int32_t poll(ControlContext*)     1 once the card ran the entry,
//   static int32_t stop(ControlContext*, const CommandBlock*)
//                                            what a finished entry ends with,
// and for the spindle handler
//   static int32_t start_spindle(ControlContext*, Device&, int value)
//                                            how the card switches it.

#include <cstdint>

#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/queue_node.h"

// The node's entry went to the card.
inline constexpr uint32_t kHwNodeSent = 0x1;

// An entry on the card's queue that finishes in step with the motion:
// `send` puts it on the queue, `finish` applies it to the control once the
// card ran it.
template <typename Card, typename Send, typename Finish>
int32_t hw_queue_entry_handler(void* first, void* second, int32_t message, Send send, Finish finish) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD || message == HM_FREE) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    auto* d = Card::device(ctx);
    if (!node || !node->block || !d) return 1;
    switch (message) {
    case HM_SEND: node->flags |= kHwNodeSent; return send(*d, *node->block) ? 1 : 0;
    case HM_POLL: return Card::poll(ctx);
    case HM_STOP: finish(ctx, node); return Card::stop(ctx, node->block);
    default: return 1;
    }
}

// A line mark: the run's line follows the card. The card reaches the mark
// when it has finished the line before, so the line is taken over when the
// mark's entry is done, not when the kernel starts waiting for it (the
// kernel's own line handler acts only at the start, so it is not chained).
template <typename Card>
int32_t hw_line_handler(void* first, void* second, int32_t message) {
    return hw_queue_entry_handler<Card>(
        first, second, message, [](auto& d, const CommandBlock& b) { return d.EnqueueLine(b.lineText.data[0]); },
        [](ControlContext* ctx, QueueNode* node) { handler_show_line(ctx, node->block->lineText); });
}

// A spindle speed.
template <typename Card>
int32_t hw_spindle_speed_handler(void* first, void* second, int32_t message) {
    return hw_queue_entry_handler<Card>(
        first, second, message,
        [](auto& d, const CommandBlock& b) { return d.EnqueueSpindleSpeed(static_cast<int>(b.realValue)); },
        [](ControlContext* ctx, QueueNode* node) { ctx->spindleSpeed = node->block->realValue; });
}

// The spindle off (0), forward (1) or reverse (2, output 8), in step with
// the motion; it is not sent while the door is open.
template <typename Card>
int32_t hw_spindle_handler(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD) return kernel_services().exec.handlerDefault(first, second, message);
    if (message == HM_DISCARD || message == HM_FREE) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    auto* d = Card::device(ctx);
    if (!node || !node->block || !d) return 1;
    const int value = node->block->intValue;
    switch (message) {
    case HM_START: return Card::start_spindle(ctx, *d, value);
    case HM_POLL: return Card::poll(ctx);
    case HM_STOP:
        ctx->outputs.Set(0, value != 0);
        if (value != 0) ctx->outputs.Set(8, value == 2);
        return Card::stop(ctx, node->block);
    case HM_QUEUED: node->flags |= NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER; return 1;
    case HM_SEND:
        if (value != 0 && (d->InputOn(1) || d->OutputOn(101))) {
            ctx->stopCode = STOP_DOOR_OPEN;
            return 1;
        }
        node->flags |= kHwNodeSent;
        return 1;
    default: return 1;
    }
}
