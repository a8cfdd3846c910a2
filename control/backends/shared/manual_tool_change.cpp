/*
 * Builds the commands of a manual tool change, one per generator call. hw_manual_tool_change finds
 * the ManualChange of the sequence and lets hw_emit_next_step call act until a step gives a block;
 * the step number stays in the sequence block between calls. Steps 0 to 4 prepare the machine and
 * show the prompt, after which the two kinds of change take different paths. Marks in the flag
 * word tell later steps what the early ones did.
 */
#include "control/backends/shared/manual_tool_change.h"

#include "control/backends/shared/sequence_steps.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/exec/tool_change_gate.h"
#include "control/kernel/exec/tool_change_manual.h"

namespace {

constexpr int kLiftAxis = 2;
constexpr uint8_t kZBit = 1u << kLiftAxis;
constexpr int kCoolant = 1;

// The generator's own marks, kept in the change's flag word above the
// interpreter's bits.
enum : uint32_t { MARK_GATE_CLOSED = 0x10000, MARK_COOLANT_OFF = 0x20000 };

enum ChangeStep : int32_t {
    CHANGE_GATE = 0,
    CHANGE_COOLANT_OFF = 1,
    CHANGE_SPINDLE_OFF = 2,
    CHANGE_LIFT = 3,
    CHANGE_MESSAGE = 4,
    CHANGE_GATE_OPEN = 5,
    CHANGE_SPINDLE_ON = 6,
    CHANGE_COOLANT_ON = 7,
    CHANGE_RETURN = 8,
    CHANGE_DONE = 9,
};

CommandBlock* lift(ExecEngine* e, ManualChange& s) {
    AxisPoint end{s.position, POINT_MACHINE, kZBit};
    end.v[kLiftAxis] = manual_change_retract_z(e, s);
    // The block is given the old position as its start, so it must be built before s.position
    // moves to the lifted height.
    CommandBlock* rapid = block_new_rapid(end, s.position);
    s.position[kLiftAxis] = end.v[kLiftAxis];
    e->interp->machinePosition[kLiftAxis] = end.v[kLiftAxis];
    return rapid;
}

CommandBlock* return_move(ExecEngine* e, ManualChange& s) {
    // Only axes 0 and 1 count here: an end point that names neither gives no move, and Z stays at
    // the lifted height.
    if (!(s.end.mask & 0x3)) return nullptr;
    AxisPoint end = s.end;
    end.mask &= static_cast<uint8_t>(~kZBit);
    end.v[kLiftAxis] = s.position[kLiftAxis];
    point_set_kind(end, POINT_MACHINE);
    CommandBlock* move = block_new_feed_move(end, e->interp->feed, s.position);
    interp_set_machine_position_masked(e->interp, end);
    return move;
}

// The block of one step, or null when the step has nothing to do; `step`
// may jump (the operator's reference-tool change ends at its message).
CommandBlock* act(ExecEngine* e, ManualChange& s, int32_t& step) {
    const bool operatorChange = (s.flags & CHANGE_OPERATOR) != 0;
    switch (step) {
    case CHANGE_GATE:
        // A gate that is already set is left alone and not marked, so step 5 does not touch it
        // either.
        if (ctl_tool_change_gate_is_set(e->ctx)) return nullptr;
        s.flags |= MARK_GATE_CLOSED;
        return block_new_callback(ctl_tool_change_gate, nullptr);
    case CHANGE_COOLANT_OFF:
        if (!s.outputs.Test(kCoolant)) return nullptr;
        // Step 7 switches the coolant on only when this mark is set, so coolant that was off
        // before the change stays off.
        s.flags |= MARK_COOLANT_OFF;
        return block_new_output(false, kCoolant);
    case CHANGE_SPINDLE_OFF: return s.spindleDirection ? block_new_spindle(0) : nullptr;
    case CHANGE_LIFT: return lift(e, s);
    // hw_emit_next_step adds one to the step: a program change set to 5 goes on at 6, while an
    // operator's change stays at 4 and goes on at 5.
    case CHANGE_MESSAGE:
        // A change by program goes on to restart the spindle; the
        // operator's reference-tool change ends at its message.
        if (!operatorChange) step = CHANGE_GATE_OPEN;
        return block_new_message(false, true, manual_change_prompt(s).c_str(), 1);
    case CHANGE_GATE_OPEN:
        // Step 8 plus one is past the last step, so this path skips the restart and the return.
        step = CHANGE_DONE - 1;
        return (s.flags & MARK_GATE_CLOSED)
                   ? block_new_callback(ctl_tool_change_gate, reinterpret_cast<void*>(intptr_t{1}))
                   : nullptr;
    case CHANGE_SPINDLE_ON: return s.spindleDirection ? block_new_spindle(s.spindleDirection) : nullptr;
    case CHANGE_COOLANT_ON: return (s.flags & MARK_COOLANT_OFF) ? block_new_output(true, kCoolant) : nullptr;
    case CHANGE_RETURN: return return_move(e, s);
    default: return nullptr;
    }
}

}  // namespace

int32_t hw_manual_tool_change(void* first, void* second, int32_t message) {
    if (message != 0) return 1;  // only generator calls concern it
    auto* e = static_cast<ExecEngine*>(first);
    auto* sequence = static_cast<CommandBlock*>(second);
    ManualChange* s = manual_change_of(sequence);
    if (!e || !s) return 1;
    return hw_emit_next_step(e, sequence->sequence.step, CHANGE_DONE - 1, [&](int32_t& at) { return act(e, *s, at); });
}
