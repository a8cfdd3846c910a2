// G131.2 on the card: the tool is lifted, brought over the tool-height
// sensor (plus the tool's contact offsets) and plunged until the sensor
// captures its Z; the length is checked against a tolerance and stored in
// the interpreter's tool table and the tool library.
#include "control/backends/nextmove/backend/nm_measure_tool.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <new>

#include "control/backends/nextmove/backend/nm_handlers.h"
#include "control/backends/nextmove/backend/nm_probe.h"
#include "control/backends/nextmove/device/nm_spindle_xt.h"
#include "control/kernel/interp/coord_transforms.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/tool_change_gate.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/interp_errors.h"
#include "control/kernel/interp/interpreter.h"
#include "control/kernel/exec/lookahead.h"
#include "control/kernel/parse/parse_context.h"
#include "control/kernel/core/settings_service.h"
#include "control/tooling/app_tool_library.h"
#include "control/tooling/tool_height_probe.h"
#include "control/tooling/tool_library.h"

namespace nextmove {

namespace {

// Measures a tool by plunging it onto the height sensor, or, with P99, only readies the spindle
// for orientation. The interpreter calls the action twice: the first phase checks the conditions
// and fills a state object, the second hands that object to a sequence block. When the program
// runs, the sequence emits one command per step, and one of them is a callback whose handler
// queues the plunge, polls it and stores the result. The state is shared by the sequence block and
// the callback block and is counted, because either may be freed last.
constexpr int32_t kSequenceKind = 4;
constexpr int kZ = 2;
// Serves both as the plunge's target and, in step 25, as the assumed starting Z of the retract,
// since the real end is not known when that move is made.
constexpr double kPlungeTarget = -100.0;
constexpr int kOrientOnly = 99;
constexpr int kMeasureOnly = 1;
constexpr uint32_t kEngineSkipping = 0x20;

struct MeasureState {
    int32_t spindleDirection = 0;
    // The planned machine position, advanced as each rapid is created and not as it runs.
    Point4 current{};
    // The position saved in step 1; its Z is where the retract ends.
    Point4 ret{};
    double plungeFeed = 30.0;
    double spindleFeed = 100.0;
    bool orientOnly = false;
    bool store = true;
    bool check = false;
    // Kept in inches: a metric Q0.254 is stored as 0.01. It applies only when a Q word was given.
    double tolerance = 0.0;
    int32_t tool = 0;
    ToolSensorOffsets offsets;
    bool spindleStop = false;
    // True only if this sequence closed the tool change gate itself, so that step 35 does not
    // reopen one that was already set.
    bool gateClosed = false;
    bool measured = false;
    uint32_t retries = 0;
    // The sequence block and the measuring move's callback block both point
    // here, and either may be freed first: the last one deletes the state.
    std::atomic<int> owners{1};
};

// Between the two calls of the action.
MeasureState* g_parsed = nullptr;

struct TouchProbe {
    double plunge = 30.0;
    double spindleFeed = 100.0;
};

// The settings are read once, on the first call; later changes to them have no effect until the
// program is started again.
const TouchProbe& touch_probe() {
    static const TouchProbe pair = [] {
        TouchProbe p;
        p.plunge = app_settings().GetSettingDouble("TouchProbePlunge", p.plunge);
        p.spindleFeed = app_settings().GetSettingDouble("TouchProbeSpindleFeed", p.spindleFeed);
        return p;
    }();
    return pair;
}

CSpindle* spindle_of(ControlContext* ctx) {
    CNM* device = ctx ? nm_device(ctx) : nullptr;
    return device ? device->Spindle() : nullptr;
}

bool orients(ControlContext* ctx) {
    CSpindle* spindle = spindle_of(ctx);
    return spindle && spindle->SupportsOrientation();
}

// Drops the half-built state and reports through an error block in the list. The hook therefore
// returns as finished, and reports a failure itself only when the block cannot be appended.
int32_t refuse(BlockList* out, const std::string& text) {
    delete g_parsed;
    g_parsed = nullptr;
    return interp_append(out, block_new_error(nullptr, 1, text.c_str())) ? IERR_OUT_OF_MEMORY : IERR_HOOK_FINISHED;
}

// First phase. Verification, estimating, a skipping engine or a different back-end end the command
// quietly, leaving no new state for the second phase.
int32_t parse(InterpreterContext* in, BlockList* out) {
    ControlContext* ctx = ctl_get_context();
    CNM* device = ctx ? nm_device(ctx) : nullptr;
    const ExecEngine* engine = ctx ? ctx->engine : nullptr;
    if (!ctx || ctx->HasRunFlags(RUN_VERIFY) || ctx->estimating || (engine && (engine->flags & kEngineSkipping)) ||
        ctx->kind != KIND_NEXTMOVE || !device)
        return IERR_HOOK_FINISHED;
    if (!(in->flags & INTERP_REFERENCE_SET)) return IERR_REFERENCE_NOT_SET;
    if (!(device->Options() & 0x100))
        return refuse(out, translated("Probe Option not installed.\n\nThe Digitize command requires a Probe"));
    int n = 0;
    ParseContext* p = in->parse;
    if (parse_has_address(p, 'P' - 'A')) n = static_cast<int>(parse_take_address(p, 'P' - 'A'));
    if (n == kOrientOnly && !orients(ctx)) return IERR_HOOK_FINISHED;
    // Frees a state left by an earlier first phase that was never followed by its second.
    delete g_parsed;
    g_parsed = new (std::nothrow) MeasureState();
    if (!g_parsed) return IERR_OUT_OF_MEMORY;
    MeasureState& s = *g_parsed;
    s.plungeFeed = touch_probe().plunge;
    s.spindleFeed = touch_probe().spindleFeed;
    s.orientOnly = n == kOrientOnly;
    // P1 measures and still applies the Q check, but leaves the stored lengths alone.
    s.store = n != kMeasureOnly;
    if (parse_has_address(p, 'Q' - 'A')) {
        const double q = parse_take_address(p, 'Q' - 'A');
        s.tolerance = in->metric ? q / 25.4 : q;
        s.check = true;
    }
    // Readying the spindle needs neither a tool nor a sensor, so the checks below are skipped.
    if (s.orientOnly) return 0;
    s.tool = in->currentTool;
    double x = 0, y = 0, z = 0;
    CToolHeightProbe& sensor = GetToolHeightProbe();
    const bool positioned = sensor.GetSensorPosition(x, y, z);
    // Besides checking, this fills the state's offsets, which the sequence later uses for the
    // sensor position and the orientation. They are requested only once the sensor position is
    // known.
    if (positioned && sensor.GetToolOffsets(s.tool, s.offsets)) return 0;
    return refuse(out, positioned ? "Unable to measure tool - tool sensor offsets have not been defined"
                                  : "Error - Tool Sensor Position has not been defined");
}

int32_t execute(InterpreterContext* in, BlockList* out) {
    // Takes ownership out of the global at once, so every early return frees the state and no
    // later command can pick it up.
    std::unique_ptr<MeasureState> s(g_parsed);
    g_parsed = nullptr;
    if (!s) return IERR_HOOK_FINISHED;
    s->spindleDirection = in->spindleDirection;
    if (!s->orientOnly) {
        AxisPoint end{};
        parse_get_end_point(in->parse, end);
        interp_program_to_machine(in, end, &in->machinePosition);
        end.mask = 0xF;
        interp_set_machine_position_masked(in, end);
        s->current = in->machinePosition;
    }
    CommandBlock* sequence = block_new_sequence(kSequenceKind, s.get(), nm_measure_tool_sequence);
    if (!sequence) return IERR_OUT_OF_MEMORY;
    // From here the sequence block owns the state. The release must follow its successful
    // creation, or a failed allocation would leak the state.
    s.release();
    return interp_append(out, sequence);
}

CommandBlock* rapid_to(ExecEngine* e, MeasureState& s, const Point4& target, uint8_t mask) {
    AxisPoint end{target, POINT_MACHINE, mask};
    // The block takes the current position as its start, so it must be created before the loop
    // overwrites that position. Mask 0x3 moves X and Y and keeps Z; mask 0x4 moves Z alone. The
    // interpreter's position is advanced with it.
    CommandBlock* rapid = block_new_rapid(end, s.current);
    for (int k = 0; k < 4; ++k)
        if (mask & (1u << k)) s.current[k] = target[k];
    interp_set_machine_position_masked(e->interp, end);
    return rapid;
}

// Over the sensor, at the tool's contact point.
Point4 over_sensor(const MeasureState& s) {
    double x = 0, y = 0, z = 0;
    GetToolHeightProbe().GetSensorPosition(x, y, z);
    Point4 p = s.current;
    // A centreline tool ignores its offsets: with the sensor at X 2.0 and an offset of 0.5, X
    // becomes 2.0 instead of 2.5. Z and the fourth axis stay as planned.
    const bool centre = s.offsets.Flags & TSO_CENTERLINE;
    p[0] = x + (centre ? 0.0 : s.offsets.OffsetX);
    p[1] = y + (centre ? 0.0 : s.offsets.OffsetY);
    return p;
}

// The serial spindle's own orientation speed takes it back to 0.
double zero_orient_speed(ControlContext* ctx, const MeasureState& s) {
    // The cast gives null for another spindle type and also when there is no spindle; both fall
    // back to the configured feed.
    const auto* serial = dynamic_cast<const CXTSpindle*>(spindle_of(ctx));
    return serial ? serial->OrientSpeed() : s.spindleFeed;
}

// Returns the command for one step, or null when that step has nothing to do; unused numbers also
// give null. A case may write the step number to jump ahead, which is how an orient-only run
// passes over the gate, the plunge and the retract.
CommandBlock* act(ExecEngine* e, MeasureState& s, int32_t& step) {
    ControlContext* ctx = e->ctx;
    const bool wasOn = s.spindleDirection != 0;
    switch (step) {
    case 0: return block_new_exact_stop(1);
    case 1:
        if (orients(ctx) && s.orientOnly) {
            s.spindleStop = true;
            step = 10;
            return nullptr;
        }
        // The spindle is stopped only if it can orient and the tool's flags ask for it. The later
        // lock, orientation, unlock and restart steps all depend on this one decision.
        s.spindleStop = orients(ctx) && (s.offsets.Flags & TSO_ORIENT_SPINDLE);
        s.ret = s.current;
        return wasOn && s.spindleStop ? block_new_spindle(0) : nullptr;
    case 5: return rapid_to(e, s, s.current, 1u << kZ);
    case 6:
        // A gate that is already set belongs to someone else and is neither closed here nor
        // reopened in step 35.
        if (ctx->estimating || ctl_tool_change_gate_is_set(ctx)) return nullptr;
        s.gateClosed = true;
        return block_new_callback(ctl_tool_change_gate, nullptr);
    case 10: return rapid_to(e, s, over_sensor(s), 0x3);
    case 12: return s.spindleStop ? block_new_wait_spindle(0) : nullptr;
    case 13: return s.spindleStop ? block_new_spindle_lock(1) : nullptr;
    case 14:
        if (!s.spindleStop) return nullptr;
        if (s.orientOnly) {
            step = 30;
            // Only readied: a homed spindle stays as the operator left it; an
            // unhomed one is homed, as nothing else gives it a known angle.
            if (e->interp->spindleHomed) return nullptr;
        }
        // Brings the spindle to angle 0 first, so that the orientation in step 15 starts from a
        // known angle.
        return nm_spindle_to_zero(e->interp, zero_orient_speed(ctx, s), s.current);
    case 15:
        // The offset is held in turns and the command takes degrees: 0.25 turns becomes 90.
        return s.spindleStop ? block_new_spindle_orient(s.offsets.SpindleTurns * 360.0, s.spindleFeed, s.current)
                             : nullptr;
    case 20: {
        // The callback block's share is counted before the block exists and taken back if creation
        // fails. The sequence still holds its own share, so the count cannot reach zero here.
        s.owners.fetch_add(1);
        CommandBlock* move = block_new_callback(nm_handle_measure_move, &s);
        if (!move) s.owners.fetch_sub(1);
        return move;
    }
    case 25:
        // Up from wherever the plunge ended (made before it ran).
        s.current[kZ] = kPlungeTarget;
        // Only Z returns to the starting height; X and Y stay over the sensor for the rest of the
        // sequence.
        return rapid_to(e, s, s.ret, 1u << kZ);
    case 31: return s.spindleStop ? block_new_spindle_lock(0) : nullptr;
    // Restarts the spindle in its saved direction only if step 1 stopped it, and after step 31 has
    // released the lock.
    case 33: return wasOn && !s.orientOnly && s.spindleStop ? block_new_spindle(s.spindleDirection) : nullptr;
    case 35:
        return s.gateClosed ? block_new_callback(ctl_tool_change_gate, reinterpret_cast<void*>(intptr_t{1})) : nullptr;
    case 40: return block_new_exact_stop(0);
    default: return nullptr;
    }
}

// The captured length, checked and stored.
void take_measurement(ControlContext* ctx, CNM& device, MeasureState& s) {
    const double d = device.ReadAxisValue(kZ, false);
    InterpreterContext* in = ctx->engine ? ctx->engine->interp : nullptr;
    const double length = in ? interp_tool_length(in, s.tool) : 0.0;
    // The axis value has the opposite sign to the table's length. With d = -4.02, a length of 4.0
    // and a tolerance of 0.05, the difference of 0.02 passes; a difference equal to the tolerance
    // fails. On failure the function returns before storing, so both old lengths remain.
    if (s.check && !(s.tolerance > std::fabs(-d - length))) {
        ctx->stopCode = STOP_TOOL_CHECK;
        return;
    }
    s.measured = true;
    if (!s.store) return;
    // The tool number must be checked against the table's size before it is used as an index.
    if (in && s.tool >= 0 && static_cast<std::size_t>(s.tool) < in->toolLengths.size())
        in->toolLengths[static_cast<std::size_t>(s.tool)][kZ] = -d;
    // The library is shared with the windows: its own lock guards the change.
    if (auto library = app_tool_library()) {
        // The library receives the axis value with its own sign, while the interpreter's table
        // holds the negated one.
        library->SetToolHeight(s.tool, d);
        library->SetModified(true);
    }
}

void release_state(MeasureState* s) {
    // The subtraction returns the count before it, so 1 identifies the last owner. A null state is
    // accepted, which the sequence relies on when it is freed twice.
    if (s && s->owners.fetch_sub(1) == 1) delete s;
}

// Returns 0 while the plunge must go on being polled and 1 when the node is finished, whether or
// not it succeeded; a missing capture shows only in the stop code.
int32_t poll_measure(ControlContext* ctx, CNM& device, QueueNode* node, MeasureState& s) {
    if (!nm_poll_step(ctx)) return 0;
    bool captured = device.IsProbeTriggered();
    // The sensor input can be on although no capture is reported yet, so the capture is given a
    // bounded wait before a retry is considered.
    if (!captured && device.ReadInput(kProbeInput)) {
        captured = nm_wait_for_capture(device);
        if (!captured && s.retries < kProbeRetries) {
            ++s.retries;
            device.ProbeMove(0.01, 100.0);
            // Old completions are cleared before the plunge is queued again, so that one of them
            // is not taken for its end. The stored message is reused unchanged, with the same
            // identifier.
            device.ClearPendingCompletions();
            if (const NMMotionMessage* m = nm_message_of(node)) device.QueueMotion(*m);
            return 0;
        }
    }
    if (!captured)
        ctx->stopCode = STOP_PROBE_NO_CAPTURE;
    else
        take_measurement(ctx, device, s);
    return 1;
}

}  // namespace

int32_t nm_measure_tool_action(int32_t phase, InterpreterContext* in, BlockList* out) {
    if (!in || !in->parse) return IERR_HOOK_FINISHED;
    switch (phase) {
    case 0: return parse(in, out);
    case 2: return execute(in, out);
    default: return 0;
    }
}

int32_t nm_measure_tool_sequence(ExecEngine* engine, CommandBlock* sequence) {
    auto* s = static_cast<MeasureState*>(sequence->sequence.state);
    // A null engine means the sequence block is being freed: its share is given up and the pointer
    // cleared, so a repeated call finds nothing to release.
    if (!engine) {
        release_state(s);
        sequence->sequence.state = nullptr;
        return 1;
    }
    if (!s) return 1;
    // The step number lives in the block, so each call resumes where the last one ended; 40 is the
    // last step.
    return hw_emit_next_step(engine, sequence->sequence.step, 40, [&](int32_t& at) { return act(engine, *s, at); });
}

int32_t nm_handle_measure_move(void* first, void* second, int32_t message) {
    // Must be answered before the casts below, because here the second argument is a block and not
    // a queue node. This gives up the share that step 20 counted.
    if (message == HM_DISCARD) {
        // The callback block is being freed (second is the block itself).
        if (auto* block = static_cast<CommandBlock*>(second))
            release_state(static_cast<MeasureState*>(block->callback.argument));
        return 1;
    }
    if (message == HM_LOOKAHEAD) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    CNM* device = nm_device(ctx);
    auto* s = node && node->block ? static_cast<MeasureState*>(node->block->callback.argument) : nullptr;
    if (!device || !s) return 1;
    switch (message) {
    case HM_START: handler_show_status(ctx, translated("Measuring Tool Height using Sensor")); return 1;
    case HM_POLL: return poll_measure(ctx, *device, node, *s);
    case HM_QUEUED: {
        // The queue is drained on both sides, so the plunge does not overlap neighbouring moves
        // and the next command waits for its end.
        node->flags |= NODE_DRAIN_BEFORE | NODE_DRAIN_AFTER;
        // Set here and cleared at HM_STOP; the two calls must stay paired.
        ctl_set_run_flags(ctx, RUN_STARTING, 1);
        NMBackendRecord* record = nm_record(ctx);
        NMMotionMessage* m = nm_message_of(node);
        if (!record || !m) return 1;
        m->Begin(NMM_PROBE, nm_next_message_id(*record, node));
        m->rate = static_cast<float>(s->plungeFeed);
        // The plunge keeps X over the sensor.
        m->field[0].f = static_cast<float>(s->current[0]);
        m->field[1].f = static_cast<float>(kPlungeTarget);
        s->retries = 0;
        record->previousKnown = 0;
        nm_capture_wait();
        return 1;
    }
    case HM_SEND: {
        // A sensor that is already active would make the measurement meaningless, so the stop code
        // is set and no plunge is queued.
        if (device->IsStatusBitSet(kProbeInput)) {
            ctx->stopCode = STOP_PROBE_EARLY;
            return 1;
        }
        node->flags |= 0x1;
        device->ClearPendingCompletions();  // drained: none of them is the plunge's
        const NMMotionMessage* m = nm_message_of(node);
        return m && device->QueueMotion(*m) ? 1 : 0;
    }
    case HM_STOP:
        // The axes must be refreshed at rest before Z is copied from them, or the state would hold
        // a position read during the motion.
        nm_update_positions_at_rest(ctx);
        if (ctx->axes && ctx->axisCount > kZ) s->current[kZ] = ctx->axes[kZ].position;
        ctl_set_run_flags(ctx, RUN_STARTING, 0);
        return nm_stop_step(ctx, node->block);
    default: return 1;
    }
}

}  // namespace nextmove
