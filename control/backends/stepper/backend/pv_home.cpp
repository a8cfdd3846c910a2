// The reference return on the stepper card: a sequence that, axis by axis
// in the homing order, shows a message, lets the card run its home search
// and then either zeroes the axis (set) or measures its deviation (check).
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "control/backends/shared/hw_reference_state.h"
#include "control/backends/stepper/backend/pv_backend.h"
#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/core/geometry.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/tool_change_gate.h"

namespace stepper {

namespace {

constexpr int kMaxOrder = 4;

// Before the first axis the messages name none ('?').
struct PVHomeState : HwReferenceState {
    PVHomeState() { axis = -1; }
};

std::string translate(const char* text) { return hw_translate(text); }
char letter_of(const ControlContext* ctx, int axis) { return hw_axis_letter(ctx, axis); }

// 1: the next axis is current; 0: the order has no further axis of the
// mask; -1: a negative entry ended the order.
int next_axis(const ControlContext* ctx, PVHomeState& s) {
    while (s.cursor < s.orderEnd && s.cursor < kMaxOrder) {
        const uint8_t axis = ctx->homeOrder[s.cursor++];
        if (axis & 0x80) return -1;
        if (axis >= 4 || !(s.mask & (1u << axis))) continue;
        s.axis = axis;
        s.homeNegative = axis < ctx->axisCount && ctx->axes && ctx->axes[axis].homeNegative != 0;
        return 1;
    }
    return 0;
}

CommandBlock* axis_message(const ControlContext* ctx, const PVHomeState& s) {
    char text[kBlockTextSize];
    const std::string verb = translate(s.set ? "Setting" : "Checking");
    std::snprintf(text, sizeof text, translate("%s %c-Axis Reference Position").c_str(), verb.c_str(),
                  letter_of(ctx, s.axis));
    std::string whole = text;
    if (!s.set) whole += s.report;
    CommandBlock* b = block_new_message(false, false, whole.substr(0, kBlockTextSize - 1).c_str(), 4);
    return b;
}

void measure(ControlContext* ctx, const ExecEngine* e, PVHomeState& s) {
    ctl_update_positions(ctx);
    const auto a = static_cast<std::size_t>(s.axis);
    double d = ctx->axes[s.axis].position - ctx->refPointPos[a];
    if (std::fabs(d) >= s.block->reference.index) ctx->refCheckFailed |= static_cast<uint8_t>(1u << s.axis);
    if (std::fabs(d) <= geo_tolerance()) d = 0.0;
    if (e->interp && e->interp->metric) d *= 25.4;
    char entry[48];
    std::snprintf(entry, sizeof entry, "%c=%g ", letter_of(ctx, s.axis), d);
    s.report += entry;
}

CommandBlock* rapid_axis_to_zero(InterpreterContext* in, int axis) {
    const Point4 from = in->machinePosition;
    AxisPoint to{from, POINT_MACHINE, static_cast<uint8_t>(1u << axis)};
    to.v[static_cast<std::size_t>(axis)] = 0.0;
    in->machinePosition[static_cast<std::size_t>(axis)] = 0.0;
    return block_new_rapid(to, from);
}

void* argument(const PVHomeState& s) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(s.axis) | (s.homeNegative ? 0x100 : 0));
}

CommandBlock* act(ExecEngine* e, PVHomeState& s, int32_t& step) {
    ControlContext* ctx = e->ctx;
    const ReferenceReturnData& ref = s.block->reference;
    switch (step) {
        case 0: {
            CommandBlock* rapid = (ref.intermediate.mask & 0xF) ? block_new_rapid(ref.intermediate, ref.start) : nullptr;
            CommandBlock* out = rapid;
            if (ctx->HasRunFlags(RUN_OVERRIDES_ENABLED)) {
                s.overridesDisabled = true;
                if (rapid) exec_add_command(e, rapid);
                out = block_new_overrides(0);
            }
            if (!ctl_tool_change_gate_is_set(ctx)) {
                if (out) exec_add_command(e, out);
                s.gateClosed = true;
                out = block_new_callback(ctl_tool_change_gate, nullptr);
            }
            return out;
        }
        case 1: return block_new_limit_override(1);
        case 10: {
            const int found = next_axis(ctx, s);
            if (found < 0) {
                step = 35;
                return nullptr;
            }
            if (found == 0) {
                if (!s.set)
                    exec_add_command(e, block_new_callback(callback_delay,
                                                           reinterpret_cast<void*>(static_cast<intptr_t>(ctx->refPointDelay))));
                step = 35;
            }
            return axis_message(ctx, s);
        }
        case 12: return ref.qFlag ? rapid_axis_to_zero(e->interp, s.axis) : nullptr;
        case 14:
            if (!s.set && !s.errorsCleared) {
                ctx->refCheckFailed = 0;
                s.errorsCleared = true;
            }
            return block_new_callback(pv_home_axis_handler, argument(s));
        case 30: return block_alloc(CMD_BARRIER);
        case 34:
            step = 9;
            if (s.set) return block_new_callback(pv_home_set_callback, argument(s));
            measure(ctx, e, s);
            return nullptr;
        case 36: return block_new_message(false, false, "", 4);
        case 38: {
            if (!s.set || !(ctx->state.load() & STATE_HOME_SETS_REFPOINT) || !e->interp) return nullptr;
            const InterpreterContext* in = e->interp;
            return block_new_set_position(AxisPoint{in->g92Shift, POINT_MACHINE, 0x7}, in->machinePosition,
                                          in->totalOffset, false);
        }
        case 40:
            return block_new_callback(pv_home_check_callback, reinterpret_cast<void*>(static_cast<intptr_t>(s.set ? -1 : 0)));
        case 42: return s.overridesDisabled ? block_new_overrides(1) : nullptr;
        case 44:
            if (s.gateClosed) {
                exec_add_command(e, block_new_limit_override(0));
                return block_new_callback(ctl_tool_change_gate, reinterpret_cast<void*>(intptr_t{1}));
            }
            return block_new_limit_override(0);
        default: return nullptr;
    }
}

