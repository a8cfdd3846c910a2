// The look-ahead handling of calls, returns, jumps and repeats, and the
// input jump that waits for its execution.
#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/exec/program_flow.h"
#include "control/kernel/parse/program_text.h"
#include "platform/time/clock.h"

namespace {

// Whole seconds, with the fraction cut off: a tick count of 12,999 gives 12.
int32_t now_in_seconds() { return static_cast<int32_t>(platform::tick_count() / 1000); }

// Only valid while depth is above 0; each caller tests that first.
SubCallFrame& top(SubCallState& s) { return s.stack[static_cast<std::size_t>(s.depth - 1)]; }

// Pushes a frame and sends reading to the sub-program's first line. On a full stack or an unknown
// program only the stop code is set; the call state and the next line stay as they were.
void call_sub_program(ExecEngine* e, const SubCallData& call) {
    ControlContext* ctx = e->ctx;
    SubCallState& s = e->interp->sub;
    if (s.depth >= static_cast<int32_t>(s.stack.size())) {
        ctx->stopCode = STOP_SUB_MAX_DEPTH;
        return;
    }
    const int32_t start = subprog_lookup(ctx, call.program, 'O');
    if (start < 0) {
        ctx->stopCode = STOP_SUB_NOT_FOUND;
        return;
    }
    // The first pass is already under way, so the frame holds the passes still to come: a repeat
    // of 3 stores 2. The caller's pass number is saved, because the sub-program counts its own
    // from 1.
    s.stack[static_cast<std::size_t>(s.depth++)] = SubCallFrame{start, call.line, call.repeat - 1, s.pass};
    s.pass = 1;
    s.inSub = 1;
    s.nextLine = start;
}

void return_from_sub_program(ExecEngine* e) {
    SubCallState& s = e->interp->sub;
    // A return outside a call changes no line, so reading simply goes on.
    if (s.depth == 0) {
        s.inSub = 0;
        return;
    }
    SubCallFrame& frame = top(s);
    if (--frame.remaining < 0) {
        --s.depth;
        s.nextLine = frame.callingLine + 1;
        s.pass = frame.callerPass;
    } else {
        ++s.pass;
        s.nextLine = frame.startLine;
    }
    s.inSub = s.depth > 0 ? 1 : 0;
}

void repeat_program(ExecEngine* e, CommandBlock* block) {
    SubCallState& s = e->interp->sub;
    ProgramRepeatData& repeat = block->repeat;
    if (s.depth > 0) {
        SubCallFrame& frame = top(s);
        if (--frame.remaining < 0) {
            --s.depth;
            s.nextLine = program_text_line_count(e->ctx->program);
        } else {
            ++s.pass;
            s.nextLine = frame.startLine;
        }
    } else if (repeat.count != 0) {
        bool again = true;
        if (repeat.count > 0) {
            again = --repeat.count > 0;
            if (again && s.depth < static_cast<int32_t>(s.stack.size()))
                s.stack[static_cast<std::size_t>(s.depth++)] = SubCallFrame{0, repeat.line, repeat.count - 1, s.pass};
        }
        if (again) {
            ++s.pass;
            s.nextLine = 0;
        }
    }
    // A frame pushed above stands for passes of the main program and not for a call, so inSub is 0
    // even though depth may be 1.
    s.inSub = 0;
}

// One clock reading serves both times, so they agree. The cycle time counts from runStartTime,
// which must come from the same clock.
void count_part(ControlContext* ctx) {
    const int32_t now = now_in_seconds();
    ++ctx->partsCount;
    ctx->lastPartEnd = now;
    ctx->cycleTime = now - ctx->runStartTime;
}

// Acts while blocks are read ahead, before they are executed, because the next line to read
// depends on it. The answer is 1 even when a call fails; the failure shows only in the context's
// stop code.
int32_t look_ahead_flow(ExecEngine* e, CommandBlock* block) {
    if (!e || !e->interp || !block) return 1;
    switch (block->type) {
    case CMD_GOTO: exec_jump(e, block->intValue, false); break;
    case CMD_SUB_CALL: call_sub_program(e, block->subCall); break;
    case CMD_SUB_RETURN: return_from_sub_program(e); break;
    case CMD_PROGRAM_REPEAT: repeat_program(e, block); break;
    default: break;
    }
    return 1;
}

}  // namespace

// The first argument is the engine for HM_LOOKAHEAD but the context for HM_STOP. Parts are counted
// at HM_STOP, since the look-ahead passes the repeat block before its part is finished.
int32_t handler_program_flow(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD)
        return look_ahead_flow(static_cast<ExecEngine*>(first), static_cast<CommandBlock*>(second));
    if (message == HM_STOP) {
        auto* node = static_cast<QueueNode*>(second);
        if (node && node->block && node->block->type == CMD_PROGRAM_REPEAT)
            count_part(static_cast<ControlContext*>(first));
    }
    return 1;
}

int32_t handler_input_jump(void* first, void* second, int32_t message) {
    switch (message) {
    case HM_LOOKAHEAD: {
        auto* e = static_cast<ExecEngine*>(first);
        // Which line follows is known only when the input is read at HM_START, so the barrier is
        // raised until then.
        if (e && e->ctx) ctl_set_run_flags(e->ctx, RUN_QUEUE_BARRIER, 1);
        return 1;
    }
    case HM_QUEUED: static_cast<QueueNode*>(second)->flags |= NODE_DRAIN_BEFORE; return 1;
    case HM_START: {
        auto* ctx = static_cast<ControlContext*>(first);
        auto* node = static_cast<QueueNode*>(second);
        const InputJumpData& jump = node->block->inputJump;
        // Any nonzero level means "on": level 0 jumps when the input is off, level 1 when it is
        // on. Without a match the program continues with the next line.
        if (ctl_input_on(ctx, jump.input) == (jump.level != 0) && ctx->engine) exec_jump(ctx->engine, jump.line, false);
        // Lowered after the jump has been set, and also when there is none; otherwise reading
        // could go on from the wrong line, or not at all.
        ctl_set_run_flags(ctx, RUN_QUEUE_BARRIER, 0);
        node->handler = nullptr;
        return 1;
    }
    default: return 1;
    }
}

void program_flow_install() {
    for (uint32_t type : {CMD_GOTO, CMD_SUB_CALL, CMD_SUB_RETURN, CMD_PROGRAM_REPEAT})
        handler_set_default(type, handler_program_flow);
    handler_set_default(CMD_INPUT_JUMP, handler_input_jump);
}
