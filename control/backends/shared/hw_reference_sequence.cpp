/*
 * Walks a back-end's plan for a reference return and yields its commands one after another.
 * hw_reference_transform creates the sequence with its state, and each hw_reference_step call goes
 * on from the stored step index until a step gives a command. NextAxis and Loop form the cycle
 * over the axes by moving that index; the steps after AxesDone run once the order is used up. The
 * state remembers what the return itself changed, so that the closing steps undo only that, and
 * collects the deviations that a back-end's Run steps report.
 */
#include "control/backends/shared/hw_reference_sequence.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "control/backends/shared/sequence_steps.h"
#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/core/geometry.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/exec/tool_change_gate.h"

namespace {

constexpr int kMaxOrder = 4;

enum class NextAxis { Found, OrderDone, NegativeEntry };

// The cursor moves past an entry before it is judged, so no entry is taken twice. With the order
// 2, 0, 1, 255, all four places in range and mask 0b101, successive calls give axis 2, axis 0,
// then skip 1 and end with NegativeEntry.
NextAxis next_axis(const ControlContext* ctx, HwReferenceState& s) {
    while (s.cursor < s.orderEnd && s.cursor < kMaxOrder) {
        const uint8_t axis = ctx->homeOrder[s.cursor++];
        if (axis & 0x80) return NextAxis::NegativeEntry;  // 255, the end of the list, among them
        if (axis >= 4 || !(s.mask & (1u << axis))) continue;
        s.axis = axis;
        s.homeNegative = axis < ctx->axisCount && ctx->axes && ctx->axes[axis].homeNegative != 0;
        return NextAxis::Found;
    }
    return NextAxis::OrderDone;
}

CommandBlock* axis_message(const ControlContext* ctx, const HwReferenceState& s, const HwReferencePlan& plan,
                           bool checking, bool withReport) {
    char text[kBlockTextSize];
    const std::string verb = hw_translate(checking ? "Checking" : "Setting");
    std::snprintf(text, sizeof text, hw_translate("%s %c-Axis Reference Position").c_str(), verb.c_str(),
                  hw_axis_letter(ctx, s.axis));
    std::string whole = text;
    // Appended outside the fixed buffer, so that snprintf cannot cut the report short.
    if (withReport) whole += s.report;
    return block_new_message(false, false, whole.c_str(), plan.messageKind);
}

// `from` is copied before the interpreter's position changes: the rapid keeps its true start,
// while a block built later from that position starts with this axis at zero. Only the masked axis
// is to move.
CommandBlock* rapid_axis_to_zero(InterpreterContext* in, int axis) {
    const Point4 from = in->machinePosition;
    AxisPoint to{from, POINT_MACHINE, static_cast<uint8_t>(1u << axis)};
    to.v[static_cast<std::size_t>(axis)] = 0.0;
    in->machinePosition[static_cast<std::size_t>(axis)] = 0.0;
    return block_new_rapid(to, from);
}

// A kind the plan does not list gives the index just past the last step, so a jump to a missing
// marker leaves no steps to run.
int index_of(const HwReferencePlan& plan, HwRefStep kind) {
    for (int i = 0; i < static_cast<int>(plan.steps.size()); ++i) {
        if (plan.steps[i].kind == kind) return i;
    }
    return static_cast<int>(plan.steps.size());
}

// The callback's argument is a plain number carried in the pointer's own value; it must not be
// dereferenced.
void* as_argument(intptr_t value) { return reinterpret_cast<void*>(value); }

// One step's command (null: nothing to queue); `at` may move to another step.
CommandBlock* act(ExecEngine* e, HwReferenceState& s, const HwReferencePlan& plan, int32_t& at) {
    ControlContext* ctx = e->ctx;
    const ReferenceReturnData& ref = s.block->reference;
    const HwRefPlanStep& step = plan.steps[at];
    switch (step.kind) {
    case HwRefStep::Run: return step.run(e, s);
    case HwRefStep::Intermediate:
        return (ref.intermediate.mask & 0xF) ? block_new_rapid(ref.intermediate, ref.start) : nullptr;
    case HwRefStep::OverridesOff:
        // Remembered so that OverridesOn switches them back only if this return switched them off.
        s.overridesDisabled = ctx->HasRunFlags(RUN_OVERRIDES_ENABLED);
        return s.overridesDisabled ? block_new_overrides(0) : nullptr;
    case HwRefStep::GateClose:
        // A gate found closed belongs to someone else: gateClosed stays false and GateOpen will
        // leave the gate alone.
        if (ctl_tool_change_gate_is_set(ctx)) return nullptr;
        s.gateClosed = true;
        return block_new_callback(ctl_tool_change_gate, nullptr);
    case HwRefStep::NextAxis:
        switch (next_axis(ctx, s)) {
        // When checking, the report may go along; it grows axis by axis, so the second axis's
        // message can already show the first one's deviation.
        case NextAxis::Found: return axis_message(ctx, s, plan, !s.set, !s.set && plan.reportInAxisMessages);
        case NextAxis::NegativeEntry:
            if (plan.negativeEntrySkipsEnding) {
                at = index_of(plan, HwRefStep::EndingDone);
                return nullptr;
            }
            [[fallthrough]];
        // The jump lands on a marker that queues nothing, so it makes no difference that the walk
        // then moves on to the step after it.
        case NextAxis::OrderDone: at = index_of(plan, HwRefStep::AxesDone); return nullptr;
        }
        return nullptr;
    case HwRefStep::ToZero: return ref.qFlag ? rapid_axis_to_zero(e->interp, s.axis) : nullptr;
    case HwRefStep::ClearCheckErrors:
        // The loop may pass this step once per axis. Clearing again would lose the failure bits of
        // the axes checked before, hence the errorsCleared latch.
        if (!s.set && !s.errorsCleared) {
            ctx->refCheckFailed = 0;
            s.errorsCleared = true;
        }
        return nullptr;
    case HwRefStep::Barrier: return block_alloc(CMD_BARRIER);
    case HwRefStep::Sync: ctl_sync_interp_position(ctx); return nullptr;
    // One before NextAxis, because the walk advances by one after a step without a command and so
    // arrives at NextAxis itself.
    case HwRefStep::Loop: at = index_of(plan, HwRefStep::NextAxis) - 1; return nullptr;
    case HwRefStep::SettingMessage: return s.set ? axis_message(ctx, s, plan, false, false) : nullptr;
    case HwRefStep::CheckDelay:
        return s.set ? nullptr : block_new_callback(callback_delay, as_argument(ctx->refPointDelay));
    case HwRefStep::CheckReport: return s.set ? nullptr : axis_message(ctx, s, plan, true, true);
    case HwRefStep::ClearMessage: return block_new_message(false, false, "", plan.messageKind);
    case HwRefStep::SetPosition: {
        // Without an interpreter there are no positions to keep, so nothing is queued. The mask
        // 0x7 below covers the first three axes only.
        if (!s.set || !(ctx->state.load() & STATE_HOME_SETS_REFPOINT) || !e->interp) return nullptr;
        const InterpreterContext* in = e->interp;
        return block_new_set_position(AxisPoint{in->g92Shift, POINT_MACHINE, 0x7}, in->machinePosition, in->totalOffset,
                                      false);
    }
    case HwRefStep::Finish: return block_new_callback(plan.finish, as_argument(s.set ? -1 : 0));
    case HwRefStep::OverridesOn: return s.overridesDisabled ? block_new_overrides(1) : nullptr;
    case HwRefStep::GateOpen: return s.gateClosed ? block_new_callback(ctl_tool_change_gate, as_argument(1)) : nullptr;
    case HwRefStep::AxesDone:
    case HwRefStep::EndingDone: return nullptr;
    }
    return nullptr;
}

}  // namespace

