// A run from a line: every line before the start line is interpreted (so the
// modal state is built) while the back-end's motion types are skipped; at the
// start line the machine is brought to where the program would be.
#include <cmath>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/lookahead.h"

namespace {

constexpr double kPositionTolerance = 0.0001;
constexpr int kZAxis = 2;
constexpr const char* kWrongPosition =
    "The machine is in wrong position to start at this line. The machine will make a linear move to the "
    "correct position if you continue.";

bool append(ExecEngine* e, CommandBlock* block) {
    if (!block) return false;
    blist_push_back(&e->parseList, block);
    return true;
}

// A feed move in machine coordinates from `from` to `to` over the axes of
// `mask`; `from` follows the move.
bool append_move(ExecEngine* e, Point4& from, const Point4& to, uint8_t mask) {
    if (!mask) return true;
    AxisPoint end{from, POINT_MACHINE, mask};
    for (int k = 0; k < 4; ++k)
        if (mask & (1u << k)) end.v[k] = to[k];
    if (!append(e, block_new_feed_move(end, e->ctx->linearFeed, from))) return false;
    from = end.v;
    return true;
}

// The mill's third axis rises first and falls last, alone, so that the tool
// never travels low across the work; the lathe has no such axis and moves
// all of its axes in one straight move.
int32_t append_positioning(ExecEngine* e, const Point4& actual) {
    const Point4& target = e->positionTarget;
    const uint8_t all = e->interp->axisMask;
    const bool hasZ = !kernel_services().latheDialect && (all & (1u << kZAxis));
    const double dz = hasZ ? target[kZAxis] - actual[kZAxis] : 0.0;
    const bool rise = dz > kPositionTolerance, fall = dz < -kPositionTolerance;
    const uint8_t others = (rise || fall) ? static_cast<uint8_t>(all & ~(1u << kZAxis)) : all;
    Point4 at = actual;
    // A verify moves no machine: nobody is asked before its positioning.
    const bool verify = e->ctx->HasRunFlags(RUN_VERIFY);
    if (!verify && !append(e, block_new_fixed_message(false, true, kWrongPosition, 1))) return IERR_NO_MEMORY;
    if (rise && !append_move(e, at, target, 1u << kZAxis)) return IERR_NO_MEMORY;
    if (!append_move(e, at, target, others)) return IERR_NO_MEMORY;
    if (fall && !append_move(e, at, target, 1u << kZAxis)) return IERR_NO_MEMORY;
    e->interp->machinePosition = target;
    return 0;
}

}  // namespace

int32_t exec_run_from_line(ExecEngine* e) {
    ControlContext* ctx = e->ctx;
    if (!e->positioning) {
        e->positioning = true;
        e->flags &= ~ENGINE_SKIPPING;
        e->positionTarget = e->interp->machinePosition;
        ctl_sync_interp_position(ctx);
    }
    int32_t line = e->interp->sub.startLine;
    if (const int result = ctl_start_position_hook(ctx, &line)) return result;
    if (!append(e, block_alloc(CMD_RUN_FROM_LINE))) return IERR_NO_MEMORY;
    Point4 actual{};
    for (int k = 0; k < ctx->axisCount && k < 4; ++k) actual[k] = ctx->axes[k].position;
    if (!ctl_positions_within(ctx, actual.data(), e->positionTarget.data(), kPositionTolerance)) {
        if (const int32_t result = append_positioning(e, actual)) return result;
    }
    e->positioning = false;
    return 0;
}

int32_t handler_run_from_line(void* first, void* second, int32_t message) {
    if (message != HM_QUEUED) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    if (ctx && ctx->engine) ctx->engine->flags &= ~ENGINE_SKIPPING;
    // Without a handler the node finishes through the back-end's motion test.
    if (second) static_cast<QueueNode*>(second)->handler = nullptr;
    return 1;
}
