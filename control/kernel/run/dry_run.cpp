#include "control/kernel/run/dry_run.h"

#include <memory>
#include <new>

#include "control/kernel/core/command_records.h"
#include "control/kernel/exec/command_transforms.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/core/kernel_services.h"

namespace {

// What dry_run_enter replaced.
struct SavedTables {
    const ControllerOps* ops = nullptr;
    CommandHandler* handlers = nullptr;
    TransformHandler* transforms = nullptr;
    bool swappedTables = false;
    int32_t sendWindow = 0;
};

// What a verify run may change and its end puts back.
struct SavedRunValues {
    uint8_t axisCount = 0;
    uint32_t capabilities = 0;
    uint8_t ioCapabilities = 0;
    int32_t maxMovesBuffered = 0;
    int32_t currentTool = 0;
    AxisValues positionShift{};
    uint32_t runFlags = 0;
    AxisValues g92Offset{};
    double spindleSpeed = 0;
    int32_t sendWindow = 0;
    int32_t activeSystem = 0;
};

std::unique_ptr<SavedTables> g_saved;
SavedRunValues g_values;
AxisValues g_keptPositions{};
bool g_positionsKept = false;
// An estimate leaves the outputs and positions alone altogether.
bool g_estimateRun = false;

constexpr uint32_t kInterlockBits = 0x3;
// Marks of the run in progress, which belong to the run's end and not to
// the values saved at its start.
constexpr uint32_t kRunInProgressFlags = RUN_STARTING | RUN_RUNNING | RUN_PAUSED | RUN_WAIT_DRAIN;
constexpr int kAlwaysOnInput = 511;
constexpr uint8_t kVerifyAxes = 3;

int ok(ControlContext*) { return 1; }
int zero(ControlContext*) { return 0; }
void nothing(ControlContext*) {}
int ok_node(ControlContext*, QueueNode*) { return 1; }
int ok_int(ControlContext*, int) { return 1; }
int ok_positions(ControlContext*, const double*) { return 1; }
int ok_speed(ControlContext*, double) { return 1; }
uint8_t nothing_moves(ControlContext*, uint8_t) { return 0; }

int set_output(ControlContext* ctx, int n, int on) {
    if (g_estimateRun) return 1;
    ctx->outputs.Set(n, on != 0);
    ctx->outputsChanged = 1;
    return 1;
}

int reset_outputs_off(ControlContext* ctx) {
    if (g_estimateRun) return 1;
    for (int n = 0; n < 512; ++n)
        if (ctx->resetOutputs.Test(n)) ctl_set_output(ctx, n, 0);
    ctx->outputsChanged = 1;
    return 1;
}

int read_inputs(ControlContext* ctx) {
    ctx->inputs.Set(kAlwaysOnInput, true);
    return 1;
}

// Without a back-end there is no fault text: the run ends as unknown.
int fault_text(ControlContext* ctx, std::string&) {
    ctx->stopCode = STOP_END;
    return 0;
}

double read_axis_value(ControlContext* ctx, int index) {
    if (index < 0 || index >= ctx->axisCount) return 0.0;
    return ctx->axes[index].position;
}

int is_homed(ControlContext* ctx) { return ctx->HasRunFlags(RUN_HOMED) ? 1 : 0; }

ControllerOps make_table() {
    ControllerOps t{};
    t.ops_update_positions = ok;
    t.ops_abort = reset_outputs_off;
    t.ops_stop_motion = ok;
    t.ops_enable_drives = ok;
    t.ops_disable_drives = ok;
    t.ops_end_outputs = reset_outputs_off;
    t.ops_moving_axes = nothing_moves;
    t.ops_on_units = nothing;
    t.ops_on_units_done = nothing;
    t.ops_set_positions = ok_positions;
    t.reserved17 = ok;
    t.ops_sim_start_node = ok_node;
    t.ops_read_inputs = read_inputs;
    t.ops_read_outputs = ok;
    t.ops_set_output = set_output;
    t.ops_outputs_off = reset_outputs_off;
    t.ops_read_limits = ok;
    // Nothing to prepare: without the slot no node makes a call for it.
    t.ops_prepare_node = nullptr;
    // No status to poll: the run loop then skips the status lock.
    t.ops_poll_status = nullptr;
    t.ops_motion_done = ok;
    t.ops_sim_start_current = ok;
    t.ops_send_node = ok_node;
    t.ops_node_storage_alloc = ok_node;
    t.ops_node_storage_free = ok_node;
    t.ops_begin_run = dry_begin_run;
    t.ops_end_run = dry_end_run;
    t.ops_fault_text = fault_text;
    t.ops_set_spindle_speed = ok_speed;
    t.reserved38 = ok;
    t.ops_comm_check = ok_int;
    t.ops_comm_check_due = zero;
    t.ops_handle_fault = zero;
    t.ops_end_stop = ok;
    t.ops_set_overrides = ok_int;
    t.ops_read_axis_value = read_axis_value;
    t.ops_begin_drain = ok;
    t.ops_on_homed = ok_int;
    t.ops_is_homed = is_homed;
    t.ops_node_reset = ok_node;
    t.backendTypes = nullptr;
    return t;
}

// The default handlers, with motion, tool lengths and tool selection
// doing nothing.
CommandHandler* verify_handlers() {
    CommandHandler* table = handler_table_copy();
    if (!table) return nullptr;
    for (uint32_t type : {CMD_FEED_MOVE, CMD_RAPID, CMD_LENGTH_COMP_MINUS, CMD_LENGTH_COMP_PLUS, CMD_SELECT_TOOL})
        table[type] = nop_ok;
    return table;
}

bool swap_tables(ControlContext* ctx, SavedTables& saved) {
    CommandHandler* handlers = verify_handlers();
    TransformHandler* transforms = transform_table_copy();
    if (!handlers || !transforms) {
        delete[] handlers;
        transform_table_free(transforms);
        return false;
    }
    saved.handlers = ctx->handlers;
    saved.transforms = ctx->transforms;
    saved.swappedTables = true;
    ctx->handlers = handlers;
    ctx->transforms = transforms;
    return true;
}

}  // namespace

