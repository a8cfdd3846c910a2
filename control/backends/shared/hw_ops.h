#pragma once
// Controller operations every hardware back-end does alike but for its
// card's types: the queue item a node carries, the spindle speed and the
// end of a stop.

#include <cstdint>
#include <new>

#include "control/backends/shared/hw_routines.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/controller_ops.h"
#include "control/kernel/core/queue_node.h"

// The command types the hardware back-ends carry out themselves.
inline constexpr int32_t kHwBackendTypes[] = {3, 4, 5, 6, 7, 13, 21, 22, 25, 26, 32, 33, 34, 60, -1};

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

// The operations a hardware back-end whose card takes queue items of type
// `Item` answers like every other; the back-end fills in the rest.
template <typename Item>
ControllerOps hw_shared_operations() {
    ControllerOps t{};
    t.ops_end_outputs = hw_ctl_end_outputs;
    t.ops_on_units = [](ControlContext*) {};
    t.ops_on_units_done = [](ControlContext*) {};
    t.ops_jog_settings = [](ControlContext*) { return 1; };
    t.ops_node_alloc = hw_ctl_node_alloc;
    t.ops_node_free = hw_ctl_node_free;
    t.reserved17 = [](ControlContext*) { return 1; };
    t.ops_prepare_node = [](ControlContext*, QueueNode*, QueueNode*) {};
    t.ops_motion_done = [](ControlContext*) { return 1; };
    t.ops_send_node = [](ControlContext*, QueueNode*) { return 1; };
    t.ops_node_storage_alloc = hw_node_storage_alloc<Item>;
    t.ops_node_storage_free = hw_node_storage_free<Item>;
    t.reserved33 = [](ControlContext*) { return 1; };
    t.reserved35 = [](ControlContext*) { return 1; };
    t.reserved38 = [](ControlContext*) { return 1; };
    t.ops_save_config = [](ControlContext*) { return 1; };
    t.ops_comm_check = [](ControlContext*, int) { return 1; };
    t.ops_comm_check_due = [](ControlContext*) { return 0; };
    t.ops_enter_jog = [](ControlContext*) { return 1; };
    t.ops_leave_jog = hw_ctl_leave_jog;
    t.ops_begin_drain = hw_ctl_begin_drain;
    t.ops_node_reset = [](ControlContext*, QueueNode*) { return 1; };
    t.ops_persist = [](ControlContext*, int) { return 1; };
    t.backendTypes = kHwBackendTypes;
    return t;
}
