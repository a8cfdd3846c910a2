// The reference return of the networked mill, axis by axis in the homing
// order: each axis's home command is a queue item the worker executes on
// the controller and completes when the axis reports itself homed.
#include <cstdio>
#include <new>
#include <string>

#include "control/backends/networked/backend/sc_backend.h"
#include "control/backends/shared/hw_reference_state.h"
#include "control/backends/shared/hw_routines.h"
#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/tool_change_gate.h"

namespace networked {

namespace {

constexpr int kMaxOrder = 4;

enum Step : int32_t {
    STEP_INTERMEDIATE = 5,
    STEP_OVERRIDES_OFF = 6,
    STEP_GATE_CLOSE = 7,
    STEP_CHECK_DELAY = 9,
    STEP_NEXT_AXIS = 10,
    STEP_TO_ZERO = 12,
    STEP_HOME = 14,
    STEP_BARRIER_1 = 16,
    STEP_SYNC_1 = 18,
    STEP_BARRIER_2 = 20,
    STEP_SYNC_2 = 22,
    STEP_LOOP = 24,
    STEP_CLEAR_MESSAGE = 26,
    STEP_SET_POSITION = 28,
    STEP_FINISH = 30,
    STEP_OVERRIDES_ON = 32,
    STEP_GATE_OPEN = 34,
    STEP_END = 45,
};

using ReferenceState = HwReferenceState;

std::string translate(const char* text) { return hw_translate(text); }
char letter_of(const ControlContext* ctx, int axis) { return hw_axis_letter(ctx, axis); }

bool next_axis(const ControlContext* ctx, ReferenceState& s) {
    for (int i = s.cursor; i < s.orderEnd && i < kMaxOrder; ++i) {
        const uint8_t axis = ctx->homeOrder[i];
        if (axis & 0x80) break;
        if (axis >= 4 || !(s.mask & (1u << axis))) continue;
        s.cursor = i + 1;
        s.axis = axis;
        s.homeNegative = axis < ctx->axisCount && ctx->axes && ctx->axes[axis].homeNegative != 0;
        return true;
    }
    s.cursor = kMaxOrder;
    return false;
}

CommandBlock* status_message(const ControlContext* ctx, const ReferenceState& s) {
    char text[kBlockTextSize];
    const std::string verb = translate(s.set ? "Setting" : "Checking");
    std::snprintf(text, sizeof text, translate("%s %c-Axis Reference Position").c_str(), verb.c_str(),
                  letter_of(ctx, s.axis));
    std::string whole = text;
    if (!s.set) whole += s.report;
    return block_new_message(false, false, whole.c_str(), 1);
}

CommandBlock* rapid_axis_to_zero(InterpreterContext* in, int axis) {
    const Point4 from = in->machinePosition;
    AxisPoint to{from, POINT_MACHINE, static_cast<uint8_t>(1u << axis)};
    to.v[static_cast<std::size_t>(axis)] = 0.0;
    in->machinePosition[static_cast<std::size_t>(axis)] = 0.0;
    return block_new_rapid(to, from);
}

intptr_t home_argument(const ReferenceState& s) {
    return static_cast<intptr_t>(s.axis) | (s.homeNegative ? 0x100 : 0);
}

CommandBlock* act(ExecEngine* e, ReferenceState& s, int32_t& step) {
    ControlContext* ctx = e->ctx;
    const ReferenceReturnData& ref = s.block->reference;
    switch (step) {
        case STEP_INTERMEDIATE:
            s.overridesDisabled = ctx->HasRunFlags(RUN_OVERRIDES_ENABLED);
            return (ref.intermediate.mask & 0xF) ? block_new_rapid(ref.intermediate, ref.start) : nullptr;
        case STEP_OVERRIDES_OFF: return s.overridesDisabled ? block_new_overrides(0) : nullptr;
        case STEP_GATE_CLOSE:
            if (ctl_tool_change_gate_is_set(ctx)) return nullptr;
            s.gateClosed = true;
            return block_new_callback(ctl_tool_change_gate, nullptr);
        case STEP_CHECK_DELAY: return nullptr;
        case STEP_NEXT_AXIS: {
            const bool found = next_axis(ctx, s);
            if (!found) {
                step = STEP_CLEAR_MESSAGE - 1;
                if (!s.set)
                    return block_new_callback(callback_delay,
                                              reinterpret_cast<void*>(static_cast<intptr_t>(ctx->refPointDelay)));
            }
            return status_message(ctx, s);
        }
        case STEP_TO_ZERO: return ref.qFlag ? rapid_axis_to_zero(e->interp, s.axis) : nullptr;
        case STEP_HOME: return block_new_callback(sc_home_item_handler, reinterpret_cast<void*>(home_argument(s)));
        case STEP_BARRIER_1:
            if (!s.set && !s.errorsCleared) {
                ctx->refCheckFailed = 0;
                s.errorsCleared = true;
            }
            return block_alloc(CMD_BARRIER);
        case STEP_BARRIER_2: return block_alloc(CMD_BARRIER);
        case STEP_SYNC_1:
        case STEP_SYNC_2: ctl_sync_interp_position(ctx); return nullptr;
        case STEP_LOOP: step = STEP_NEXT_AXIS - 1; return nullptr;
        case STEP_CLEAR_MESSAGE: return block_new_message(false, false, "", 1);
        case STEP_SET_POSITION: {
            if (s.set && (ctx->state.load() & STATE_HOME_SETS_REFPOINT) && e->interp) {
                const InterpreterContext* in = e->interp;
                AxisPoint shift{in->g92Shift, POINT_MACHINE, 0x7};
                return block_new_set_position(shift, in->machinePosition, in->totalOffset, false);
            }
            step = STEP_FINISH;
            [[fallthrough]];
        }
        case STEP_FINISH:
            return block_new_callback(sc_reference_check_handler,
                                      reinterpret_cast<void*>(static_cast<intptr_t>(s.set ? -1 : 0)));
        case STEP_OVERRIDES_ON: return s.overridesDisabled ? block_new_overrides(1) : nullptr;
        case STEP_GATE_OPEN:
            return s.gateClosed ? block_new_callback(ctl_tool_change_gate, reinterpret_cast<void*>(intptr_t{1})) : nullptr;
        default: return nullptr;
    }
}

int32_t reference_sequence(ExecEngine* engine, CommandBlock* sequence) {
    auto* s = static_cast<ReferenceState*>(sequence->sequence.state);
    if (!engine) {
        if (s) block_free(s->block);
        delete s;
        sequence->sequence.state = nullptr;
        return 1;
    }
    if (!s) return 1;
    int32_t& step = sequence->sequence.step;
    while (step >= 0 && step < STEP_END) {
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

}  // namespace

CommandBlock* sc_home_transform(ExecEngine* engine, CommandBlock* block) {
    CommandBlock* sequence = homing_sequence_new<ReferenceState>(engine, block, reference_sequence);
    if (sequence) sequence->sequence.step = STEP_INTERMEDIATE;
    return sequence;
}

int32_t sc_home_item_handler(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD || message == HM_FREE) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    if (!ctx || !node || !node->block) return 1;
    auto* item = static_cast<SCQueueItem*>(node->backendStorage);
    const auto argument = reinterpret_cast<intptr_t>(node->block->callback.argument);
    switch (message) {
        case HM_QUEUED:
            if (!item) return 1;
            *item = SCQueueItem{};
            item->kind = SC_ITEM_HOME;
            if (HwBackendRecord* record = hw_record(ctx))
                item->index = static_cast<int32_t>(hw_next_command_number(*record, node));
            item->homeAxis = static_cast<uint8_t>(argument & 0xFF);
            item->homeDirection = (argument & 0x100) ? 0 : 1;
            node->flags |= NODE_DRAIN_BEFORE;
            return 1;
        case HM_SEND: {
            CSiegCtl* d = sc_device(ctx);
            node->flags |= 0x1;
            return d && item && d->EnqueueCommand(item) ? 1 : 0;
        }
        case HM_POLL: {
            CSiegCtl* d = sc_device(ctx);
            return !d || d->TakeCompletion() ? 1 : 0;
        }
        default: return 1;
    }
}

}  // namespace networked
