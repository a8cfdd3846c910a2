// The set-data command (L, H, P, R words): the compensation look-ahead depth
// (L0 P) and run switches (L5 H1 hold, H2 run flags, H3 overrides).
#include <cmath>
#include <cstdint>

#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/exec/comp_stage.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/exec/lookahead.h"

namespace {

constexpr int32_t kMaxDepth = 32;
constexpr uint32_t kNoDrainFlag = 0x20;
constexpr const char* kBadPCode = "Invalid P-code.   It must be between 1 and %ld inclusive";
constexpr const char* kDepthInComp = "You can not change Precalc Buffer Size while Cutter Comp is active.";

// Run flags that belong to the control itself: a program that could set or
// clear them would fake a homed machine, a verify run, a running or paused
// state, or wedge the queue.
constexpr uint32_t kProtectedRunFlags = RUN_RUNNING | RUN_HOMED | RUN_VERIFY | RUN_MDI | RUN_JOG_MODE | RUN_PAUSED |
                                        RUN_STARTING | RUN_QUEUE_BARRIER | RUN_WAIT_DRAIN;

// R as a set of run flags; false when it is no such set.
bool run_flags_of(double r, uint32_t& flags) {
    if (!std::isfinite(r) || r < 0 || r > 4294967295.0) return false;
    flags = static_cast<uint32_t>(std::trunc(r));
    return true;
}

bool flags_allowed(const SetParameterData& d) {
    uint32_t flags = 0;
    return run_flags_of(d.r, flags) && !(flags & kProtectedRunFlags);
}

// 0 when the command is complete and allowed, else the error it gives.
int32_t check_l5(const SetParameterData& d) {
    if (!d.hGiven || !d.pGiven) return IERR_SET_DATA_INVALID;
    switch (d.h) {
    case 1:
    case 3: return 0;
    case 2: return d.rGiven && flags_allowed(d) ? 0 : IERR_SET_DATA_INVALID;
    default: return IERR_SET_DATA_INVALID;
    }
}

// The error that stops the run at this command takes its place (and owns
// it), so the command is neither executed nor looked at again.
void refuse(ExecEngine* e, CommandBlock* b, int32_t code, const std::string& text) {
    BlockList* list = exec_list_holding(e, b);
    CommandBlock* next = b->next;
    if (list) blist_remove(list, b);
    CommandBlock* error = exec_new_error(code, b, text.c_str());
    if (!error) {
        block_free(b);
        exec_defer_error(e, code);
        return;
    }
    blist_insert_before(list ? list : &e->parseList, next, error);
}

void look_ahead(ExecEngine* e, CommandBlock* b) {
    const SetParameterData& d = b->setParameter;
    if (d.l == 0 && d.pGiven) {
        if (d.p < 1 || d.p > kMaxDepth)
            refuse(e, b, IERR_UNKNOWN, format_text(kBadPCode, static_cast<long>(kMaxDepth)));
        else if (comp_active())
            refuse(e, b, IERR_UNKNOWN, translated(kDepthInComp));
        else
            comp_set_depth(d.p);
        return;
    }
    const int32_t error = d.l == 5 ? check_l5(d) : IERR_SET_DATA_INVALID;
    if (error) refuse(e, b, error, interp_error_text(error));
}

void start(ControlContext* ctx, const SetParameterData& d) {
    if (d.l != 5) return;
    const int on = d.p != 0 ? 1 : 0;
    uint32_t flags = 0;
    switch (d.h) {
    case 1: ctl_set_run_flags(ctx, RUN_HOLD_ACTIVE, on); break;
    case 2:
        if (flags_allowed(d) && run_flags_of(d.r, flags)) ctl_set_run_flags(ctx, flags, on);
        break;
    case 3: ctl_set_overrides_enabled(ctx, d.p == 0 ? 1 : 0); break;
    default: break;
    }
}

}  // namespace

int32_t handler_set_data(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD) {
        look_ahead(engine_arg(first), block_arg(second));
        return 1;
    }
    if (message == HM_DISCARD) return 1;
    QueueNode* node = node_arg(second);
    if (!node->block) return 1;
    const SetParameterData& d = node->block->setParameter;
    if (message == HM_QUEUED) {
        uint32_t flags = 0;
        const bool noDrain = d.l == 5 && d.h == 2 && run_flags_of(d.r, flags) && (flags & kNoDrainFlag);
        if (d.l == 0)
            node->handler = nullptr;
        else if (d.l == 5 && !noDrain)
            node->flags |= NODE_DRAIN_BEFORE;
    } else if (message == HM_START) {
        start(context_arg(first), d);
        node->handler = nullptr;
    }
    return 1;
}
