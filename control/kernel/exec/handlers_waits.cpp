// Handlers that wait: dwells, pauses, waits on inputs, messages, and the
// ready-made callback functions.
#include <cstdint>
#include <string>

#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/core/kernel_services.h"
#include "platform/time/clock.h"

namespace {

// Holds the run at a queue node until a time has passed, a pause ends or an input changes, and
// shows messages. The handlers follow one order of calls: HM_QUEUED sets the node's drain flags,
// HM_START records or announces the wait, HM_POLL returns 0 to go on waiting and 1 when done, and
// HM_STOP tidies up where needed. Timed waits keep their end time in the node itself, so several
// can be queued without sharing state. handler_callback hands its messages to a function carried
// by the block, and the two callbacks at the end have that form.
constexpr uint32_t kWaitingNode = NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER;
constexpr const char* kDwellText = "Programmed Pause... %4.1lf Seconds remaining";
constexpr const char* kPauseAtLine = "Pause at Line ";
constexpr const char* kWaitInputText = "Waiting for Input #%d to go %s...";

// The node's handler words: [0] an end time (tick count), [1] the tenths
// of a second last shown.
uint32_t& end_time(QueueNode* node) { return node->handlerWork[0]; }
uint32_t& shown_tenths(QueueNode* node) { return node->handlerWork[1]; }

void show_dwell(ControlContext* ctx, int32_t tenths) {
    handler_show_status(ctx, format_text(kDwellText, tenths / 10.0));
}

// The unsigned difference is read as signed, so it stays right when the tick counter wraps between
// start and end. Tenths are rounded down: 1250 ms left gives 12, shown as 1.2, and 99 ms gives 0.
int32_t remaining_tenths(QueueNode* node) {
    const int32_t left = static_cast<int32_t>(end_time(node) - platform::tick_count());
    return left > 0 ? left / 100 : 0;
}

bool wait_input_enabled(const ControlContext* ctx, int n) { return ctx && ctx->validInputs.Test(n); }

void pause_run(ControlContext* ctx, const std::string& text) { kernel_services().pause(ctx, text); }

}  // namespace

int32_t handler_dwell(void* first, void* second, int32_t message) {
    ControlContext* ctx = context_arg(first);
    QueueNode* node = node_arg(second);
    switch (message) {
    case HM_QUEUED: node->flags |= kWaitingNode; return 1;
    case HM_START: {
        // A negative time becomes 0; cast to unsigned as it is, it would turn into a very long
        // dwell.
        const int32_t ms = node->block->intValue > 0 ? node->block->intValue : 0;
        end_time(node) = platform::tick_count() + static_cast<uint32_t>(ms);
        // Remembering the tenths just shown lets the polls redraw only on a change: 2500 ms stores
        // 25 and shows 2.5.
        shown_tenths(node) = static_cast<uint32_t>(ms / 100);
        show_dwell(ctx, ms / 100);
        return 1;
    }
    case HM_POLL: {
        // The count shows whole tenths; the dwell itself lasts to the millisecond.
        const bool done = platform::tick_not_before(platform::tick_count(), end_time(node));
        const int32_t tenths = done ? 0 : remaining_tenths(node);
        if (static_cast<uint32_t>(tenths) != shown_tenths(node)) {
            shown_tenths(node) = static_cast<uint32_t>(tenths);
            show_dwell(ctx, tenths);
        }
        return done ? 1 : 0;
    }
    case HM_STOP: handler_show_status(ctx, ""); return 1;
    default: return 1;
    }
}

int32_t handler_pause(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD) {
        // Only a pause with a nonzero value raises the barrier here, and the same value makes
        // HM_STOP lower it again.
        if (block_arg(second)->intValue) handler_raise_barrier_for(engine_arg(first), block_arg(second));
        return 1;
    }
    ControlContext* ctx = context_arg(first);
    QueueNode* node = node_arg(second);
    switch (message) {
    case HM_QUEUED: node->flags |= kWaitingNode; return 1;
    case HM_START: pause_run(ctx, translated(kPauseAtLine) + std::to_string(ctx->line + 1)); return 1;
    case HM_POLL: return ctx->HasRunFlags(RUN_PAUSED) ? 0 : 1;
    case HM_STOP:
        ctl_set_run_flags(ctx, RUN_HOLD_ACTIVE, 0);
        if (node->block && node->block->intValue) {
            // The position is synchronised before the barrier is lowered, so that lines
            // interpreted afterwards start from where the machine really is.
            ctl_sync_interp_position(ctx);  // the operator may have jogged
            handler_set_barrier(ctx, false);
        }
        return 1;
    default: return 1;
    }
}

