// The manual tool change (M6 on a machine without a tool changer): stop the
// spindle, lift the tool, ask the operator for the tool, restart the spindle
// and return over the work. The interpreter's action records the change; the
// sequence it leaves in the block list does the steps one per call.
#include <new>
#include <string>

#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/interp/coord_transforms.h"
#include "control/kernel/exec/tool_change_manual.h"
#include "control/kernel/exec/tool_change_words.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/interp/interpreter.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/parse/parse_context.h"

namespace {

constexpr int kZIndex = 2;
constexpr uint8_t kZMask = 1u << kZIndex;
constexpr double kSeatDrop = 0.125;  // down again, to seat the new tool
constexpr int32_t kGenerate = 0;     // the message of a generator call

// The sequence made in phase 0 of the block, waiting for phase 2.
CommandBlock* g_forming = nullptr;

ManualChange* state_of(CommandBlock* sequence) { return static_cast<ManualChange*>(sequence->sequence.state); }

// The state belongs to the sequence block: a call with a null engine frees it and clears the
// pointer. Other calls go to the handler that begin() stored, so a change keeps the handler it was
// formed with.
int32_t generate(ExecEngine* engine, CommandBlock* sequence) {
    ManualChange* s = state_of(sequence);
    if (!engine) {
        delete s;
        sequence->sequence.state = nullptr;
        return 1;
    }
    if (!s || !s->handler) {
        sequence->sequence.step = -1;
        return 1;
    }
    return s->handler(engine, sequence, kGenerate);
}

// Phase 0: notes what the line asks for and the tool length before the change. The block stays in
// g_forming until phase 2, and one left over from an earlier line is freed first.
int32_t begin(InterpreterContext* in) {
    ExecEngine* engine = exec_get_engine();
    const CommandHandler handler = exec_get_handler(engine, CMD_TOOL_CHANGE);
    if (!handler) return IERR_HOOK_FINISHED;
    block_free(g_forming);
    g_forming = nullptr;
    auto* s = new (std::nothrow) ManualChange{};
    CommandBlock* sequence = s ? block_new_sequence(kToolChangeSequence, s, generate) : nullptr;
    if (!sequence) {
        // No block was made to own the state, so it is freed here.
        delete s;
        return IERR_OUT_OF_MEMORY;
    }
    ParseContext* p = in->parse;
    s->handler = handler;
    s->mask = p->axisMask;
    s->feedGiven = parse_has_address(p, 'F' - 'A');
    s->lengthBefore = in->toolLength;
    if (parse_has_address(p, kToolWordT)) {
        // The fraction is cut off: T3.7 asks for tool 3.
        s->tool = tool_word_whole(parse_address(p, kToolWordT));
        s->flags |= CHANGE_TOOL_GIVEN;
    }
    if (parse_has_address(p, kToolWordQ)) {
        const int32_t q = tool_word_whole(parse_address(p, kToolWordQ));
        // Only the codes 1234 and 4321 are taken from the line here; another Q value stays in it.
        if (q == kQInsertReferenceTool || q == kQRemoveReferenceTool) {
            s->flags |= CHANGE_OPERATOR | (q == kQRemoveReferenceTool ? CHANGE_REMOVE : 0u);
            parse_take_address(p, kToolWordQ);
        }
    }
    g_forming = sequence;
    return 0;
}

// Phase 2: adds what is known only now, such as the new tool length and the end point, and hands
// the block on to `out`.
int32_t finish_forming(InterpreterContext* in, BlockList* out) {
    CommandBlock* sequence = g_forming;
    g_forming = nullptr;
    if (!sequence) return IERR_HOOK_FINISHED;
    ManualChange* s = state_of(sequence);
    s->spindleDirection = in->spindleDirection;
    s->lengthAfter = in->toolLength;
    s->outputs = in->outputMirror;
    s->start = in->blockStart;
    // A longer tool lowers the start by the difference: with lengths 1.0 before and 1.5 after, a
    // start at 3.0 becomes 2.5.
    s->start[kZIndex] -= s->lengthAfter[kZIndex] - s->lengthBefore[kZIndex];
    s->position = s->start;
    parse_get_end_point(in->parse, s->end);
    interp_program_to_machine(in, s->end, &in->machinePosition);
    // Without a Z word the end height counts as 0, and the interpreter's position takes it too.
    // The Z bit is added only to the copy, so the end kept in the state does not claim a Z.
    if (!(s->mask & kZMask)) s->end.v[kZIndex] = 0.0;
    AxisPoint reached = s->end;
    reached.mask |= kZMask;
    interp_set_machine_position_masked(in, reached);
    return interp_append(out, sequence);
}

// The move of the third axis alone from the sequence's position.
CommandBlock* z_move(ManualChange* s, double z, bool rapid, double feed) {
    AxisPoint end{s->position, POINT_MACHINE, kZMask};
    end.v[kZIndex] = z;
    return rapid ? block_new_rapid(end, s->position) : block_new_feed_move(end, feed, s->position);
}

// Moves the height in the state and in the interpreter together, so that the next step starts
// where this move ends. Without a move both stay as they were.
void emit_z(ExecEngine* e, ManualChange* s, CommandBlock* move) {
    if (!move) return;
    s->position[kZIndex] = move->line.end.v[kZIndex];
    e->interp->machinePosition[kZIndex] = s->position[kZIndex];
    exec_add_command(e, move);
}

CommandBlock* operator_message(const ManualChange* s) {
    return block_new_message(false, true, manual_change_prompt(*s).c_str(), 1);
}

// One step per call; steps with nothing to do go on to the next at once.
void step(ExecEngine* e, CommandBlock* sequence) {
    ManualChange* s = state_of(sequence);
    // A reference into the block, so the place survives between calls. Each case sets the next
    // step before it emits anything; `continue` runs that step in the same call, `return` leaves
    // it for the next.
    int32_t& at = sequence->sequence.step;
    const bool homed = e->interp->flags & INTERP_REFERENCE_SET;
    const bool zGiven = s->mask & kZMask;
    for (;;) {
        switch (at) {
        case 0:
            at = 1;
            if (s->spindleDirection == 0) continue;
            exec_add_command(e, block_new_spindle(0));
            return;
        case 1: {
            at = 2;
            const double feed = s->feedGiven ? e->interp->feed : e->ctx->m6RetractFeed;
            // Rapid only to the reference height with no Z word on the line. Otherwise it is a
            // feed move, at the program's feed if the line gave F, else at the configured retract
            // feed.
            emit_z(e, s, z_move(s, manual_change_retract_z(e, *s), homed && !zGiven, feed));
            return;
        }
        case 2:
            at = 3;
            // Only a lift by the retract distance is followed by the drop: from 1.0 with a
            // distance of 2.0 the tool rises to 3.0, then goes down to 2.875.
            if (zGiven || homed) continue;
            emit_z(e, s, z_move(s, s->position[kZIndex] - kSeatDrop, true, 0.0));
            return;
        case 3:
            // A reference tool change ends with its message: the spindle is not restarted and
            // there is no move back.
            at = (s->flags & CHANGE_OPERATOR) ? -1 : 4;
            exec_add_command(e, operator_message(s));
            return;
        case 4:
            at = 5;
            if (s->spindleDirection == 0) continue;
            exec_add_command(e, block_new_spindle(s->spindleDirection));
            return;
        case 5:
            at = 6;
            // With neither of the first two axes in the end point there is nothing to return to,
            // so the sequence ends without a command.
            if (!(s->end.mask & 0x3)) {
                at = -1;
                return;
            }
            continue;
        case 6: {
            at = -1;
            AxisPoint end = s->end;
            // The return leaves out the third axis: the tool stays at the height it was lifted to.
            end.mask &= static_cast<uint8_t>(~kZMask);
            end.v[kZIndex] = s->position[kZIndex];
            point_set_kind(end, POINT_MACHINE);
            exec_add_command(e, block_new_feed_move(end, e->interp->feed, s->position));
            return;
        }
        default: return;
        }
    }
}

}  // namespace

