// The reference return of the networked mill, axis by axis in the homing
// order: each axis's home command is a queue item the worker executes on
// the controller and completes when the axis reports itself homed.
#include "control/backends/networked/backend/sc_backend.h"
#include "control/backends/shared/hw_reference_sequence.h"
#include "control/backends/shared/hw_routines.h"
#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/core/control_context.h"

namespace networked {

namespace {

CommandBlock* home_item(ExecEngine*, HwReferenceState& s) {
    const intptr_t argument = static_cast<intptr_t>(s.axis) | (s.homeNegative ? 0x100 : 0);
    return block_new_callback(sc_home_item_handler, reinterpret_cast<void*>(argument));
}

// The controller reports no position to compare on a check: the axis
// messages carry the report's heading alone, and no report ends it.
constexpr HwRefPlanStep kSteps[] = {
    {HwRefStep::Intermediate},     {HwRefStep::OverridesOff},   {HwRefStep::GateClose},
    {HwRefStep::NextAxis},         {HwRefStep::ToZero},         {HwRefStep::Run, home_item},
    {HwRefStep::ClearCheckErrors}, {HwRefStep::Barrier},        {HwRefStep::Sync},
    {HwRefStep::Barrier},          {HwRefStep::Sync},           {HwRefStep::Loop},
    {HwRefStep::AxesDone},         {HwRefStep::SettingMessage}, {HwRefStep::CheckDelay},
    {HwRefStep::EndingDone},       {HwRefStep::ClearMessage},   {HwRefStep::SetPosition},
    {HwRefStep::Finish},           {HwRefStep::OverridesOn},    {HwRefStep::GateOpen},
};

constexpr HwReferencePlan kPlan{.steps = kSteps,
                                .messageKind = 1,
                                .reportInAxisMessages = true,
                                .negativeEntrySkipsEnding = true,
                                .firstAxis = 0,
                                .finish = sc_reference_check_handler};

int32_t reference_sequence(ExecEngine* engine, CommandBlock* sequence) {
    return hw_reference_step(engine, sequence, kPlan);
}

}  // namespace

CommandBlock* sc_home_transform(ExecEngine* engine, CommandBlock* block) {
    return hw_reference_transform(engine, block, kPlan, reference_sequence);
}

int32_t sc_home_item_handler(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD || message == HM_FREE) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    if (!ctx || !node || !node->block) return 1;
    SCQueueItem* item = sc_item_of(node);
    const auto argument = reinterpret_cast<intptr_t>(node->block->callback.argument);
    switch (message) {
    case HM_QUEUED:
        if (!item) return 1;
        *item = SCQueueItem{};
        item->kind = SC_ITEM_HOME;
        if (HwBackendRecord* record = hw_record(ctx))
            item->index = static_cast<int32_t>(hw_next_command_number(*record, node));
        item->homeAxis = static_cast<uint8_t>(argument & 0xFF);
        item->homeDirection = (argument & 0x100) ? 0 : 1;
        node->flags |= NODE_DRAIN_BEFORE;
        return 1;
    case HM_SEND: return sc_send_item(ctx, node);
    case HM_POLL: {
        CSiegCtl* d = sc_device(ctx);
        return !d || d->TakeCompletion() ? 1 : 0;
    }
    default: return 1;
    }
}

}  // namespace networked