const ControllerOps& dry_run_operations() {
    static const ControllerOps table = make_table();
    return table;
}

bool dry_run_active() { return g_saved != nullptr; }

int dry_run_enter(ControlContext* ctx) {
    if (g_saved) return 1;  // the verify tables are in force already
    g_saved.reset(new (std::nothrow) SavedTables());
    if (!g_saved) return 0;
    g_saved->ops = ctx->ops;
    if (!ctx->estimating && !swap_tables(ctx, *g_saved)) return 0;
    g_saved->sendWindow = ctx->sendWindow;
    ctx->interlocks &= ~kInterlockBits;
    ctx->sendWindow = 1;
    // The position display thread reads the positions through the ops
    // under this lock: it sees the old table or the new, never a torn swap.
    std::lock_guard lock(ctl_position_lock());
    ctx->ops = &dry_run_operations();
    return 1;
}

int dry_run_leave(ControlContext* ctx) {
    if (!g_saved) return 1;
    {
        std::lock_guard lock(ctl_position_lock());
        ctx->ops = g_saved->ops;
    }
    if (g_saved->swappedTables) {
        delete[] ctx->handlers;
        transform_table_free(ctx->transforms);
        ctx->handlers = g_saved->handlers;
        ctx->transforms = g_saved->transforms;
    }
    ctx->sendWindow = g_saved->sendWindow;
    g_saved.reset();
    return 1;
}

void dry_run_keep_positions(ControlContext* ctx) {
    if (g_positionsKept) return;
    std::lock_guard lock(ctl_position_lock());
    for (int i = 0; i < 4; ++i) g_keptPositions[i] = ctx->axes[i].position;
    g_positionsKept = true;
}

void dry_run_restore_positions(ControlContext* ctx) {
    if (!g_positionsKept) return;
    std::lock_guard lock(ctl_position_lock());
    for (int i = 0; i < 4; ++i) {
        if (ctx->axes[i].position != g_keptPositions[i]) ctx->axes[i].changed = 1;
        ctx->axes[i].position = g_keptPositions[i];
    }
    g_positionsKept = false;
}

int dry_begin_run(ControlContext* ctx) {
    dry_run_keep_positions(ctx);
    g_values = SavedRunValues{ctx->axisCount,        ctx->capabilities.load(), ctx->ioCapabilities,
                              ctx->maxMovesBuffered, ctx->currentTool.load(),  ctx->positionShift,
                              ctx->runFlags.load(),  ctx->g92Offset,           ctx->spindleSpeed,
                              ctx->sendWindow,       ctx->activeSystem.load()};
    ctx->runFlags &= ~static_cast<uint32_t>(RUN_SOFT_LIMITS);
    if (ctx->axisCount > kVerifyAxes) ctx->axisCount = kVerifyAxes;
    g_estimateRun = ctx->estimating != 0;
    // A verify from a line skips what the machine's back-end would skip
    // before the start line: its own begin-run, which names those types,
    // is not called while the verify table is in force.
    if (g_saved && g_saved->ops && g_saved->ops->backendTypes)
        kernel_services().exec.setBackendTypes(ctx, g_saved->ops->backendTypes);
    return 1;
}

int dry_end_run(ControlContext* ctx) {
    // The readout thread reads the axes, the shift and the offsets under the lock.
    std::lock_guard lock(ctl_position_lock());
    ctx->axisCount = g_values.axisCount;
    ctx->capabilities = g_values.capabilities;
    ctx->ioCapabilities = g_values.ioCapabilities;
    ctx->maxMovesBuffered = g_values.maxMovesBuffered;
    ctx->currentTool = g_values.currentTool;
    ctx->positionShift = g_values.positionShift;
    ctx->ReplaceRunFlagBits(~kRunInProgressFlags, g_values.runFlags);
    ctx->g92Offset = g_values.g92Offset;
    ctx->spindleSpeed = g_values.spindleSpeed;
    ctx->sendWindow = g_values.sendWindow;
    ctx->activeSystem = g_values.activeSystem;
    g_estimateRun = false;
    return 1;
}
