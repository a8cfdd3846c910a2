#pragma once
// G92.1 on a card that counts the axes itself: the set-position form that
// zeroes the card's position counters of the named axes where the machine
// stands. Plain G92, verify runs and run-time estimates only take the
// kernel's offsets.

#include <cstddef>

#include "control/kernel/core/control_context.h"
#include "control/kernel/core/queue_node.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/coord_transforms.h"
#include "control/kernel/interp/interp_context.h"

inline bool hw_zeroes_counters(const ControlContext* ctx, const CommandBlock* block) {
    if (!ctx || !block || !(block->setPosition.secondCode & 1)) return false;
    return !ctx->HasRunFlags(RUN_VERIFY) && !ctx->estimating;
}

// Once the counters read 0 where the machine stands, the machine position
// there is 0, no longer the G92 value (the machine position when the block
// was made): the block and the interpreter that goes on from it are moved
// by that value, so the program's next positions land where it means them
// on the zeroed counters and no work offset is left from the shift.
inline void hw_shift_to_zeroed_counters(ExecEngine* engine, CommandBlock* block) {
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

// The set-position handler's part for such a card, after the kernel's own
// handler answered `chained`: the block and the interpreter move in the
// look-ahead; the node drains on both sides, since everything before must
// have run and nothing after may start before the counters read 0; its
// start has `zero` zero the named logical axes' counters on the card.
template <class Zero>
int32_t hw_counter_zeroing_step(void* first, void* second, int32_t message, int32_t chained, Zero zero) {
    if (message == HM_LOOKAHEAD) {
        auto* engine = static_cast<ExecEngine*>(first);
        auto* block = static_cast<CommandBlock*>(second);
        if (engine && hw_zeroes_counters(engine->ctx, block)) hw_shift_to_zeroed_counters(engine, block);
        return chained;
    }
    if (message != HM_START && message != HM_QUEUED) return chained;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    if (!node || !hw_zeroes_counters(ctx, node->block)) return chained;
    if (message == HM_QUEUED)
        node->flags |= NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER;
    else
        zero(ctx, node->block->setPosition.shift.mask & 0xFu);
    return chained;
}
