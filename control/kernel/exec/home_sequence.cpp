#include "control/kernel/exec/home_sequence.h"

#include <cstdio>
#include <new>

#include "control/kernel/core/command_records.h"
#include "control/kernel/exec/command_transforms.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/lookahead.h"

namespace {

constexpr uint8_t kOrderEnd = 255;
constexpr int kHomingOrderSize = 4;
constexpr const char* kReferenceText = "%s %c-Axis Reference Position";
constexpr const char* kSetting = "Setting";
constexpr const char* kChecking = "Checking";

enum Step : int32_t {
    STEP_TO_INTERMEDIATE = 0,
    STEP_OVERRIDE_ON = 1,
    STEP_NEXT_AXIS = 2,
    STEP_AXIS_DONE = 3,
    STEP_CLEAR_MESSAGE = 10,
    STEP_SET_POSITION = 11,
    STEP_REPORT = 12,
    STEP_OVERRIDE_OFF = 13,
};

struct HomeSeqState : HomingStart {
    int nextIndex = 0;  // into homeOrder
    int axis = 0;
    uint32_t homeNegative = 0;
    char letter = 0;
    uint8_t taken = 0;  // the axes this sequence has taken home so far
};

bool still_wanted(const HomeSeqState& s, int axis) {
    return axis < kHomingOrderSize && (s.mask & ~s.taken & (1u << axis)) != 0;
}

void take_axis(const ControlContext* ctx, HomeSeqState& s, int axis) {
    s.taken |= static_cast<uint8_t>(1u << axis);
    s.axis = axis;
    s.homeNegative = axis < ctx->axisCount ? ctx->axes[axis].homeNegative : 0;
    s.letter = axis < ctx->axisCount ? ctx->axes[axis].letter : "XYZA"[axis];
}

// The configured order; an axis of the block that the order repeats is
// homed once. An axis the order leaves out is not homed: it may have no
// switch (a rotary table), and the order is the machine's word on that.
bool find_next_axis(ExecEngine* e, HomeSeqState& s) {
    const ControlContext* ctx = e->ctx;
    const int end = s.orderEnd < kHomingOrderSize ? s.orderEnd : kHomingOrderSize;
    while (s.nextIndex < end) {
        const uint8_t axis = ctx->homeOrder[s.nextIndex++];
        if (axis == kOrderEnd) break;
        if (!still_wanted(s, axis)) continue;
        take_axis(ctx, s, axis);
        return true;
    }
    s.nextIndex = end;
    return false;
}

// A command that could not be added ends the sequence with its error: the
// steps after it must not run without it, and the end callback, which marks
// the machine homed, must not come. Without a block for the error the
// look-ahead makes it once one is free.
int32_t fail(ExecEngine* e, CommandBlock* sequence, int32_t code) {
    sequence->sequence.step = -1;
    if (exec_add_command(e, exec_new_error(code)) != 0) exec_defer_error(e, code);
    return code;
}

int32_t emit(ExecEngine* e, CommandBlock* sequence, CommandBlock* block) {
    const int32_t result = exec_add_command(e, block);
    return result ? fail(e, sequence, result) : 0;
}

// The move of the axis alone to machine coordinate 0, then the message that
// names it (emitted last, so it shows first). The interpreter's position
// follows the move only once the move is on its way.
int32_t home_axis(ExecEngine* e, CommandBlock* sequence, const HomeSeqState& s) {
    InterpreterContext* in = e->interp;
    const Point4 from = in->machinePosition;
    AxisPoint to{from, POINT_MACHINE, static_cast<uint8_t>(1u << s.axis)};
    to.v[static_cast<std::size_t>(s.axis)] = 0.0;
    if (int32_t r = emit(e, sequence, block_new_feed_move(to, e->ctx->homeFeedIn1, from))) return r;
    in->machinePosition[static_cast<std::size_t>(s.axis)] = 0.0;
    const std::string verb = kernel_services().translate(s.set ? kSetting : kChecking);
    char text[kBlockTextSize];
    std::snprintf(text, sizeof text, kernel_services().translate(kReferenceText).c_str(), verb.c_str(), s.letter);
    CommandBlock* message = block_new_message(false, false, text, 1);
    if (message) message->message.flags |= MSG_PROGRAMMED;
    return emit(e, sequence, message);
}

// The program position after homing: the set-position values and work
// offset the interpreter holds, at the reference point.
CommandBlock* home_position_block(const InterpreterContext* in) {
    AxisPoint shift{in->g92Shift, POINT_MACHINE, 0x7};
    return block_new_set_position(shift, in->machinePosition, in->totalOffset, false);
}

void act(ExecEngine* e, CommandBlock* sequence, HomeSeqState& s, int32_t step);

// Runs the action of a later step in this call (the counter moves past it).
void continue_at(ExecEngine* e, CommandBlock* sequence, HomeSeqState& s, int32_t step) {
    sequence->sequence.step = step + 1;
    act(e, sequence, s, step);
}

void act(ExecEngine* e, CommandBlock* sequence, HomeSeqState& s, int32_t step) {
    ControlContext* ctx = e->ctx;
    const ReferenceReturnData& ref = s.block->reference;
    switch (step) {
    case STEP_TO_INTERMEDIATE:
        if (ref.intermediate.mask & 0xF)
            emit(e, sequence, block_new_rapid(ref.intermediate, ref.start));
        else
            continue_at(e, sequence, s, STEP_OVERRIDE_ON);
        break;
    case STEP_OVERRIDE_ON: emit(e, sequence, block_new_limit_override(1)); break;
    case STEP_NEXT_AXIS:
        if (find_next_axis(e, s))
            home_axis(e, sequence, s);
        else
            continue_at(e, sequence, s, STEP_CLEAR_MESSAGE);
        break;
    case STEP_AXIS_DONE:
        if (s.set)
            e->interp->machinePosition[static_cast<std::size_t>(s.axis)] =
                ctx->refPointPos[static_cast<std::size_t>(s.axis)];
        sequence->sequence.step = STEP_NEXT_AXIS;
        break;
    case STEP_CLEAR_MESSAGE: emit(e, sequence, block_new_message(false, false, "", 1)); break;
    case STEP_SET_POSITION:
        ctl_set_run_flags(ctx, RUN_QUEUE_BARRIER, 0);
        if (s.set && (ctx->state & STATE_HOME_SETS_REFPOINT))
            emit(e, sequence, home_position_block(e->interp));
        else
            continue_at(e, sequence, s, STEP_REPORT);
        break;
    case STEP_REPORT:
        emit(e, sequence,
             block_new_callback(home_seq_end, reinterpret_cast<void*>(static_cast<intptr_t>(s.set ? -1 : 0))));
        break;
    case STEP_OVERRIDE_OFF:
        sequence->sequence.step = -1;
        emit(e, sequence, block_new_limit_override(0));
        break;
    default: break;
    }
}

}  // namespace

