#pragma once
// The stepper back-end (ControllerType 5): the operations table over the
// device object `CPV`, its command handlers, the reference return and the
// link the stepper changers use. Failing card calls are caught at this
// boundary: an operation then logs and answers 0.

#include <cstdint>
#include <memory>
#include <string>

#include "control/backends/shared/hw_routines.h"
#include "control/backends/stepper/device/cpv.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/core/controller_ops.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/core/queue_node.h"
#include "control/tooling/stepper_changer_link.h"

struct ControllerReadings;

namespace stepper {

CPV* pv_device(ControlContext* ctx);
HwBackendRecord* pv_record(ControlContext* ctx);

// Start-up and the table.
int pv_ctl_init(ControlContext* ctx);
void pv_ctl_setup_handlers(ControlContext* ctx);
int pv_spindle_sample(ControlContext* ctx, int* position_mode, double* speed);
const ControllerOps& pv_operations();
void pv_register_backend();

// Runs f(device) and answers its result; a missing device answers 0, a
// failing card call is logged and answers 0.
template <typename F>
int pv_guard(ControlContext* ctx, const char* what, F f);
void pv_log_failure(const char* what, const std::exception& e);
// Runs a card call on the run thread: a failing one is logged as `what` and
// ends the run with a communication error rather than the program. 1 when
// the call succeeded.
template <typename F>
int32_t pv_send_guarded(ControlContext* ctx, const char* what, F f);
// The inputs read when a wait reaches its bound may be older than the
// bound: the machine has failed to get there only once an input pass begun
// since has ended. `mark` starts at 0 for each wait.
bool pv_input_pass_since(const CPV& device, uint32_t& mark);

// The output of the automatic door.
constexpr int kPvDoorOutput = 101;

int pv_ctl_update_positions(ControlContext* ctx);
int pv_ctl_read_inputs(ControlContext* ctx);
int pv_ctl_read_outputs(ControlContext* ctx);
int pv_ctl_read_limits(ControlContext* ctx);
int pv_ctl_poll_status(ControlContext* ctx);
// The share of the device's command queue in use, 0..100 (0 without a device).
int pv_ctl_buffer_fill_percent(ControlContext* ctx);
void pv_ctl_readings(ControlContext* ctx, ControllerReadings* out);
int pv_ctl_move_to(ControlContext* ctx, const double target[4], double feed);
int pv_ctl_jog(ControlContext* ctx, uint8_t axes, uint8_t negative);
int pv_ctl_begin_run(ControlContext* ctx);
int pv_ctl_end_run(ControlContext* ctx);
int pv_pause_at_line(ControlContext* ctx, int single_step);
int pv_ctl_resume(ControlContext* ctx);
int pv_ctl_on_run_flags(ControlContext* ctx, uint32_t mask, int on);
int pv_ctl_on_run_flags_replaced(ControlContext* ctx, uint32_t flags);
int pv_ctl_create_atc(ControlContext* ctx);
int pv_ctl_set_output(ControlContext* ctx, int n, int on);
int pv_ctl_set_outputs(ControlContext* ctx, const BitSet512* outputs);

// The StopCode of the first fault bit in the order the operator must see
// them (0 when none matches).
int pv_stop_code_for_faults(uint32_t faults);
// The "ATCType" names whose changers this back-end makes.
bool pv_changer_kind_known(const std::string& type);

// Handlers.
void pv_install_handlers(ControlContext* ctx);
int32_t pv_move_handler(void* first, void* second, int32_t message);
int32_t pv_output_handler(void* first, void* second, int32_t message);
// The door commands (output 101): given their nodes by pv_output_handler.
int32_t pv_door_handler(void* first, void* second, int32_t message);
int32_t pv_spindle_handler(void* first, void* second, int32_t message);
int32_t pv_line_handler(void* first, void* second, int32_t message);
int32_t pv_spindle_speed_handler(void* first, void* second, int32_t message);
int32_t pv_exact_stop_handler(void* first, void* second, int32_t message);
int32_t pv_wait_spindle_handler(void* first, void* second, int32_t message);
int32_t pv_set_position_handler(void* first, void* second, int32_t message);
int32_t pv_platter_callback(void* first, void* second, int32_t message);
int32_t pv_turret_move(void* first, void* second, int32_t message, const TurretMoveRequest& move);
int32_t pv_poll_done(ControlContext* ctx);
// True while a run-flag hook waits for the device to pause.
bool pv_pausing();
// The type-16 transform while spindle commands run: a start that must turn
// the spindle round first stops it and waits.
CommandBlock* pv_spindle_transform(ExecEngine* engine, CommandBlock* block);
int32_t pv_stop_check(ControlContext* ctx, const CommandBlock* block);
PVQueueItem* pv_item_of(QueueNode* node);

// Reference return.
CommandBlock* pv_home_transform(ExecEngine* engine, CommandBlock* block);
int32_t pv_home_sequence(ExecEngine* engine, CommandBlock* sequence);
int32_t pv_home_axis_handler(void* first, void* second, int32_t message);
int32_t pv_home_set_callback(void* first, void* second, int32_t message);
int32_t pv_home_check_callback(void* first, void* second, int32_t message);

// The stepper changers' link over the device: installed on connect.
void pv_install_changer_link(CPV* device);
void pv_remove_changer_link(CPV* device);

template <typename F>
int32_t pv_send_guarded(ControlContext* ctx, const char* what, F f) {
    try {
        return f() ? 1 : 0;
    } catch (const std::exception& e) {
        pv_log_failure(what, e);
        ctx->stopCode = STOP_COMM_ERROR;
        return 0;
    }
}

template <typename F>
int pv_guard(ControlContext* ctx, const char* what, F f) {
    CPV* device = pv_device(ctx);
    if (!device) return 0;
    try {
        return f(*device);
    } catch (const std::exception& e) {
        pv_log_failure(what, e);
        return 0;
    }
}

}  // namespace stepper
