// The simulation's operations table, its start-up and its handler set-up.
#include <mutex>

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/machine/backend_registry.h"
#include "control/kernel/sim/sim_backend.h"
#include "control/kernel/sim/sim_clock.h"

namespace {

// The node the simulation runs jogs and point moves on, kept for the life
// of the program.
QueueNode& immediate_node() {
    // Both statics are built on the first call, storage before node, so the node's pointer is good
    // from the start. Later calls return the same node with whatever block was last left in it.
    static SimNodeStorage storage;
    static QueueNode node = [] {
        QueueNode n;
        n.backendStorage = &storage;
        return n;
    }();
    return node;
}

int succeed(ControlContext*) { return 1; }
int answer_zero(ControlContext*) { return 0; }
void ignore_call(ControlContext*) {}

// motion_done answers 0 while a move is held or an axis moves, so an abort deals with both before
// it turns the outputs off. The caller gets the answer of sim_outputs_off alone.
int abort_sim(ControlContext* ctx) {
    sim_drop_held_move(ctx);
    sim_stop_motion(ctx);
    return sim_outputs_off(ctx);
}

uint8_t moving_axes(ControlContext* ctx, uint8_t mask) { return sim_moving_axes(ctx, mask); }
int jog(ControlContext* ctx, uint8_t axes, uint8_t negative) { return sim_jog(ctx, axes, negative); }

// At most four axes are written because values has four entries; with an axisCount of 3 the last
// value is ignored. The lock spans the whole loop, so a read_sim_axis call waits until the full
// set is in.
int set_positions(ControlContext* ctx, const double values[4]) {
    std::lock_guard lock(ctl_position_lock());
    for (int i = 0; i < ctx->axisCount && i < 4; ++i) {
        ctx->axes[i].position = values[i];
        ctx->axes[i].changed = 1;
    }
    return 1;
}

// No node is created here: each call hands out the one static node, so two jobs cannot hold
// separate blocks through it.
QueueNode* node_alloc(ControlContext*) { return &immediate_node(); }

// Only the block is released, since the node is static and must survive. Clearing the pointer lets
// a second call, or one with a null node, pass without a double free.
int node_free(ControlContext*, QueueNode* node) {
    if (node && node->block) {
        block_free(node->block);
        node->block = nullptr;
    }
    return 1;
}

int start_current(ControlContext* ctx) { return ctx->current ? sim_start_node(ctx, ctx->current) : 0; }
void prepare_node(ControlContext*, QueueNode*, QueueNode*) {}
// A held move counts as unfinished even though the axes stand still, so the answer is 1 only when
// nothing is held and nothing moves.
int motion_done(ControlContext* ctx) { return sim_move_is_held(ctx) || sim_any_axis_moving(ctx) ? 0 : 1; }
int send_node(ControlContext*, QueueNode*) { return 1; }

// The node owns this record until storage_free deletes it. It must not own one already, because
// the old pointer is overwritten.
int storage_alloc(ControlContext*, QueueNode* node) {
    node->backendStorage = new SimNodeStorage{};
    return 1;
}

// The cast must name the type storage_alloc created, so that the right destructor runs. Never pass
// the node from node_alloc: its storage is a static object, not a heap one.
int storage_free(ControlContext*, QueueNode* node) {
    delete static_cast<SimNodeStorage*>(node->backendStorage);
    node->backendStorage = nullptr;
    return 1;
}

// The clock is released here as well as in end_run, so a pause left from earlier cannot freeze a
// new run.
int begin_run(ControlContext* ctx) {
    kernel_services().exec.setBackendTypes(ctx, sim_backend_types());
    sim_clock_pause(false);
    return 1;
}

// Time must flow again before the held move continues; the result is that of the resume itself.
int resume_run(ControlContext* ctx) {
    sim_clock_pause(false);
    return sim_resume_held_move(ctx);
}

int end_run(ControlContext* ctx) {
    sim_drop_held_move(ctx);
    sim_clock_pause(false);
    return 1;
}

// The simulation has no fault texts: asking for one ends the run as unknown.
int no_fault_text(ControlContext* ctx, std::string&) {
    ctx->stopCode = STOP_END;
    return 0;
}

int comm_check(ControlContext*, int) { return 1; }
int set_overrides(ControlContext*, int) { return 1; }

// An index outside 0 to axisCount - 1 gives 0.0 without touching the lock, so a caller cannot tell
// it from an axis standing at zero.
double read_sim_axis(ControlContext* ctx, int index) {
    if (index < 0 || index >= ctx->axisCount) return 0.0;
    std::lock_guard lock(ctl_position_lock());
    return ctx->axes[index].position;
}

int on_homed(ControlContext*, int) { return 1; }
int sim_is_homed(ControlContext* ctx) { return ctx->HasRunFlags(RUN_HOMED) ? 1 : 0; }
int node_reset(ControlContext*, QueueNode*) { return 1; }
int set_sim_output(ControlContext* ctx, int n, int on) { return sim_set_output(ctx, n, on); }

// The list is handed out as a bare pointer without a count, and -1 is its last and only negative
// entry; add new types before it.
const int32_t kBackendTypes[] = {100, 100, 100, 3, 4, 5, 6, 7, 13, 21, 22, 25, 26, 32, 33, 34, 60, -1};

// The table starts zeroed, so an operation that is not assigned below stays null. Operations with
// nothing to simulate get a stub that answers instead.
ControllerOps make_sim_table() {
    ControllerOps t{};
    t.ops_close = succeed;
    t.ops_update_positions = sim_update_positions;
    t.ops_abort = abort_sim;
    t.ops_stop_motion = sim_stop_motion;
    t.ops_enable_drives = succeed;
    t.ops_disable_drives = sim_stop_motion;
    t.ops_end_outputs = sim_outputs_off;
    t.ops_moving_axes = moving_axes;
    t.ops_jog = jog;
    t.ops_on_units = ignore_call;
    t.ops_on_units_done = ignore_call;
    t.ops_jog_settings = succeed;
    t.ops_set_positions = set_positions;
    t.ops_move_to = sim_move_to;
    t.ops_node_alloc = node_alloc;
    t.ops_node_free = node_free;
    t.reserved17 = succeed;
    t.ops_sim_start_node = sim_start_node;
    t.ops_read_inputs = sim_read_inputs;
    t.ops_read_outputs = succeed;
    t.ops_set_output = set_sim_output;
    t.ops_outputs_off = sim_outputs_off;
    t.ops_read_limits = sim_read_limits;
    t.ops_prepare_node = prepare_node;
    t.ops_poll_status = sim_poll_status;
    t.ops_motion_done = motion_done;
    t.ops_sim_start_current = start_current;
    t.ops_send_node = send_node;
    t.ops_node_storage_alloc = storage_alloc;
    t.ops_node_storage_free = storage_free;
    t.ops_begin_run = begin_run;
    t.ops_end_run = end_run;
    t.reserved33 = succeed;
    t.ops_abort_alt = abort_sim;
    t.reserved35 = succeed;
    t.ops_fault_text = no_fault_text;
    t.reserved38 = succeed;
    t.ops_save_config = succeed;
    t.ops_comm_check = comm_check;
    t.ops_comm_check_due = answer_zero;
    t.ops_enter_jog = succeed;
    t.ops_leave_jog = succeed;
    t.ops_handle_fault = answer_zero;
    t.ops_end_stop = sim_stop_motion;
    t.ops_set_overrides = set_overrides;
    t.ops_read_axis_value = read_sim_axis;
    t.ops_begin_drain = succeed;
    t.ops_on_homed = on_homed;
    t.ops_is_homed = sim_is_homed;
    t.ops_node_reset = node_reset;
    t.ops_feed_hold = sim_feed_hold;
    t.ops_set_feed_override = sim_set_feed_override;
    t.ops_resume = resume_run;
    t.ops_show_info = sim_show_info;
    t.ops_create_atc = sim_ctl_create_atc;
    t.ops_set_jog_override = sim_set_jog_override;
    t.backendTypes = kBackendTypes;
    return t;
}

// The context owns both tables, so the old ones are freed before the fresh copies replace them.
// The simulation's handlers go in afterwards; set earlier, they would be lost with the old table.
void install_handlers(ControlContext* ctx) {
    ExecServices& exec = kernel_services().exec;
    delete[] ctx->handlers;
    ctx->handlers = exec.handlerTableCopy();
    delete[] ctx->transforms;
    ctx->transforms = exec.transformTableCopy();
    ctl_set_handler(ctx, CMD_FEED_MOVE, sim_move_handler);
    ctl_set_handler(ctx, CMD_RAPID, sim_move_handler);
    ctl_set_handler(ctx, CMD_OUTPUT_ON, sim_output_handler);
    ctl_set_handler(ctx, CMD_OUTPUT_OFF, sim_output_handler);
    ctl_set_handler(ctx, CMD_SPINDLE, sim_spindle_handler);
}

}  // namespace

