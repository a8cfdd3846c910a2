#pragma once
// Controller operations every hardware back-end does alike but for its
// card's types: the queue item a node carries, the spindle speed and the
// end of a stop.

#include <new>

#include "control/kernel/control_context.h"
#include "control/kernel/queue_node.h"

// A node carries the back-end's queue item for the card.
template <typename Item>
int hw_node_storage_alloc(ControlContext*, QueueNode* node) {
    node->backendStorage = new (std::nothrow) Item{};
    return node->backendStorage ? 1 : 0;
}

template <typename Item>
int hw_node_storage_free(ControlContext*, QueueNode* node) {
    delete static_cast<Item*>(node->backendStorage);
    node->backendStorage = nullptr;
    return 1;
}

// The run keeps the speed it asked for even when no card takes it.
template <typename Device, typename Send>
int hw_set_spindle_speed(ControlContext* ctx, double rpm, Device* (*device_of)(ControlContext*), Send send) {
    ctx->spindleSpeed = rpm;
    Device* device = device_of(ctx);
    return device && send(*device, static_cast<int>(rpm)) ? 1 : 0;
}

// A stop ends with the drives off, tried even when stopping the motion failed.
template <typename Stop, typename DrivesOff>
int hw_end_stop(ControlContext* ctx, Stop stop_motion, DrivesOff drives_off) {
    const int stopped = stop_motion(ctx);
    return drives_off(ctx) && stopped ? 1 : 0;
}
