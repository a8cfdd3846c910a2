#pragma once
// The networked back-end (ControllerType 3): the operations table the
// kernel calls and the handlers of the command types that reach the
// networked controller. Every operation works through the device object
// `CSiegCtl`, the first word of the shared hardware back-end record.

#include <cstdint>
#include <string>

#include "control/backends/networked/device/csiegctl.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/controller_ops.h"
#include "control/kernel/core/queue_node.h"

struct ControllerReadings;

namespace networked {

CSiegCtl* sc_device(ControlContext* ctx);
// The controller queue item a node carries in its back-end storage.
SCQueueItem* sc_item_of(QueueNode* node);
// Sends a node's queue item to the controller and marks the node sent;
// 0 when the controller's queue refuses it.
int32_t sc_send_item(ControlContext* ctx, QueueNode* node);

int sc_ctl_init(ControlContext* ctx);
void sc_ctl_setup_handlers(ControlContext* ctx);
const ControllerOps& sc_operations();
// Puts the back-end into the kernel's registry for ControllerType 3.
void sc_register_backend();

int sc_ctl_update_positions(ControlContext* ctx);
int sc_ctl_read_inputs(ControlContext* ctx);
int sc_ctl_read_outputs(ControlContext* ctx);
int sc_ctl_read_limits(ControlContext* ctx);
int sc_ctl_poll_status(ControlContext* ctx);
// The share of the controller's command queue in use, 0..100 (0 without a device).
int sc_ctl_buffer_fill_percent(ControlContext* ctx);
void sc_ctl_readings(ControlContext* ctx, ControllerReadings* out);
int sc_ctl_begin_run(ControlContext* ctx);
int sc_ctl_end_run(ControlContext* ctx);
int sc_ctl_on_run_flags(ControlContext* ctx, uint32_t mask, int on);
int sc_ctl_on_run_flags_replaced(ControlContext* ctx, uint32_t flags);
int sc_ctl_resume(ControlContext* ctx);
int sc_ctl_set_output(ControlContext* ctx, int n, int on);
int sc_ctl_fault_text(ControlContext* ctx, std::string& text);
int sc_pause_at_line(ControlContext* ctx, int single_step);
// The StopCode of the first alarm flag in the order the operator must see.
int sc_stop_code_for_alarms(uint32_t alarms);

void sc_install_handlers(ControlContext* ctx);
int32_t sc_move_handler(void* first, void* second, int32_t message);
int32_t sc_output_handler(void* first, void* second, int32_t message);
int32_t sc_spindle_handler(void* first, void* second, int32_t message);
int32_t sc_line_handler(void* first, void* second, int32_t message);
int32_t sc_spindle_speed_handler(void* first, void* second, int32_t message);
int32_t sc_exact_stop_handler(void* first, void* second, int32_t message);
int32_t sc_wait_spindle_handler(void* first, void* second, int32_t message);
// A spindle-on block becomes the block and a wait until at speed.
CommandBlock* sc_spindle_transform(ExecEngine* engine, CommandBlock* block);
// The reference return (type 32) as a sequence, and the handler of the
// callback that queues one axis's home item.
CommandBlock* sc_home_transform(ExecEngine* engine, CommandBlock* block);
int32_t sc_home_item_handler(void* first, void* second, int32_t message);
// What every queued command of the controller does when polled (done once
// the controller reports it) and stopped (a pause the controller made).
int32_t sc_move_poll(ControlContext* ctx);
int32_t sc_move_stop(ControlContext* ctx, const CommandBlock* block);
// The turret index to `station` (0-based) as a CMD_CALLBACK node: a queue
// item that becomes the controller's "M6T" line.
int32_t sc_turret_index_handler(void* first, void* second, int32_t message, int station);
// The lathe's thread cycle (code 17) as two controller lines; every other
// cycle goes to the lathe's own transform.
CommandBlock* sc_lathe_cycle_transform(ExecEngine* engine, CommandBlock* block);
// The door procedure of an output-101 block in a program.
int32_t sc_door_handler(void* first, void* second, int32_t message);

}  // namespace networked
