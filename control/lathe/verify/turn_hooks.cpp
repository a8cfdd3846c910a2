/*
 * Puts recording wrappers into a control context's handler table and takes them out again. A
 * wrapper first passes the message on, then at HM_START has the command recorded and the replay
 * woken, and at HM_STOP of a verify run waits until the replay is idle. Wrappers are plain
 * functions, so the saved handlers and the target they need sit in one shared state. The origin
 * that start_turn_recording gives the recorder is what the wrappers later subtract from each
 * point, so it has to be set before moves are recorded.
 */
#include "control/lathe/verify/turn_hooks.h"

#include <array>
#include <atomic>

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/lathe/verify/turn_recorder.h"
#include "control/lathe/verify/turn_records.h"

namespace lathe_verify {
namespace {

constexpr uint32_t kHookedTypes[] = {
    CMD_FEED_MOVE,          CMD_RAPID,      CMD_ARC_CW, CMD_ARC_CCW, CMD_LENGTH_COMP_PLUS, CMD_LENGTH_COMP_MINUS,
    CMD_LENGTH_COMP_CANCEL, CMD_SELECT_TOOL};

// `saved` is indexed by command type. `table` remembers which table was changed, so that removal
// restores that one. A null `engine` makes the wrappers pass messages on without recording.
struct HookState {
    std::atomic<TurnHookTarget*> engine{nullptr};
    std::array<CommandHandler, COMMAND_TYPE_COUNT> saved{};
    CommandHandler* table = nullptr;
    bool installed = false;
};

HookState& hooks() {
    static HookState state;
    return state;
}

bool verify_run(const ControlContext* ctx) { return ctx->HasRunFlags(RUN_VERIFY); }

// Look-ahead passes the block itself; the other messages pass the queue node that holds it.
const CommandBlock* block_of(void* second, int32_t message) {
    if (!second) return nullptr;
    if (message == HM_LOOKAHEAD) return static_cast<const CommandBlock*>(second);
    return static_cast<const QueueNode*>(second)->block;
}

// Look-ahead passes a pointer to the context pointer, so it needs one more dereference than the
// other messages.
ControlContext* context_of(void* first, int32_t message) {
    if (message == HM_LOOKAHEAD) return first ? *static_cast<ControlContext**>(first) : nullptr;
    return static_cast<ControlContext*>(first);
}

// The type is checked before it indexes `saved`. A verify run gets the default handler in place of
// the saved one. A missing block, context or handler counts as success (1), so the command is not
// stopped here.
int32_t call_real(void* first, void* second, int32_t message) {
    const CommandBlock* block = block_of(second, message);
    const ControlContext* ctx = context_of(first, message);
    if (!block || !ctx || block->type >= COMMAND_TYPE_COUNT) return 1;
    if (verify_run(ctx)) return handler_default(first, second, message);
    const CommandHandler real = hooks().saved[block->type];
    return real ? real(first, second, message) : 1;
}

bool paused(const ControlContext* ctx) { return ctx->HasRunFlags(RUN_PAUSED) && !ctx->HasRunFlags(RUN_HOLD_BUTTON); }

// A verify run's simulated move: the axes stand at the end.
void set_axes_at(ControlContext* ctx, const Point4& end, unsigned mask) {
    std::lock_guard guard(ctl_position_lock());
    // Axes outside `mask` keep their position: mask 1 moves axis 0 alone.
    for (int i = 0; i < ctx->axisCount && i < 4; ++i) {
        if (!(mask & (1u << i))) continue;
        ctx->axes[i].position = end[i];
        ctx->axes[i].changed = 1;
    }
}

int32_t move_hook(void* first, void* second, int32_t message) {
    if (message != HM_START && message != HM_STOP) return call_real(first, second, message);
    const int32_t result = call_real(first, second, message);
    TurnHookTarget* engine = hooks().engine.load();
    if (!result || !engine || !engine->Recorder()) return result;
    auto* ctx = static_cast<ControlContext*>(first);
    const CommandBlock* block = block_of(second, message);
    const unsigned mask = block->line.end.mask & 0xF;
    if (message == HM_START) {
        // A start while paused leaves no record, unless the hold button flag is set too.
        if (paused(ctx)) return result;
        double end[4];
        const double target[4] = {block->line.end.v[0], block->line.end.v[1], block->line.end.v[2],
                                  block->line.end.v[3]};
        turn_recorded_point(ctx, engine->Recorder()->Origin(), target, mask, end);
        const int written = block->type == CMD_FEED_MOVE ? engine->Recorder()->RecordFeed(end, mask)
                                                         : engine->Recorder()->RecordRapid(end, mask);
        engine->WakeReplay(verify_run(ctx), ctx);
        // A record that could not be written turns the start into a failure, even though the real
        // handler succeeded.
        return written ? result : 0;
    }
    if (verify_run(ctx)) {
        // The axes take the programmed end, not the recorded point, which has the origin taken off
        // and X negated.
        set_axes_at(ctx, block->line.end.v, mask);
        engine->WaitForReplayIdle(ctx);
    }
    return result;
}

// The centre goes out relative to the arc's start, so neither origin nor tool offset enters. An
// absolute centre has the start taken off: start X 1 and centre X 3 give 2, recorded as -2 because
// recorded X is negated.
void arc_centre(const ArcData& arc, double out[4]) {
    const bool relative = point_kind(arc.centre) == POINT_INCREMENTAL;
    for (int i = 0; i < 4; ++i) out[i] = 0;
    for (int i = 0; i < 2; ++i) out[i] = relative ? arc.centre.v[i] : arc.centre.v[i] - arc.start[i];
    out[1] = -out[1];
}

int32_t arc_hook(void* first, void* second, int32_t message) {
    if (message != HM_START && message != HM_STOP) return call_real(first, second, message);
    const int32_t result = call_real(first, second, message);
    TurnHookTarget* engine = hooks().engine.load();
    if (!result || !engine || !engine->Recorder()) return result;
    auto* ctx = static_cast<ControlContext*>(first);
    const CommandBlock* block = block_of(second, message);
    const ArcData& arc = block->arc;
    const unsigned mask = arc.end.mask & 0xF;
    if (message == HM_START) {
        double end[4], centre[4];
        const double target[4] = {arc.end.v[0], arc.end.v[1], arc.end.v[2], arc.end.v[3]};
        turn_recorded_point(ctx, engine->Recorder()->Origin(), target, mask, end);
        arc_centre(arc, centre);
        const int written = engine->Recorder()->RecordArc(end, centre, static_cast<uint8_t>(mask),
                                                          static_cast<uint8_t>(arc.plane), block->type == CMD_ARC_CW);
        engine->WakeReplay(false, ctx);
        return written ? result : 0;
    }
    if (verify_run(ctx)) {
        set_axes_at(ctx, arc.end.v, mask);
        engine->WaitForReplayIdle(ctx);
    }
    return result;
}

// Serves tool selection and the tool length commands alike. The real handler runs first, so the
// tool recorded is the one current after it. Unlike the move wrappers, the stop message waits for
// the replay whatever the handler returned.
int32_t tool_hook(void* first, void* second, int32_t message) {
    if (message != HM_START && message != HM_STOP) return call_real(first, second, message);
    const int32_t result = call_real(first, second, message);
    TurnHookTarget* engine = hooks().engine.load();
    if (!engine || !engine->Recorder()) return result;
    auto* ctx = static_cast<ControlContext*>(first);
    if (message == HM_START && result) {
        engine->RecordCurrentTool(ctx);
        return 1;
    }
    if (message == HM_STOP && verify_run(ctx)) engine->WaitForReplayIdle(ctx);
    return result;
}

// Finds the handler to save: through the engine when it shares the context's table, else straight
// from the table. The result is both what call_real runs and what removal puts back.
CommandHandler in_force(ControlContext* ctx, uint32_t type) {
    if (ctx->engine && ctx->engine->handlers == ctx->handlers) return exec_get_handler(ctx->engine, type);
    return ctx->handlers[type];
}

CommandHandler hook_of(uint32_t type) {
    if (type == CMD_FEED_MOVE || type == CMD_RAPID) return move_hook;
    if (type == CMD_ARC_CW || type == CMD_ARC_CCW) return arc_hook;
    return tool_hook;
}

}  // namespace

void turn_recorded_point(ControlContext* ctx, const double origin[4], const double target[4], unsigned mask,
                         double out[4]) {
    double tool[4] = {0, 0, 0, 0};
    if (!verify_run(ctx)) ctl_tool_length_point(ctx, ctx->currentTool.load(), tool);
    for (int i = 0; i < 4; ++i) {
        out[i] = 0;
        if (!(mask & (1u << i))) continue;
        // Only the first two axes lose the tool offset: target 5, origin 3 and offset 0.5 give
        // 1.5, and on axis 1 the sign then flips to -1.5. Axes outside the mask stay 0.
        out[i] = target[i] - origin[i] - (i < 2 ? tool[i] : 0);
    }
    out[1] = -out[1];
}

void install_turn_hooks(ControlContext* ctx, TurnHookTarget* engine) {
    HookState& h = hooks();
    // A second install does nothing, so the first target stays in force until removal.
    if (h.installed || !ctx || !ctx->handlers) return;
    h.engine.store(engine);
    h.table = ctx->handlers;
    for (uint32_t type : kHookedTypes) {
        // Save before replacing: once the wrapper is in the table, the handler it has to call can
        // no longer be read from there.
        h.saved[type] = in_force(ctx, type);
        ctl_set_handler(ctx, static_cast<int>(type), hook_of(type));
    }
    h.installed = true;
}

void remove_turn_hooks(ControlContext*) {
    HookState& h = hooks();
    if (!h.installed) return;
    // Handlers go back before `saved` is cleared, and into the remembered table; the context
    // argument is not used.
    for (uint32_t type : kHookedTypes) h.table[type] = h.saved[type];
    h.table = nullptr;
    h.saved.fill(nullptr);
    h.engine.store(nullptr);
    h.installed = false;
}

bool turn_hooks_installed() { return hooks().installed; }

bool start_turn_recording(ControlContext* ctx, CTurnVerifyRecorder& recorder, double initToolPos[2], double saved[2]) {
    const bool verifying = verify_run(ctx);
    recorder.SetModeFlags(verifying ? CTurnVerifyRecorder::kModeVerifyRun : 0);
    double origin[4];
    for (int i = 0; i < 4; ++i) origin[i] = ctx->positionShift[i];
    if (!verifying) {
        double tool[4] = {0, 0, 0, 0};
        ctl_tool_length_point(ctx, ctx->currentTool.load(), tool);
        // Cancels the offset that turn_recorded_point takes off while the same tool is current.
        // With shift 3 and offset 0.5 the origin is 2.5, and target 5 records as 5 - 2.5 - 0.5 =
        // 2, which is target less shift, as `current` is below.
        origin[0] -= tool[0];
        origin[1] -= tool[1];
    }
    recorder.SetOrigin(origin);
    double current[4] = {0, 0, 0, 0};
    if (verifying) {
        // The interpreter needs machine coordinates, so the origin is added here; the recorder's
        // `current` stays relative to it.
        Point4 start{origin[0] + initToolPos[0], origin[1] + initToolPos[1], origin[2], origin[3]};
        if (ctx->engine && ctx->engine->interp) {
            interp_set_machine_position(ctx->engine->interp, start);
            interp_set_block_start_position(ctx->engine->interp, start);
        }
        current[0] = initToolPos[0];
        current[1] = initToolPos[1];
    } else {
        // `saved` is filled in this branch alone, before initToolPos is overwritten; a verify run
        // leaves both arrays as they were.
        saved[0] = initToolPos[0];
        saved[1] = initToolPos[1];
        for (int i = 0; i < 2; ++i) {
            current[i] = ctx->axes[i].position - ctx->positionShift[i];
            initToolPos[i] = current[i];
        }
    }
    recorder.SetCurrentPosition(current);
    return recorder.Start() != 0;
}

void record_turn_tool(ControlContext* ctx, CTurnVerifyRecorder& recorder,
                      const std::function<std::vector<double>(int)>& outline) {
    const int number = ctx ? ctx->currentTool.load() : 0;
    if (recorder.ToolRecorded(number)) {
        recorder.RecordTool(number, 0, nullptr, kToolRecordFlags);
        return;
    }
    const std::vector<double> points = outline ? outline(number) : std::vector<double>{};
    // `points` is a flat list of pairs, so 8 numbers make 4 points. An empty outline is passed as
    // null with count 0.
    recorder.RecordTool(number, static_cast<int>(points.size() / 2), points.empty() ? nullptr : points.data(),
                        kToolRecordFlags);
}

}  // namespace lathe_verify
