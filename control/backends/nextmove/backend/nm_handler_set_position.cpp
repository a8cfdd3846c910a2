// G92.1 on the card: the set-position form that zeroes the card's position
// counters of the named axes where the machine stands. Plain G92, verify
// runs and run-time estimates only take the kernel's offsets.
#include <mutex>

#include "control/backends/nextmove/backend/nm_handlers.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/coord_transforms.h"
#include "control/kernel/interp/interp_context.h"

namespace nextmove {

namespace {

bool zeroes_counters(const ControlContext* ctx, const CommandBlock* block) {
    if (!ctx || !block || !(block->setPosition.secondCode & 1)) return false;
    return !ctx->HasRunFlags(RUN_VERIFY) && !ctx->estimating;
}

// Once the counters read 0 where the machine stands, the machine position
// there is 0, no longer the G92 value (the machine position when the block
// was made): the block and the interpreter that goes on from it are moved
// by that value, so the program's next positions land where it means them
// on the zeroed counters and no work offset is left from the shift.
void shift_to_zeroed_counters(ExecEngine* engine, CommandBlock* block) {
    SetPositionData& s = block->setPosition;
    InterpreterContext* interp = engine->interp;
    for (int i = 0; i < 4; ++i) {
        if (!(s.shift.mask & (1u << i))) continue;
        const double g92 = s.machine[static_cast<std::size_t>(i)];
        s.shift.v[static_cast<std::size_t>(i)] = 2 * g92;
        s.totalOffset[static_cast<std::size_t>(i)] -= g92;
        if (interp) interp->machinePosition[static_cast<std::size_t>(i)] -= g92;
    }
    if (interp) interp_apply_g92(interp, s.shift, s.machine);
}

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
        if (engine && zeroes_counters(engine->ctx, block)) shift_to_zeroed_counters(engine, block);
        return result;
    }
    if (message != HM_START && message != HM_QUEUED) return result;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    if (!node || !zeroes_counters(ctx, node->block)) return result;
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
