// The reference return on the stepper card: a sequence that, axis by axis
// in the homing order, shows a message, lets the card run its home search
// and then either zeroes the axis (set) or measures its deviation (check).
#include <string>

#include "control/backends/shared/bounded_wait.h"
#include "control/backends/shared/hw_reference_sequence.h"
#include "control/backends/shared/hw_routines.h"
#include "control/backends/stepper/backend/pv_backend.h"
#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/tool_change_gate.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"

namespace stepper {

namespace {

void* home_argument(const HwReferenceState& s) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(s.axis) | (s.homeNegative ? 0x100 : 0));
}

// The home search runs onto the switches the card otherwise stops at: the
// limits stay overridden from before the first axis to the return's end.
CommandBlock* limits_overridden(ExecEngine*, HwReferenceState&) { return block_new_limit_override(1); }
CommandBlock* limits_watched(ExecEngine*, HwReferenceState&) { return block_new_limit_override(0); }

CommandBlock* home_axis(ExecEngine*, HwReferenceState& s) {
    return block_new_callback(pv_home_axis_handler, home_argument(s));
}

// Setting zeroes the axis where the search stopped; a check compares the
// position there with the reference position.
CommandBlock* zero_or_measure(ExecEngine* e, HwReferenceState& s) {
    if (s.set) return block_new_callback(pv_home_set_callback, home_argument(s));
    ctl_update_positions(e->ctx);
    hw_reference_add_deviation(e->ctx, e, s, e->ctx->axes[s.axis].position);
    return nullptr;
}

// The steps are in the order their commands reach the queue: the gate
// closed first; the intermediate point passed under the operator's
// overrides, like the program's other rapids, before they are switched off
// for the search; the last message before the check's delay; the gate opened
// before the limits are watched again. A negative order entry ends the axes
// without the last message and delay.
constexpr HwRefPlanStep kSteps[] = {
    {HwRefStep::GateClose},
    {HwRefStep::Intermediate},
    {HwRefStep::OverridesOff},
    {HwRefStep::Run, limits_overridden},
    {HwRefStep::NextAxis},
    {HwRefStep::ToZero},
    {HwRefStep::ClearCheckErrors},
    {HwRefStep::Run, home_axis},
    {HwRefStep::Barrier},
    {HwRefStep::Run, zero_or_measure},
    {HwRefStep::Loop},
    {HwRefStep::AxesDone},
    {HwRefStep::SettingMessage},
    {HwRefStep::CheckReport},
    {HwRefStep::CheckDelay},
    {HwRefStep::EndingDone},
    {HwRefStep::ClearMessage},
    {HwRefStep::SetPosition},
    {HwRefStep::Finish},
    {HwRefStep::OverridesOn},
    {HwRefStep::GateOpen},
    {HwRefStep::Run, limits_watched},
};

constexpr HwReferencePlan kPlan{.steps = kSteps,
                                .messageKind = 4,
                                .reportInAxisMessages = true,
                                .negativeEntrySkipsEnding = true,
                                .firstAxis = -1,
                                .finish = pv_home_check_callback};

int home_axis_of(const QueueNode* node) {
    return static_cast<int>(reinterpret_cast<intptr_t>(node->block->callback.argument) & 0xFF);
}

constexpr int32_t kHomeSwitchNotFound = 13;

// A search that found no switch within the axis' travel stops the run where
// the axis stands, before anything zeroes it: the home command becomes an
// error block naming the axis, as a failed reference check does.
void fail_when_switch_missed(ControlContext* ctx, QueueNode* node) {
    const int axis = home_axis_of(node);
    bool missed = false;
    pv_guard(ctx, "home result", [&](CPV& d) {
        missed = d.HomeSwitchMissed(axis);
        return 1;
    });
    if (!missed) return;
    std::string text = hw_translate("Home Switch Not Found within the Travel of the Axis: ");
    text += hw_axis_letter(ctx, axis);
    hw_stop_at_error(ctx, node, kHomeSwitchNotFound, text.c_str());
}

constexpr uint32_t kRestWaitMs = 5000;
constexpr int32_t kAxisNotAtRest = 13;

// The axis is zeroed where the card stands, so only once the card reports
// that it stands: a search still running (moving off the switch, or on its
// retract) would leave the axis' zero wherever the reset caught it. A card
// that does not come to rest in time stops the run with the axis unzeroed.
bool zero_axis_at_rest(ControlContext* ctx, QueueNode* node, int axis) {
    const int rested = pv_guard(ctx, "zero axis", [&](CPV& d) {
        if (!hw_wait_for([&] { return d.IsAtRest(); }, kRestWaitMs)) return 0;
        d.ResetAxisPositions(1u << d.CardAxis(axis));
        return 1;
    });
    if (rested) return true;
    std::string text = hw_translate("The Card Did Not Come to Rest before Zeroing the Axis: ");
    text += hw_axis_letter(ctx, axis);
    hw_stop_at_error(ctx, node, kAxisNotAtRest, text.c_str());
    return false;
}

}  // namespace

CommandBlock* pv_home_transform(ExecEngine* engine, CommandBlock* block) {
    return hw_reference_transform(engine, block, kPlan, pv_home_sequence);
}

int32_t pv_home_sequence(ExecEngine* engine, CommandBlock* sequence) {
    return hw_reference_step(engine, sequence, kPlan);
}

int32_t pv_home_axis_handler(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD || message == HM_FREE) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    if (!ctx || !node || !node->block) return 1;
    switch (message) {
    case HM_POLL: {
        const int32_t done = pv_poll_done(ctx);
        if (done) fail_when_switch_missed(ctx, node);
        return done;
    }
    case HM_STOP:
        pv_stop_check(ctx, node->block);
        ctl_sync_interp_position(ctx);
        return 1;
    case HM_QUEUED: {
        PVQueueItem* item = pv_item_of(node);
        HwBackendRecord* record = pv_record(ctx);
        if (!item || !record) return 1;
        *item = PVQueueItem{};
        item->kind = PV_ITEM_HOME;
        item->flags = kPvItemNoOverride;
        item->command = record->commandCounter++;
        item->axis = static_cast<uint8_t>(home_axis_of(node));
        item->homeNegative = (reinterpret_cast<intptr_t>(node->block->callback.argument) & 0x100) ? 1 : 0;
        node->flags |= NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER;
        return 1;
    }
    case HM_SEND: {
        CPV* d = pv_device(ctx);
        PVQueueItem* item = pv_item_of(node);
        if (!d || !item) return 0;
        node->flags |= 0x1;
        return d->EnqueueCommand(*item) ? 1 : 0;
    }
    default: return 1;
    }
}

int32_t pv_home_set_callback(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD) {
        auto* engine = static_cast<ExecEngine*>(first);
        if (engine && engine->ctx) ctl_set_run_flags(engine->ctx, RUN_QUEUE_BARRIER, 1);
        return 1;
    }
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    if (!ctx || !node || !node->block) return 1;
    if (message == HM_SEND) {
        const int axis = home_axis_of(node);
        if (!zero_axis_at_rest(ctx, node, axis)) return 1;
        if (ctx->engine && ctx->engine->interp)
            ctx->engine->interp->machinePosition[static_cast<std::size_t>(axis)] = 0.0;
        ctl_update_positions(ctx);
    } else if (message == HM_STOP) {
        ctl_set_run_flags(ctx, RUN_QUEUE_BARRIER, 0);
    }
    return 1;
}

int32_t pv_home_check_callback(void* first, void* second, int32_t message) {
    return sc_reference_check_handler(first, second, message);
}

}  // namespace stepper