int32_t handler_wait_input(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD) {
        CommandBlock* b = block_arg(second);
        // A wait on an input that is not enabled is dropped at look-ahead and never reaches a
        // node. A missing context counts as not enabled.
        if (!wait_input_enabled(engine_context(first), b->intValue)) handler_drop_block(engine_arg(first), b);
        return 1;
    }
    ControlContext* ctx = context_arg(first);
    QueueNode* node = node_arg(second);
    // A node without a block reads as input 0 going off, which lets HM_STOP still clear the
    // status.
    const bool on = node->block && node->block->type == CMD_WAIT_INPUT_ON;
    const int input = node->block ? node->block->intValue : 0;
    switch (message) {
    case HM_QUEUED: node->flags |= kWaitingNode; return 1;
    case HM_START: {
        const std::string state = ctl_input_state_text(ctx, input, on ? 1 : 0);
        // Inputs are numbered from 0 inside and from 1 for the operator: index 2 is shown as #3.
        handler_show_status(ctx, format_text(kWaitInputText, input + 1, state.c_str()));
        return 1;
    }
    case HM_POLL:
        if (ctl_input_on(ctx, input) == on) return 1;
        // The wait can also end with the input still in the wrong state, when the service reports
        // that nothing can bring it to the wanted one.
        return kernel_services().inputNobodyCanSet(ctx, input, on) ? 1 : 0;
    case HM_STOP: handler_show_status(ctx, ""); return 1;
    default: return 1;
    }
}

int32_t handler_message(void* first, void* second, int32_t message) {
    // These two messages bring a block and not a node as the second argument, so they must return
    // before node_arg is used.
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return 1;
    ControlContext* ctx = context_arg(first);
    QueueNode* node = node_arg(second);
    const MessageData& m = node->block->message;
    const bool wait = m.flags & MSG_WAIT;
    const bool stops = (m.flags & MSG_WARNING) && ctx->HasRunFlags(RUN_WARNINGS_AS_ERRORS);
    switch (message) {
    case HM_QUEUED:
        // Only a message that holds or ends the run asks for the drains; a plain one leaves the
        // node's flags as they are.
        if (wait || stops) node->flags |= kWaitingNode;
        return 1;
    case HM_START:
        if (m.flags & MSG_PROGRAMMED) ctl_set_run_flags(ctx, RUN_KEEP_MESSAGE, 1);
        kernel_services().runStatus(ctx, m.wholeText ? m.wholeText : m.text, m.displayKind);
        // Stopping takes precedence over waiting: a warning treated as an error does not pause the
        // run, even with MSG_WAIT set.
        if (stops) {
            if (ctx->stopCode == STOP_NONE) ctx->stopCode = STOP_WARNING_AS_ERROR;
        } else if (wait) {
            pause_run(ctx, "");
        }
        return 1;
    case HM_POLL: return wait && ctx->HasRunFlags(RUN_PAUSED) ? 0 : 1;
    default: return 1;
    }
}

int32_t handler_callback(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) {
        const CommandBlock* b = block_arg(second);
        // Here the function is called directly from the block, as there is no node to install it
        // in.
        return b && b->callback.function ? b->callback.function(first, second, message) : 1;
    }
    QueueNode* node = node_arg(second);
    const CommandHandler function = node->block ? node->block->callback.function : nullptr;
    if (!function) return 1;
    // The handler is replaced before the call because the function may change it again:
    // callback_limit_override clears it at HM_START, and an assignment after the call would undo
    // that.
    node->handler = function;  // it receives the later messages itself
    return function(first, second, message);
}

int32_t callback_delay(void*, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return 1;
    QueueNode* node = node_arg(second);
    switch (message) {
    case HM_QUEUED: node->flags |= NODE_DRAIN_AFTER; return 1;
    case HM_START: {
        // The argument pointer is not an address; it carries the delay in milliseconds as a
        // number.
        const auto ms = reinterpret_cast<uintptr_t>(node->block->callback.argument);
        end_time(node) = platform::tick_count() + static_cast<uint32_t>(ms);
        return 1;
    }
    case HM_POLL: return platform::tick_not_before(platform::tick_count(), end_time(node)) ? 1 : 0;
    default: return 1;
    }
}

int32_t callback_limit_override(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD) {
        // The barrier goes up at look-ahead and comes down at HM_START only after the new override
        // is stored, so look-ahead behind it does not run on under the old setting.
        handler_set_barrier(engine_context(first), true);
        return 1;
    }
    if (message != HM_START) return 1;
    ControlContext* ctx = context_arg(first);
    QueueNode* node = node_arg(second);
    const auto argument = reinterpret_cast<uintptr_t>(node->block->callback.argument);
    // The sense is inverted: argument 0 turns the override on, any other value turns it off.
    ctx->softLimitOverride = argument == 0 ? 1 : 0;
    handler_set_barrier(ctx, false);
    node->handler = nullptr;
    return 1;
}
