// The reference return on the card, axis by axis in the homing order.
#include "control/backends/nextmove/backend/nm_reference.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "control/backends/nextmove/backend/nm_handlers.h"
#include "control/backends/shared/hw_reference_state.h"
#include "control/backends/shared/hw_routines.h"
#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/core/geometry.h"
#include "control/kernel/exec/home_sequence.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/tool_change_gate.h"

namespace nextmove {

namespace {

constexpr uint8_t kOrderEnd = 255;
constexpr int kMaxOrder = 4;

enum Step : int32_t {
    STEP_TURRET_START = 0,
    STEP_INTERMEDIATE = 5,
    STEP_OVERRIDES_OFF = 6,
    STEP_GATE_CLOSE = 7,
    STEP_NEXT_AXIS = 10,
    STEP_TO_ZERO = 12,
    STEP_HOME_SEARCH = 14,
    STEP_BARRIER_1 = 16,
    STEP_SYNC_1 = 18,
    STEP_BARRIER_2 = 20,
    STEP_SYNC_2 = 22,
    STEP_DEVIATION = 24,
    STEP_REPORT = 25,  // reached only from STEP_NEXT_AXIS, after the check's delay
    STEP_CLEAR_MESSAGE = 26,
    STEP_SET_POSITION = 28,
    STEP_FINISH = 30,
    STEP_OVERRIDES_ON = 32,
    STEP_GATE_OPEN = 34,
    STEP_TURRET_END = 40,
    STEP_END = 45,
};

struct ReferenceState : HwReferenceState {
    bool axisFound = false;
};

NmTurretCommand& turret_hook() {
    static NmTurretCommand hook;
    return hook;
}

std::string translate(const char* text) { return hw_translate(text); }
char letter_of(const ControlContext* ctx, int axis) { return hw_axis_letter(ctx, axis); }

// The next axis of the mask in the homing order; false when none is left.
bool next_axis(const ControlContext* ctx, ReferenceState& s) {
    for (int i = s.cursor; i < s.orderEnd && i < kMaxOrder; ++i) {
        const uint8_t axis = ctx->homeOrder[i];
        if (axis == kOrderEnd || axis & 0x80) break;
        if (axis >= 4 || !(s.mask & (1u << axis))) continue;
        s.cursor = i + 1;
        s.axis = axis;
        s.homeNegative = axis < ctx->axisCount && ctx->axes && ctx->axes[axis].homeNegative != 0;
        return true;
    }
    s.cursor = kMaxOrder;
    return false;
}

CommandBlock* status_message(const ControlContext* ctx, const ReferenceState& s, bool checking, bool with_report) {
    char text[kBlockTextSize];
    const std::string verb = translate(checking ? "Checking" : "Setting");
    std::snprintf(text, sizeof text, translate("%s %c-Axis Reference Position").c_str(), verb.c_str(),
                  letter_of(ctx, s.axis));
    std::string whole = text;
    if (with_report) whole += s.report;
    return block_new_message(false, false, whole.c_str(), 1);
}

// The deviation of the axis from its reference position, into the report
// and the failure mask.
void measure_deviation(ControlContext* ctx, const ExecEngine* e, ReferenceState& s) {
    CNM* device = nm_device(ctx);
    double positions[4] = {};
    if (device) device->ReadPositions(positions);
    double d = positions[s.axis] - ctx->refPointPos[static_cast<std::size_t>(s.axis)];
    if (std::fabs(d) >= s.block->reference.index) ctx->refCheckFailed |= static_cast<uint8_t>(1u << s.axis);
    if (std::fabs(d) <= geo_tolerance()) d = 0.0;
    if (e->interp && e->interp->metric) d *= 25.4;
    char entry[48];
    std::snprintf(entry, sizeof entry, "%c=%g ", letter_of(ctx, s.axis), d);
    s.report += entry;
}

CommandBlock* home_position_block(const InterpreterContext* in) {
    AxisPoint shift{in->g92Shift, POINT_MACHINE, 0x7};
    return block_new_set_position(shift, in->machinePosition, in->totalOffset, false);
}

CommandBlock* rapid_axis_to_zero(InterpreterContext* in, int axis) {
    const Point4 from = in->machinePosition;
    AxisPoint to{from, POINT_MACHINE, static_cast<uint8_t>(1u << axis)};
    to.v[static_cast<std::size_t>(axis)] = 0.0;
    in->machinePosition[static_cast<std::size_t>(axis)] = 0.0;
    return block_new_rapid(to, from);
}

intptr_t home_argument(const ReferenceState& s) {
    return static_cast<intptr_t>(s.axis) | (s.homeNegative ? 0x100 : 0) | (s.set ? 0x200 : 0);
}

// Acts on one step; null when the step has nothing to emit.
CommandBlock* act(ExecEngine* e, ReferenceState& s, int32_t& step) {
    ControlContext* ctx = e->ctx;
    const ReferenceReturnData& ref = s.block->reference;
    const bool turret = s.set && turret_hook();
    switch (step) {
        case STEP_TURRET_START: return turret ? turret_hook()(e, 9, 0) : nullptr;
        case STEP_INTERMEDIATE:
            s.overridesDisabled = ctx->HasRunFlags(RUN_OVERRIDES_ENABLED);
            return (ref.intermediate.mask & 0xF) ? block_new_rapid(ref.intermediate, ref.start) : nullptr;
        case STEP_OVERRIDES_OFF: return s.overridesDisabled ? block_new_overrides(0) : nullptr;
        case STEP_GATE_CLOSE:
            if (ctl_tool_change_gate_is_set(ctx)) return nullptr;
            s.gateClosed = true;
            return block_new_callback(ctl_tool_change_gate, nullptr);
        case STEP_NEXT_AXIS:
            s.axisFound = next_axis(ctx, s);
            if (!s.axisFound) {
                step = s.set ? STEP_CLEAR_MESSAGE - 1 : STEP_REPORT - 1;
                if (s.set) return status_message(ctx, s, false, false);
                return block_new_callback(callback_delay, reinterpret_cast<void*>(static_cast<intptr_t>(ctx->refPointDelay)));
            }
            return status_message(ctx, s, !s.set, false);
        case STEP_REPORT: return status_message(ctx, s, true, true);
        case STEP_TO_ZERO: return ref.qFlag ? rapid_axis_to_zero(e->interp, s.axis) : nullptr;
        case STEP_HOME_SEARCH:
            return block_new_callback(nm_handle_home_move, reinterpret_cast<void*>(home_argument(s)));
        case STEP_BARRIER_1:
            if (!s.set && !s.errorsCleared) {
                ctx->refCheckFailed = 0;
                s.errorsCleared = true;
            }
            return block_alloc(CMD_BARRIER);
        case STEP_BARRIER_2: return block_alloc(CMD_BARRIER);
        case STEP_SYNC_1:
        case STEP_SYNC_2: ctl_sync_interp_position(ctx); return nullptr;
        case STEP_DEVIATION:
            if (!s.set) measure_deviation(ctx, e, s);
            step = STEP_NEXT_AXIS - 1;
            return nullptr;
        case STEP_CLEAR_MESSAGE: return block_new_message(false, false, "", 1);
        case STEP_SET_POSITION:
            return s.set && (ctx->state & STATE_HOME_SETS_REFPOINT) ? home_position_block(e->interp) : nullptr;
        case STEP_FINISH:
            return block_new_callback(sc_reference_check_handler,
                                      reinterpret_cast<void*>(static_cast<intptr_t>(s.set ? -1 : 0)));
        case STEP_OVERRIDES_ON: return s.overridesDisabled ? block_new_overrides(1) : nullptr;
        case STEP_GATE_OPEN:
            return s.gateClosed ? block_new_callback(ctl_tool_change_gate, reinterpret_cast<void*>(intptr_t{1})) : nullptr;
        case STEP_TURRET_END: return turret ? turret_hook()(e, 2, 3000) : nullptr;
        default: return nullptr;
    }
}

}  // namespace

void nm_set_reference_turret_hook(NmTurretCommand hook) { turret_hook() = std::move(hook); }

CommandBlock* nm_reference_transform(ExecEngine* engine, CommandBlock* block) {
    return homing_sequence_new<ReferenceState>(engine, block, nm_reference_sequence);
}

int32_t nm_reference_sequence(ExecEngine* engine, CommandBlock* sequence) {
    if (!engine) {
        homing_sequence_free<ReferenceState>(sequence);
        return 1;
    }
    auto* s = static_cast<ReferenceState*>(sequence->sequence.state);
    if (!s) return 1;
    return nm_emit_next_step(engine, sequence->sequence.step, STEP_END - 1,
                             [&](int32_t& at) { return act(engine, *s, at); });
}

int32_t nm_handle_home_move(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD || message == HM_DISCARD) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    if (!ctx || !node || !node->block) return 1;
    const auto argument = reinterpret_cast<intptr_t>(node->block->callback.argument);
    const int axis = static_cast<int>(argument & 0xFF);
    switch (message) {
        case HM_QUEUED: {
            NMBackendRecord* record = nm_record(ctx);
            NMMotionMessage* m = nm_message_of(node);
            if (!record || !m) return 1;
            m->Begin(NMM_HOMING, nm_next_message_id(*record, node));
            m->flags &= ~NMM_FLAG_BLEND;
            m->field[0].b[0] = static_cast<uint8_t>(axis);
            m->field[1].i = (argument & 0x100) ? 1 : 0;
            m->field[3].f = static_cast<float>(ctx->homeFeedIn1);
            m->field[4].f = static_cast<float>(ctx->homeFeedOut1);
            record->previousKnown = 0;
            node->flags |= NODE_DRAIN_BEFORE;
            return 1;
        }
        case HM_SEND: {
            CNM* device = nm_device(ctx);
            const NMMotionMessage* m = nm_message_of(node);
            if (!device || !m) return 0;
            node->flags |= 0x1;
            // Drained: a completion still counted is not this search's.
            device->ClearPendingCompletions();
            return device->QueueMotion(*m) ? 1 : 0;
        }
        case HM_POLL: {
            const int32_t done = nm_poll_step(ctx);
            // The card stops on the switch; setting the reference makes
            // that point the axis' reference position.
            if (done && (argument & 0x200)) {
                if (CNM* device = nm_device(ctx)) device->SetAxisPosition(axis, ctx->refPointPos[static_cast<std::size_t>(axis)]);
            }
            return done;
        }
        case HM_STOP: return nm_stop_step(ctx, node->block);
        default: return 1;
    }
}

}  // namespace nextmove