CommandBlock* hw_reference_transform(ExecEngine* engine, CommandBlock* block, const HwReferencePlan& plan,
                                     SequenceGenerator generator) {
    CommandBlock* sequence = homing_sequence_new<HwReferenceState>(engine, block, generator);
    if (!sequence) return nullptr;
    // Replaces the state's default of 0, which would make a message shown before the first
    // NextAxis name the first axis.
    static_cast<HwReferenceState*>(sequence->sequence.state)->axis = plan.firstAxis;
    sequence->sequence.step = 0;
    return sequence;
}

int32_t hw_reference_step(ExecEngine* engine, CommandBlock* sequence, const HwReferencePlan& plan) {
    // The call without an engine is the cleanup call and must come before any use of the state,
    // which it frees.
    if (!engine) {
        homing_sequence_free<HwReferenceState>(sequence);
        return 1;
    }
    auto* s = static_cast<HwReferenceState*>(sequence->sequence.state);
    if (!s) return 1;
    return hw_emit_next_step(engine, sequence->sequence.step, static_cast<int32_t>(plan.steps.size()) - 1,
                             [&](int32_t& at) { return act(engine, *s, plan, at); });
}

// The failure test uses the raw difference, before small values become 0 and before the unit
// conversion, so the limit is compared in the positions' own units. For X with reference 5,
// position 5.01 and limit 0.005, the bit is set; in a metric program the report gains "X=0.254 ".
// A deviation equal to the limit fails too.
void hw_reference_add_deviation(ControlContext* ctx, const ExecEngine* engine, HwReferenceState& s, double position) {
    double d = position - ctx->refPointPos[static_cast<std::size_t>(s.axis)];
    if (std::fabs(d) >= s.block->reference.index) ctx->refCheckFailed |= static_cast<uint8_t>(1u << s.axis);
    // Keeps rounding noise out of the text; the failure bit is already decided.
    if (std::fabs(d) <= geo_tolerance()) d = 0.0;
    if (engine->interp && engine->interp->metric) d *= 25.4;
    char entry[48];
    std::snprintf(entry, sizeof entry, "%c=%g ", hw_axis_letter(ctx, s.axis), d);
    s.report += entry;
}
