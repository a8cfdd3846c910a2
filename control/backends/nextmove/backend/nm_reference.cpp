// The reference return on the card, axis by axis in the homing order.
#include "control/backends/nextmove/backend/nm_reference.h"

#include <utility>

#include "control/backends/nextmove/backend/nm_handlers.h"
#include "control/backends/shared/hw_reference_sequence.h"
#include "control/backends/shared/hw_routines.h"
#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/exec/exec_engine.h"

namespace nextmove {

namespace {

// Kept inside a function so that it is built on first use, even if a hook is registered during
// static initialisation. It stays empty until one is set.
NmTurretCommand& turret_hook() {
    static NmTurretCommand hook;
    return hook;
}

// The serial turret takes part only when the reference is set.
CommandBlock* turret_start(ExecEngine* e, HwReferenceState& s) {
    // An empty std::function tests false, so without a turret no block is emitted; calling it
    // unchecked would throw.
    return s.set && turret_hook() ? turret_hook()(e, 9, 0) : nullptr;
}
CommandBlock* turret_end(ExecEngine* e, HwReferenceState& s) {
    return s.set && turret_hook() ? turret_hook()(e, 2, 3000) : nullptr;
}

// Packs everything the search needs into the callback's pointer argument, so there is nothing to
// allocate or free. Axis 2, negative direction, set mode gives 0x302, which nm_handle_home_move
// takes apart again.
CommandBlock* home_search(ExecEngine*, HwReferenceState& s) {
    const intptr_t argument = static_cast<intptr_t>(s.axis) | (s.homeNegative ? 0x100 : 0) | (s.set ? 0x200 : 0);
    return block_new_callback(nm_handle_home_move, reinterpret_cast<void*>(argument));
}

// A check compares the card's position with the reference position.
CommandBlock* measure_deviation(ExecEngine* e, HwReferenceState& s) {
    // In set mode the search has just redefined the axis position, so there is no deviation to
    // measure. Null is returned on both paths: this step measures but emits no command.
    if (s.set) return nullptr;
    double position = 0.0;
    if (CNM* device = nm_device(e->ctx)) {
        // The search ends on the switch: the deviation is measured there.
        device->WaitInPosition();
        position = device->ReadAxisPosition(s.axis);
    }
    hw_reference_add_deviation(e->ctx, e, s, position);
    return nullptr;
}

// The deviations are shown once, after the check's delay.
constexpr HwRefPlanStep kSteps[] = {
    {HwRefStep::Run, turret_start},
    {HwRefStep::Intermediate},
    {HwRefStep::OverridesOff},
    {HwRefStep::GateClose},
    {HwRefStep::NextAxis},
    {HwRefStep::ToZero},
    {HwRefStep::Run, home_search},
    {HwRefStep::ClearCheckErrors},
    {HwRefStep::Barrier},
    {HwRefStep::Sync},
    {HwRefStep::Barrier},
    {HwRefStep::Sync},
    {HwRefStep::Run, measure_deviation},
    {HwRefStep::Loop},
    {HwRefStep::AxesDone},
    {HwRefStep::SettingMessage},
    {HwRefStep::CheckDelay},
    {HwRefStep::CheckReport},
    {HwRefStep::EndingDone},
    {HwRefStep::ClearMessage},
    {HwRefStep::SetPosition},
    {HwRefStep::Finish},
    {HwRefStep::OverridesOn},
    {HwRefStep::GateOpen},
    {HwRefStep::Run, turret_end},
};

// The transform and every later step of the sequence are given this same plan. The step order
// matters: the measurement must stay behind the barriers and syncs that follow the home search.
constexpr HwReferencePlan kPlan{.steps = kSteps,
                                .messageKind = 1,
                                .reportInAxisMessages = false,
                                // The order list ends there: only the message is cleared.
                                .negativeEntrySkipsEnding = true,
                                .firstAxis = 0,
                                .finish = sc_reference_check_handler};

}  // namespace

// Replaces any earlier hook; an empty one takes the turret out of the sequence again.
void nm_set_reference_turret_hook(NmTurretCommand hook) { turret_hook() = std::move(hook); }

// Hands over nm_reference_sequence as the generator, which then continues with the same plan, one
// step per call.
CommandBlock* nm_reference_transform(ExecEngine* engine, CommandBlock* block) {
    return hw_reference_transform(engine, block, kPlan, nm_reference_sequence);
}

int32_t nm_reference_sequence(ExecEngine* engine, CommandBlock* sequence) {
    return hw_reference_step(engine, sequence, kPlan);
}

// Queued, the search becomes a message; sent, it goes to the card; polled, it waits for the end
// and may set the position. The first two messages return before the casts, as `first` is not a
// context during look-ahead.
int32_t nm_handle_home_move(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    if (!ctx || !node || !node->block) return 1;
    // The reverse of home_search: 0x302 gives axis 2, with bit 8 for the direction and bit 9 for
    // set mode tested where they are needed.
    const auto argument = reinterpret_cast<intptr_t>(node->block->callback.argument);
    const int axis = static_cast<int>(argument & 0xFF);
    switch (message) {
    case HM_QUEUED: {
        NMBackendRecord* record = nm_record(ctx);
        NMMotionMessage* m = nm_message_of(node);
        if (!record || !m) return 1;
        m->Begin(NMM_HOMING, nm_next_message_id(*record, node));
        // Begin comes first because it starts the message; the flag and fields are changed after
        // it. The search has to end on its switch, so it must not be blended with a neighbouring
        // move.
        m->flags &= ~NMM_FLAG_BLEND;
        m->field[0].b[0] = static_cast<uint8_t>(axis);
        m->field[1].i = (argument & 0x100) ? 1 : 0;
        // The feeds are copied into the message now, so changing them later does not alter a
        // search already queued.
        m->field[3].f = static_cast<float>(ctx->homeFeedIn1);
        m->field[4].f = static_cast<float>(ctx->homeFeedOut1);
        record->previousKnown = 0;
        // Earlier motion has to finish before the search is sent. The clearing of completions in
        // HM_SEND depends on this, as it would otherwise drop one that belongs to another move.
        node->flags |= NODE_DRAIN_BEFORE;
        return 1;
    }
    case HM_SEND: {
        CNM* device = nm_device(ctx);
        const NMMotionMessage* m = nm_message_of(node);
        if (!device || !m) return 0;
        node->flags |= 0x1;
        // Drained: a completion still counted is not this search's.
        device->ClearPendingCompletions();
        // 0 reports that the card did not take the message, just as a missing device or message
        // does above.
        return device->QueueMotion(*m) ? 1 : 0;
    }
    case HM_POLL: {
        const int32_t done = nm_poll_step(ctx);
        // The card stops on the switch; setting the reference makes
        // that point the axis' reference position.
        if (done && (argument & 0x200)) {
            // Reached only in set mode and only once the search is done. A check leaves the card's
            // position alone, since measure_deviation still has to read it.
            if (CNM* device = nm_device(ctx))
                device->SetAxisPosition(axis, ctx->refPointPos[static_cast<std::size_t>(axis)]);
        }
        return done;
    }
    case HM_STOP: return nm_stop_step(ctx, node->block);
    default: return 1;
    }
}

}  // namespace nextmove
