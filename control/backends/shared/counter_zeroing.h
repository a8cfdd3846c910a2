#pragma once
// G92.1 on a card that counts the axes itself: the set-position form that
// zeroes the card's position counters of the named axes where the machine
// stands. Plain G92, verify runs and run-time estimates only take the
// kernel's offsets.

#include <cstddef>

#include "control/kernel/core/control_context.h"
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
