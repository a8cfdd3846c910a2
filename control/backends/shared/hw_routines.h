#pragma once
// Controller operations and the record that the hardware back-ends share.

#include <cstdint>
#include <functional>

#include "control/kernel/core/control_context.h"

// The back-end record of the stepper and networked back-ends.
struct HwBackendRecord : BackendRecord {
    uint32_t commandCounter = 1;  // number of the next queue item
    uint32_t savedCounter = 0;    // saved by a pause at a line; 0 = none
    uint32_t probeMark = 0;
    uint32_t runWord = 0;
    std::function<void(void*)> deleteDevice;  // how the device object goes

    ~HwBackendRecord() override;
};

// Queue node flag of an item whose number restarted at 1.
inline constexpr uint32_t kNodeNumberReset = 0x4;

void hw_ctl_alloc_record(ControlContext* ctx);
HwBackendRecord* hw_record(ControlContext* ctx);
// The number of the next queue item; past 0x70000000 numbering restarts
// and the item's node gets the reset mark.
uint32_t hw_next_command_number(HwBackendRecord& record, QueueNode* node);

int hw_ctl_close(ControlContext* ctx);
int hw_ctl_end_outputs(ControlContext* ctx);
QueueNode* hw_ctl_node_alloc(ControlContext* ctx);
int hw_ctl_node_free(ControlContext* ctx, QueueNode* node);
int hw_ctl_leave_jog(ControlContext* ctx);
double hw_ctl_read_axis_value(ControlContext* ctx, int index);
int hw_ctl_begin_drain(ControlContext* ctx);
void hw_mark_axes_changed(ControlContext* ctx);

// Turns the queue item into an error block: the run stops at it with the
// error's code and text, as at an error the interpreter found (or, with no
// memory for the block, with a parse-error stop).
void hw_stop_at_error(ControlContext* ctx, QueueNode* node, int32_t code, const char* text);

// The handler of the callback block that ends a reference return; its
// argument is -1 when the reference is set, 0 when it is checked. Setting
// marks the machine homed; a check whose failure mask is not empty stops
// the run with "Reference Point Check Failed: " and the failing axes.
int32_t sc_reference_check_handler(void* first, void* second, int32_t message);