// A Z word decides first, then the reference height 0, and last the start plus the retract
// distance. Without an engine context that distance counts as 0.
double manual_change_retract_z(const ExecEngine* e, const ManualChange& s) {
    if (s.mask & kZMask) return s.end.v[kZIndex];
    if (e && e->interp && (e->interp->flags & INTERP_REFERENCE_SET)) return 0.0;
    return s.start[kZIndex] + (e && e->ctx ? e->ctx->m6RetractDist : 0.0);
}

// The order matters, since both reference codes set CHANGE_OPERATOR: removal must be tested first.
// Q1234 together with T5 asks for tool 5, because the reference text needs tool 0.
std::string manual_change_prompt(const ManualChange& s) {
    if (s.flags & CHANGE_REMOVE) return translated("Remove the Tool from the spindle now");
    if ((s.flags & CHANGE_OPERATOR) && s.tool == 0) return translated("Insert the Reference Tool now");
    if (s.flags & CHANGE_TOOL_GIVEN) return format_text("Insert Tool %d now", s.tool);
    return translated("\\bInsert the correct Tool now");
}

// Frees a change that began in phase 0 and has not reached phase 2.
void tool_change_forget() {
    block_free(g_forming);
    g_forming = nullptr;
}

// Phase 0 must come before phase 2, which finds no block otherwise and returns IERR_HOOK_FINISHED.
// Phase 1 has nothing to do.
int32_t tool_change_manual(int32_t phase, InterpreterContext* in, BlockList* out) {
    if (!in || !in->parse) return IERR_HOOK_FINISHED;
    switch (phase) {
    case 0: return begin(in);
    case 2: return finish_forming(in, out);
    case 1: return 0;
    default: return IERR_HOOK_FINISHED;
    }
}

// Reached through generate() with the engine and the sequence block as arguments.
int32_t tool_change_step(void* first, void* second, int32_t message) {
    if (message != kGenerate) return 1;  // no protocol message concerns it
    auto* e = static_cast<ExecEngine*>(first);
    auto* sequence = static_cast<CommandBlock*>(second);
    if (!e || !sequence || !state_of(sequence)) return 1;
    step(e, sequence);
    return 1;
}