// The table is built once and keeps its address, so contexts can store a pointer to it and share
// it.
const ControllerOps& sim_operations() {
    static const ControllerOps table = make_sim_table();
    return table;
}

const int32_t* sim_backend_types() { return kBackendTypes; }

void sim_register_backend() {
    ctl_register_backend(CONTROLLER_SIMULATION, BackendEntry{sim_ctl_init, sim_ctl_setup_handlers, sim_spindle_state});
}

int sim_ctl_init(ControlContext* ctx) {
    ctx->ops = &sim_operations();
    ctx->kind = KIND_SIMULATION;
    sim_clock_reset();
    return 1;
}

// The axes point into the record's motion entries. Moving the unique_ptr hands over ownership
// without moving the record, so those pointers stay valid as long as ctx->backend keeps it.
void sim_ctl_setup_handlers(ControlContext* ctx) {
    auto record = std::make_unique<SimBackendRecord>();
    for (int i = 0; i < ctx->axisCount && i < 4; ++i) {
        ctx->axes[i].changed = 1;
        ctx->axes[i].motion = &record->motion[i];
    }
    ctx->backend = std::move(record);
    install_handlers(ctx);
    ctl_add_action(ctx, 1, 0, kernel_services().fourthAxisWordAction);
    // Without a tool changer tools are changed by hand; a machine with one
    // registers its action when the changer is created (sim_ctl_create_atc).
    if (!ctx->HasCapability(CAP_ATC)) ctl_add_action(ctx, 1, 9, kernel_services().toolChangeManualAction);
    ctx->sendWindow = 1;
    sim_clock_reset();
    sim_clock_advance();
    const uint32_t caps = ctx->capabilities & ~static_cast<uint32_t>(CAP_MODE_FLAG | CAP_BACKEND_8);
    // The simulated mill stops its motion at once at a feed hold
    // (sim_feed_hold): its hold is immediate, so the Feed Hold commands are
    // offered.
    ctx->capabilities = caps | CAP_JOG_IN_PAUSE | CAP_OUTPUTS_IN_PAUSE | CAP_IMMEDIATE_HOLD;
}
