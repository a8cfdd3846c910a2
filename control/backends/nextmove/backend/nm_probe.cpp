// The probe, capture-probe and digitize moves on the card.
#include "control/backends/nextmove/backend/nm_probe.h"

#include "control/backends/nextmove/backend/nm_handlers.h"
#include "control/kernel/core/block_list.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/core/settings_service.h"
#include "platform/time/clock.h"

namespace nextmove {

namespace {

// With this bit in ctx->state a missed capture only shows a warning; without it the run stops.
constexpr uint32_t kStateDigitizeWarnOnly = 0x80;
constexpr int kProbeAxis = 2;

enum class Variant { plain, capture, digitize };

// The digitize flag is tested first because the move that look_ahead puts behind a capture carries
// both flags. In the other order it would be taken for a second capture.
Variant variant_of(const CommandBlock* b) {
    if (b->line.flags & PROBE_DIGITIZE) return Variant::digitize;
    return (b->line.flags & PROBE_CAPTURE_WAIT) ? Variant::capture : Variant::plain;
}

// The count lives in the queue node, so each move has its own. prepare sets it to zero.
uint32_t& retries_of(QueueNode* node) { return node->handlerWork[0]; }

// Option 0x20: a probe is fitted.
bool probe_fitted(ControlContext* ctx) {
    CNM* device = ctx ? nm_device(ctx) : nullptr;
    return device && (device->Options() & 0x20);
}

// Behind the probe block: the rapid back up (plain) or the digitize move
// (capture); without a probe the block becomes an error.
int32_t look_ahead(ExecEngine* e, CommandBlock* b) {
    // Expands a block once. The flag is set before anything is inserted, so a second look at the
    // same block does not add another move behind it.
    if (!e || !b || (b->line.flags & PROBE_LOOKED_AHEAD)) return 1;
    b->line.flags |= PROBE_LOOKED_AHEAD;
    BlockList* list = exec_list_holding(e, b);
    if (!list) list = &e->parseList;
    if (!probe_fitted(e->ctx)) {
        // Taken before the block is freed, so the error block can go exactly where the probe block
        // stood.
        CommandBlock* next = b->next;
        blist_remove(list, b);
        block_free(b);
        CommandBlock* error = block_new_error(
            nullptr, 1, translated("Probe Option not installed.\n\nThe Digitize command requires a Probe").c_str());
        if (error) blist_insert_before(list, next, error);
        return 1;
    }
    CommandBlock* behind = nullptr;
    if (variant_of(b) == Variant::plain) {
        // From where the probe went down to, back to where it started.
        Point4 down = b->line.start;
        // For a probe from height 1 down to -0.5, `down` is the start point at height -0.5 and
        // `up` goes back to 1. The mask limits the rapid to the probe axis.
        down[kProbeAxis] = b->line.end.v[kProbeAxis];
        AxisPoint up{down, POINT_MACHINE, 1u << kProbeAxis};
        up.v[kProbeAxis] = b->line.start[kProbeAxis];
        behind = block_new_rapid(up, down);
        // After the rapid the machine is back at the starting height, so the interpreter must take
        // later blocks from there and not from the probe's end.
        if (e->interp) e->interp->machinePosition[kProbeAxis] = up.v[kProbeAxis];
    } else if (variant_of(b) == Variant::capture) {
        AxisPoint end = b->line.end;
        end.mask = 1u << kProbeAxis;
        behind = block_new_aux_move(end, b->line.start, b->line.value);
        if (behind) behind->line.flags |= PROBE_CAPTURE_WAIT | PROBE_DIGITIZE;
    }
    // A digitize move adds nothing behind itself, and neither does a failed allocation; both leave
    // `behind` null.
    if (behind) blist_insert_before(list, b->next, behind);
    return 1;
}

// The poll once the card reports the move done without a capture: a short
// probing step and the same move again while the probe still touches,
// else a warning or StopCode 46.
int32_t missed_capture(ControlContext* ctx, CNM& device, QueueNode* node, double step, double feed) {
    // At most kProbeRetries repeats, and only while the input still reads on. Returning 0 keeps
    // the step open, so the repeated move is polled like the first.
    if (device.ReadInput(kProbeInput) && retries_of(node) < kProbeRetries) {
        ++retries_of(node);
        device.ProbeMove(step, feed);
        // Completions are cleared between the short step and the repeat. One still counted would
        // make the next poll take the repeated move for finished.
        device.ClearPendingCompletions();
        const NMMotionMessage* m = nm_message_of(node);
        if (m) device.QueueMotion(*m);
        return 0;
    }
    if (ctx->state & kStateDigitizeWarnOnly)
        handler_show_status(ctx, translated("Warning: Position not captured for this Digitize command"));
    else
        ctx->stopCode = STOP_PROBE_NO_CAPTURE;
    return 1;
}

// Nothing is judged until nm_poll_step reports the move done. A digitize move then makes one short
// probing step and ends without asking for a capture; the other two need the capture or go to
// missed_capture.
int32_t poll(ControlContext* ctx, CNM& device, QueueNode* node, Variant v) {
    if (!nm_poll_step(ctx)) return 0;
    if (v == Variant::digitize) {
        device.ProbeMove(0.01, 100.0);
        return 1;
    }
    if (device.IsProbeTriggered()) return 1;
    // The capture can arrive a little after the move ends, so it is given more time here. This
    // sleeps inside the poll, up to 5 times 20 ms with the defaults, and is therefore tried only
    // while the probe input is on.
    if (v == Variant::capture && device.ReadInput(kProbeInput) && nm_wait_for_capture(device)) return 1;
    return v == Variant::capture ? missed_capture(ctx, device, node, 0.01, 100.0)
                                 : missed_capture(ctx, device, node, 0.1, 50.0);
}

// Runs when the node is queued and builds the message that send later hands to the card. Draining
// on both sides keeps the probe apart from other motion, which the completion count relies on.
void prepare(ControlContext* ctx, QueueNode* node, Variant v) {
    node->flags |= NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER;
    retries_of(node) = 0;
    // Set for the capture move only; stop() clears it again.
    if (v == Variant::capture) ctl_set_run_flags(ctx, RUN_STARTING, 1);
    NMBackendRecord* record = nm_record(ctx);
    NMMotionMessage* m = nm_message_of(node);
    if (!record || !m) return;
    const CommandBlock* b = node->block;
    m->Begin(v == Variant::digitize ? NMM_DIGITIZE : NMM_PROBE, nm_next_message_id(*record, node));
    m->rate = static_cast<float>(b->line.value);
    m->field[0].f = static_cast<float>(b->line.start[0]);
    m->field[1].f = static_cast<float>(b->line.end.v[kProbeAxis]);
    record->previousKnown = 0;
    // Called for its side effect: the settings are read now and not for the first time in the
    // middle of a poll.
    nm_capture_wait();
}

// The probe's state just before the move decides. Returning 1 without queueing ends the send, with
// a StopCode or a skipped move; 0 means the card did not take the message.
int32_t send(ControlContext* ctx, CNM& device, QueueNode* node, Variant v) {
    const bool touching = device.IsStatusBitSet(kProbeInput);
    // A plain probe that already touches has nothing to find, so the run stops before anything
    // moves.
    if (v == Variant::plain && touching) {
        ctx->stopCode = STOP_PROBE_EARLY;
        return 1;
    }
    if (v == Variant::digitize && !touching) {
        node->handler = nullptr;  // nothing to digitize: the move is skipped
        return 1;
    }
    if (v == Variant::capture && touching) device.ProbeMove(0.01, 100.0);
    // Everything before has finished (the node drains first): a completion
    // still counted is not this move's and must not end it.
    device.ClearPendingCompletions();
    node->flags |= 0x1;
    const NMMotionMessage* m = nm_message_of(node);
    return m && device.QueueMotion(*m) ? 1 : 0;
}

void stop(ControlContext* ctx, Variant v) {
    if (v != Variant::capture) return;
    nm_update_positions_at_rest(ctx);
    // The probe stops where it touched, not at the programmed end. The interpreter takes over the
    // axis position just updated, so later blocks start from the true height.
    if (ctx->engine && ctx->engine->interp && ctx->axes && ctx->axisCount > kProbeAxis)
        ctx->engine->interp->machinePosition[kProbeAxis] = ctx->axes[kProbeAxis].position;
    ctl_set_run_flags(ctx, RUN_STARTING, 0);
}

}  // namespace

// A static initialised on first use, so a setting changed later has no effect until the process
// restarts. The struct's own values serve as the defaults.
const CaptureWait& nm_capture_wait() {
    static const CaptureWait wait = [] {
        CaptureWait w;
        w.delayMs = app_settings().GetSettingInt("ProbeCaptureDelay", w.delayMs);
        w.checks = app_settings().GetSettingInt("ProbeCaptureDelayRetries", w.checks);
        return w;
    }();
    return wait;
}

// Blocks the caller for up to checks times delayMs. A negative delay counts as 0, since the cast
// would otherwise make it an enormous sleep; with no checks configured the answer is false.
bool nm_wait_for_capture(CNM& device) {
    const CaptureWait& wait = nm_capture_wait();
    for (int i = 0; i < wait.checks; ++i) {
        platform::sleep_ms(static_cast<uint32_t>(wait.delayMs > 0 ? wait.delayMs : 0));
        if (device.IsProbeTriggered()) return true;
    }
    return false;
}

// The meaning of `first` depends on the message: the engine for HM_LOOKAHEAD, the context for the
// messages handled in the switch. Look-ahead must therefore be dealt with before the casts below
// it.
int32_t nm_handle_probe_move(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD) return look_ahead(static_cast<ExecEngine*>(first), static_cast<CommandBlock*>(second));
    if (message == HM_DISCARD || message == HM_FREE) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    CNM* device = nm_device(ctx);
    if (!node || !node->block || !device) return 1;
    const Variant v = variant_of(node->block);
    switch (message) {
    case HM_START: handler_show_status(ctx, translated("Digitizing Next Point...")); return 1;
    case HM_POLL: return poll(ctx, *device, node, v);
    case HM_QUEUED: prepare(ctx, node, v); return 1;
    case HM_SEND: return send(ctx, *device, node, v);
    case HM_STOP: stop(ctx, v); return nm_stop_step(ctx, node->block);
    default: return 1;
    }
}

}  // namespace nextmove
