/*
 * Holds the back-end record with its card device and item numbering, and the controller operations
 * that need nothing card-specific. The device is deleted through the record's own deleter, either
 * on close or when the record goes, whichever comes first.
 */
#include "control/backends/shared/hw_routines.h"

#include <algorithm>

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"

namespace {
constexpr uint32_t kCounterLimit = 0x70000000;
}

HwBackendRecord::~HwBackendRecord() {
    if (device && deleteDevice) deleteDevice(device);
}

void hw_ctl_alloc_record(ControlContext* ctx) { ctx->backend = std::make_unique<HwBackendRecord>(); }

// Null when the context has no record or one of another type, so callers must check.
HwBackendRecord* hw_record(ControlContext* ctx) { return dynamic_cast<HwBackendRecord*>(ctx->backend.get()); }

uint32_t hw_next_command_number(HwBackendRecord& record, QueueNode* node) {
    // 0x70000000 itself is still handed out; the next call returns 1, marks the node and leaves 2
    // as the following number.
    if (record.commandCounter > kCounterLimit) {
        record.commandCounter = 2;
        if (node) node->flags |= kNodeNumberReset;
        return 1;
    }
    return record.commandCounter++;
}

int hw_ctl_close(ControlContext* ctx) {
    HwBackendRecord* record = hw_record(ctx);
    if (record && record->device) {
        if (record->deleteDevice) record->deleteDevice(record->device);
        // Cleared so that the record's destructor does not delete the device a second time.
        record->device = nullptr;
    }
    return 1;
}

int hw_ctl_end_outputs(ControlContext* ctx) { return ctl_outputs_off(ctx); }

QueueNode* hw_ctl_node_alloc(ControlContext*) { return node_alloc(); }

int hw_ctl_node_free(ControlContext*, QueueNode* node) {
    node_free(node);
    return 1;
}

int hw_ctl_leave_jog(ControlContext* ctx) { return ctl_stop_motion(ctx); }

double hw_ctl_read_axis_value(ControlContext*, int) { return 0.0; }

int hw_ctl_begin_drain(ControlContext* ctx) {
    ctl_set_run_flags(ctx, RUN_WAIT_DRAIN, 1);
    return 1;
}

void hw_mark_axes_changed(ControlContext* ctx) {
    const int count = std::min<int>(ctx->axisCount, 4);
    for (int i = 0; i < count; ++i) ctx->axes[i].changed = 1;
}

void hw_stop_at_error(ControlContext* ctx, QueueNode* node, int32_t code, const char* text) {
    // Allocated before the old block is freed: if this fails, the node keeps its block and only
    // the context's stop code is set.
    CommandBlock* error = block_new_error(nullptr, code, text);
    if (!error) {
        ctx->stopCode = STOP_PARSE_ERROR;
        return;
    }
    block_free(node->block);
    node->block = error;
    node->result = STOP_PARSE_ERROR;
}