HomingStart homing_start(ExecEngine* engine, CommandBlock* block) {
    HomingStart start;
    start.block = block;
    start.mask = block->reference.axes;
    start.set = block->reference.kind == 1;
    start.orderEnd = engine && engine->interp ? interp_axis_count(engine->interp) : 3;
    return start;
}

CommandBlock* home_seq_transform(ExecEngine* engine, CommandBlock* block) {
    return homing_sequence_new<HomeSeqState>(engine, block, home_seq_step);
}

int32_t home_seq_step(ExecEngine* engine, CommandBlock* sequence) {
    if (!engine) {
        homing_sequence_free<HomeSeqState>(sequence);
        return 1;
    }
    auto* state = static_cast<HomeSeqState*>(sequence->sequence.state);
    if (!state || sequence->sequence.step < 0) return 1;
    const int32_t step = sequence->sequence.step++;
    act(engine, sequence, *state, step);
    return 1;
}

int32_t home_seq_end(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    const auto* node = static_cast<const QueueNode*>(second);
    const bool setting = node && node->block && reinterpret_cast<intptr_t>(node->block->callback.argument) != 0;
    if (message == HM_QUEUED && !setting) {
        ctl_set_run_flags(ctx, RUN_STARTING, 1);
    } else if (message == HM_SEND) {
        if (setting) {
            ctl_set_homed(ctx, 1);
        } else {
            ctx->refCheckFailed = 0;
            ctl_set_run_flags(ctx, RUN_STARTING, 0);
        }
    }
    return 1;
}

void home_sequence_install() { transform_set_default(CMD_REFERENCE_RETURN, home_seq_transform); }
