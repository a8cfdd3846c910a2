// G92.1 on the NextMove card (see counter_zeroing.h): the counters are
// zeroed under one hold of the card lock.
#include <mutex>

#include "control/backends/nextmove/backend/nm_handlers.h"
#include "control/backends/shared/counter_zeroing.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/coord_transforms.h"
#include "control/kernel/interp/interp_context.h"

namespace nextmove {

namespace {

// One hold of the card lock for all the axes, so the poll thread never
// reads a half-zeroed set of counters.
void zero_counters(CNM& device, uint32_t axes) {
    std::lock_guard card(device.CardLock());
    for (int i = 0; i < 4; ++i)
        if (axes & (1u << i)) device.SetAxisPosition(i, 0.0);
}

}  // namespace

int32_t nm_handle_set_position(void* first, void* second, int32_t message) {
    const int32_t result = nm_chain(first, second, message);
    if (message == HM_LOOKAHEAD) {
        auto* engine = static_cast<ExecEngine*>(first);
        auto* block = static_cast<CommandBlock*>(second);
        if (engine && hw_zeroes_counters(engine->ctx, block)) hw_shift_to_zeroed_counters(engine, block);
        return result;
    }
    if (message != HM_START && message != HM_QUEUED) return result;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    if (!node || !hw_zeroes_counters(ctx, node->block)) return result;
    // The counters are zeroed where the card stands: everything before must
    // have run, and nothing after may start before they read 0.
    if (message == HM_QUEUED) {
        node->flags |= NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER;
        return result;
    }
    if (CNM* device = nm_device(ctx)) zero_counters(*device, node->block->setPosition.shift.mask & 0xF);
    return result;
}

}  // namespace nextmove