int home_axis_of(const QueueNode* node) {
    return static_cast<int>(reinterpret_cast<intptr_t>(node->block->callback.argument) & 0xFF);
}

}  // namespace

CommandBlock* pv_home_transform(ExecEngine* engine, CommandBlock* block) {
    return homing_sequence_new<PVHomeState>(engine, block, pv_home_sequence);
}

int32_t pv_home_sequence(ExecEngine* engine, CommandBlock* sequence) {
    auto* s = static_cast<PVHomeState*>(sequence->sequence.state);
    if (!engine) {
        if (s) block_free(s->block);
        delete s;
        sequence->sequence.state = nullptr;
        return 1;
    }
    if (!s) return 1;
    int32_t& step = sequence->sequence.step;
    while (step >= 0 && step < 45) {
        int32_t at = step;
        CommandBlock* block = act(engine, *s, at);
        step = at + 1;
        if (block) {
            exec_add_command(engine, block);
            return 1;
        }
    }
    step = -1;
    return 1;
}

int32_t pv_home_axis_handler(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD || message == HM_FREE) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    if (!ctx || !node || !node->block) return 1;
    switch (message) {
        case HM_POLL: return pv_poll_done(ctx);
        case HM_STOP:
            pv_stop_check(ctx, node->block);
            ctl_sync_interp_position(ctx);
            return 1;
        case HM_QUEUED: {
            PVQueueItem* item = pv_item_of(node);
            HwBackendRecord* record = pv_record(ctx);
            if (!item || !record) return 1;
            *item = PVQueueItem{};
            item->kind = PV_ITEM_HOME;
            item->flags = kPvItemNoOverride;
            item->command = record->commandCounter++;
            item->axis = static_cast<uint8_t>(home_axis_of(node));
            item->homeNegative = (reinterpret_cast<intptr_t>(node->block->callback.argument) & 0x100) ? 1 : 0;
            node->flags |= NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER;
            return 1;
        }
        case HM_SEND: {
            CPV* d = pv_device(ctx);
            PVQueueItem* item = pv_item_of(node);
            if (!d || !item) return 0;
            node->flags |= 0x1;
            return d->EnqueueCommand(*item) ? 1 : 0;
        }
        default: return 1;
    }
}

int32_t pv_home_set_callback(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD) {
        auto* engine = static_cast<ExecEngine*>(first);
        if (engine && engine->ctx) ctl_set_run_flags(engine->ctx, RUN_QUEUE_BARRIER, 1);
        return 1;
    }
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    if (!ctx || !node || !node->block) return 1;
    if (message == HM_SEND) {
        const int axis = home_axis_of(node);
        pv_guard(ctx, "zero axis", [&](CPV& d) {
            d.ResetAxisPositions(1u << d.CardAxis(axis));
            return 1;
        });
        if (ctx->engine && ctx->engine->interp) ctx->engine->interp->machinePosition[static_cast<std::size_t>(axis)] = 0.0;
        ctl_update_positions(ctx);
    } else if (message == HM_STOP) {
        ctl_set_run_flags(ctx, RUN_QUEUE_BARRIER, 0);
    }
    return 1;
}

int32_t pv_home_check_callback(void* first, void* second, int32_t message) {
    return sc_reference_check_handler(first, second, message);
}

}  // namespace stepper
