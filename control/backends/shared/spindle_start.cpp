/*
 * Turns a spindle start into a sequence and generates its commands. hw_spindle_start_sequence
 * swaps the block for a sequence whose state holds the direction, 1 or 2, and each call of
 * spindle_start_step adds at most one command and moves the step on. The order is a stop if the
 * direction changes, a wait for standstill, the start itself and a wait for speed. Bit 8 of the
 * interpreter's output mirror keeps the direction from one start to the next.
 */
#include "control/backends/shared/spindle_start.h"

#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/exec/lookahead.h"

namespace {

constexpr int32_t kSpindleStartSequence = 4;
constexpr int32_t kStepStart = 2;  // where a sequence that stops no reverse spindle begins
constexpr const char* kStartText = "Waiting for Spindle to Start...";

bool spindle_turning(const ControlContext* ctx) { return ctl_input_on(ctx, 222); }

// A spindle switched off may report that it stands before it has run down
// (a machine without a rotation sensor never reports it turning); a card
// that also waits for the run-down time does not start it the other way
// while it still coasts.
template <SpindleStopWait kWait>
bool spindle_stopped(const ControlContext* ctx) {
    if (spindle_turning(ctx)) return false;
    return kWait == SpindleStopWait::Rotation || ctl_spindle_run_down_passed(ctx);
}

template <SpindleStopWait kWait>
int32_t wait_spindle_stop_command(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD || message == HM_FREE) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    if (!ctx || !node) return 1;
    switch (message) {
    case HM_START:
        // A wait that is not needed drops its handler here; the status text appears only when
        // there is something to wait for.
        if (ctl_output_is_on(ctx, 0) || spindle_stopped<kWait>(ctx))
            node->handler = nullptr;
        else
            handler_show_status(ctx, translated(kStartText));
        return 1;
    case HM_POLL: return spindle_stopped<kWait>(ctx) ? 1 : 0;
    case HM_STOP:
        handler_show_status(ctx, "");
        node->handler = nullptr;
        return 1;
    case HM_QUEUED: node->flags |= NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER; return 1;
    default: return 1;
    }
}

template <SpindleStopWait kWait>
int32_t spindle_start_step(ExecEngine* engine, CommandBlock* sequence) {
    if (!engine || !sequence) return 1;
    InterpreterContext* interp = engine->interp;
    int32_t& step = sequence->sequence.step;
    const int value = static_cast<int>(reinterpret_cast<intptr_t>(sequence->sequence.state));
    CommandBlock* emitted = nullptr;
    switch (step) {
    case 0: {
        const bool reverse = interp && interp->outputMirror.Test(8);
        // Value 2 with bit 8 clear, or value 1 with it set, changes direction: the stop is queued
        // now and step 1 adds the wait on the next call.
        if (reverse != (value == 2)) {
            emitted = block_new_spindle(0);
            step = 1;
            break;
        }
        // With the direction unchanged the wait is queued in this same call; it drops itself if
        // output 0 is on or the spindle already stands.
        step = 2;
        [[fallthrough]];
    }
    case 1:
        if (!emitted) {
            emitted = block_new_callback(wait_spindle_stop_command<kWait>, nullptr);
            step = 2;
        }
        break;
    case kStepStart:
        // Negated so that hw_spindle_start_sequence lets it through: -2 becomes 2 there, while a
        // plain 2 would become another sequence.
        emitted = block_new_spindle(-value);
        if (interp) interp->outputMirror.Set(8, value == 2);
        step = 3;
        break;
    // Adds no command; the next call queues the wait for speed.
    case 3: step = 4; break;
    case 4:
        emitted = block_new_wait_spindle(1);
        step = -1;
        break;
    default: return 1;
    }
    if (emitted) exec_add_command(engine, emitted);
    return 1;
}

}  // namespace

CommandBlock* hw_spindle_start_transform(ExecEngine*, CommandBlock* block) {
    return hw_spindle_start_sequence(block, true);
}

CommandBlock* hw_spindle_start_sequence(CommandBlock* block, bool stopsReverse, SpindleStopWait wait) {
    if (!block) return block;
    const int value = block->intValue;
    if (value < 0) {
        block->intValue = -value;
        return block;
    }
    // A stop (0) and values above 2 need no sequence.
    if (value != 1 && value != 2) return block;
    const SequenceGenerator generator = wait == SpindleStopWait::RotationAndStopTime
                                            ? spindle_start_step<SpindleStopWait::RotationAndStopTime>
                                            : spindle_start_step<SpindleStopWait::Rotation>;
    CommandBlock* sequence =
        block_new_sequence(kSpindleStartSequence, reinterpret_cast<void*>(intptr_t{value}), generator);
    // The old block is freed only once the sequence exists, so a failed allocation still leaves
    // the plain start to return.
    if (!sequence) return block;
    if (!stopsReverse) sequence->sequence.step = kStepStart;
    block_free(block);
    return sequence;
}
