#include "control/verify/recording_hooks.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/interp/arc_segments.h"
#include "control/kernel/interp/interp_context.h"
#include "control/tooling/app_tool_library.h"
#include "control/tooling/tool_library.h"
#include "control/verify/verify_session.h"
#include "platform/sync/app_exit.h"
#include "platform/time/clock.h"

namespace verify {
namespace {

constexpr uint32_t kWaitStepMs = 1;
constexpr double kDefaultToolDiameter = 0.125;
constexpr double kDefaultToolLength = 0.5;

struct HookState {
    std::atomic<VerifySession*> session{nullptr};
    std::array<CommandHandler, COMMAND_TYPE_COUNT> saved{};
    // The handler each hook stands in front of, in force in the table while
    // the hooks are in: in a verify-only run the default handler of the type
    // (a verify run's own table moves nothing, but the records need the
    // default's look-ahead work on the moves), otherwise the one it replaced;
    // an estimate's own handlers count the time. The kernel sends every
    // message the hooks do not take straight to it.
    std::array<CommandHandler, COMMAND_TYPE_COUNT> real{};
    // The table the hooks went into: a run-time estimate runs on a table of
    // its own, and the saved handlers go back where they came from.
    CommandHandler* table = nullptr;
    bool installed = false;
    bool auxHooked = false;
    bool verifyOnly = false;
    bool paced = false;  // the session's player paces a verify run
};

HookState& hooks() {
    static HookState state;
    return state;
}

bool verify_only(const ControlContext* ctx) { return ctx->HasRunFlags(RUN_VERIFY); }

// The hooks take the start and the stop of a node (the arc hook its release
// too): the context and the node come with them.
inline int32_t call_real(ControlContext* ctx, QueueNode* node, int32_t message) {
    const CommandBlock* block = node->block;
    if (!block || block->type >= COMMAND_TYPE_COUNT) return 1;
    const CommandHandler real = hooks().real[block->type];
    return real && handler_acts_on(real, message) ? real(ctx, node, message) : 1;
}

constexpr uint8_t kStart = handler_message_bit(HM_START);
constexpr uint8_t kStop = handler_message_bit(HM_STOP);

double current_tool_length(ControlContext* ctx) { return ctl_tool_length(ctx, ctx->currentTool.load()); }

// The run stops waiting for the player when it is stopped or the program ends.
bool wait_ends(const ControlContext* ctx) {
    return ctx->stopCode.load() != STOP_NONE || !ctx->HasRunFlags(RUN_RUNNING) || platform::app_exiting();
}

// The player thread draws in real time: these steps wait for it, they are
// not part of the run's pacing, so they do not go by the program's clock.
// At the fastest speed the run goes as fast as the kernel runs it: the
// player catches up in batches, and the recorder's bounded buffer is the
// only back-pressure, once per buffer rather than once per move.
void wait_for_player(ControlContext* ctx, VerifySession* session) {
    if (!session->Pacing() || !session->PlayerThreadRunning()) return;
    if (session->SpeedIndex() >= kFastestSpeed) return;
    while (session->ReplayEvent().is_set() && !wait_ends(ctx))
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs));
}

// Setting an event wakes every waiter of the process: a set event is left
// alone (the player clears it only after looking for newer records).
[[gnu::always_inline]] inline void wake_player(VerifySession* session) {
    if (session->RestartPending() || session->ReplayEvent().is_set()) return;
    session->ReplayEvent().set();
}

// Machine coordinates less the recording origin (and, in a real run, less
// the tool length on Z), for the axes of the mask.
// Inline: every recorded move comes through here.
[[gnu::always_inline]] inline void recorded_values(VerifySession* session, ControlContext* ctx, const Point4& target,
                                                   uint8_t mask, double out[3]) {
    const double* origin = session->Recorder()->Origin();
    const unsigned axes = ctx->axisCount.load(std::memory_order_relaxed);
    const unsigned inUse = mask & ((1u << (axes < 3 ? axes : 3u)) - 1);
    out[0] = inUse & 1 ? target[0] - origin[0] : 0.0;
    out[1] = inUse & 2 ? target[1] - origin[1] : 0.0;
    out[2] = inUse & 4 ? target[2] - origin[2] : 0.0;
    if (!hooks().verifyOnly) out[2] -= current_tool_length(ctx);
}

// The change marks are published under the lock with the positions: the
// store needs no fence of its own.
void write_target_to_axes(ControlContext* ctx, const Point4& target, uint8_t mask) {
    const int axes = std::min<int>(ctx->axisCount.load(std::memory_order_relaxed), 4);
    AxisState* axis = ctx->axes.get();
    std::lock_guard guard(ctl_position_lock());
    for (int i = 0; i < axes; ++i) {
        if (!(mask & (1 << i))) continue;
        axis[i].position = target[i];
        axis[i].changed.store(1, std::memory_order_release);
    }
}

// The machine follows the drawing of a verify run that the player paces:
// the hooks take the stop of a node only then.
void pace_after_move(ControlContext* ctx, VerifySession* session, const Point4& target, uint8_t mask, bool sleep) {
    if (ctx->estimating) return;
    write_target_to_axes(ctx, target, mask);
    wait_for_player(ctx, session);
    if (sleep && session->SpeedIndex() < kFastestSpeed) platform::sleep_ms(speed_delay_ms(session->SpeedIndex()));
}

// One arc record: the end over `mask`, the centre as offsets from the start.
[[gnu::always_inline]] inline void record_arc(VerifySession* session, ControlContext* ctx, const Point4& end,
                                              uint8_t mask, const double offsets[3], uint32_t plane, bool ccw) {
    double values[3];
    recorded_values(session, ctx, end, mask, values);
    session->Recorder()->RecordArc(values, offsets, mask, static_cast<int>(plane), ccw);
    wake_player(session);
}

// The chords of an arc that the back-end cannot move along: the first one
// records the whole arc, the others nothing, so the recording holds the
// programmed path whichever back-end moves the machine. A verify run paces
// them as the arc they make up (no speed delay).
int32_t chord_hook(ControlContext* ctx, VerifySession* session, const LineMoveData& chord, int32_t message) {
    if (message == HM_START) {
        if (!(chord.flags & LINE_CHORD_FIRST)) return 1;
        if (ctx->HasRunFlags(RUN_PAUSED) && !ctx->HasRunFlags(RUN_HOLD_BUTTON)) return 1;
        double offsets[3];
        for (int i = 0; i < 3; ++i) offsets[i] = chord.arc.centreOffset[i];
        record_arc(session, ctx, chord.arc.end.v, chord.arc.end.mask & 0xF, offsets, chord.arc.plane,
                   chord.arc.type == CMD_ARC_CCW);
    } else if (verify_only(ctx)) {
        pace_after_move(ctx, session, chord.end.v, chord.end.mask & 0xF, false);
    }
    return 1;
}

int32_t move_hook(void* first, void* second, int32_t message) {
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    const int32_t result = call_real(ctx, node, message);
    VerifySession* session = hooks().session.load();
    if (!result || !session) return result;
    const CommandBlock* block = node->block;
    if (block->type == CMD_FEED_MOVE && (block->line.flags & LINE_CHORD_MARK)) {
        chord_hook(ctx, session, block->line, message);
        return result;
    }
    const Point4& target = block->line.end.v;
    const uint8_t mask = block->line.end.mask & 0xF;
    if (message == HM_START) {
        if (ctx->HasRunFlags(RUN_PAUSED) && !ctx->HasRunFlags(RUN_HOLD_BUTTON)) return result;
        double values[3];
        recorded_values(session, ctx, target, mask, values);
        if (block->type == CMD_FEED_MOVE)
            session->Recorder()->RecordFeed(values, mask);
        else
            session->Recorder()->RecordRapid(values, mask);
        wake_player(session);
    } else if (verify_only(ctx)) {
        pace_after_move(ctx, session, target, mask, true);
    }
    return result;
}

void arc_offsets(const ArcData& arc, double out[3]) {
    const bool relative = point_kind(arc.centre) == POINT_INCREMENTAL;
    for (int i = 0; i < 3; ++i) out[i] = relative ? arc.centre.v[i] : arc.centre.v[i] - arc.start[i];
}

// The walk of the arc last started: its start and its end need both halves
// of the one walk, and a walk sets the arc up with a sine and a cosine. Only
// the run thread calls the hooks. The start walks the first chord alone
// when the hooks do not take the end.
struct WholeArcWalk {
    const CommandBlock* arc = nullptr;
    bool cut = false;
    bool lastEnds = false;  // the walk holds the last ends too
    ArcChordWalk walk;
};

WholeArcWalk& whole_arc_walk() {
    static WholeArcWalk last;
    return last;
}

const WholeArcWalk& walk_whole_arc(ControlContext* ctx, const CommandBlock* arc, int32_t message) {
    WholeArcWalk& last = whole_arc_walk();
    const bool lastEnds = message == HM_STOP || hooks().paced;
    if (message == HM_START || last.arc != arc || (lastEnds && !last.lastEnds)) {
        const InterpreterContext* interp = ctx->engine ? ctx->engine->interp : nullptr;
        const int trimmedAxes = interp ? std::min(interp->axisCount, 4) : 0;
        last.arc = arc;
        last.lastEnds = lastEnds;
        last.cut = lastEnds ? arc_seg_walk_chords(arc, trimmedAxes, last.walk)
                            : arc_seg_walk_first_chord(arc, trimmedAxes, last.walk);
    }
    return last;
}

// An arc a verify run took whole in place of its chords: its start records
// the arc its first chord would have carried (nothing when the look-ahead
// would have dropped that chord), and its end leaves each axis where the last
// chord that moves it ends, as chord_hook does for the chords.
void record_whole_arc_as_chords(ControlContext* ctx, VerifySession* session, const CommandBlock* arc, int32_t message) {
    const WholeArcWalk& whole = walk_whole_arc(ctx, arc, message);
    if (!whole.cut) return;
    const ArcChordWalk& walk = whole.walk;
    if (message == HM_STOP) {
        pace_after_move(ctx, session, walk.lastEnd, walk.moved & 0xF, false);
        return;
    }
    if (!walk.firstMoves || (ctx->HasRunFlags(RUN_PAUSED) && !ctx->HasRunFlags(RUN_HOLD_BUTTON))) return;
    double offsets[3];
    for (int i = 0; i < 3; ++i) offsets[i] = walk.arc.centreOffset[i];
    record_arc(session, ctx, walk.arc.end.v, walk.arc.end.mask & 0xF, offsets, walk.arc.plane,
               walk.arc.type == CMD_ARC_CCW);
}

// Nothing waits for the end of an arc when no player paces the run: its
// start alone records it, from what its first chord would have carried
// (nothing when the look-ahead would have dropped that chord).
void record_whole_arc_start(ControlContext* ctx, VerifySession* session, const CommandBlock* arc) {
    if (ctx->HasRunFlags(RUN_PAUSED) && !ctx->HasRunFlags(RUN_HOLD_BUTTON)) return;
    const InterpreterContext* interp = ctx->engine ? ctx->engine->interp : nullptr;
    FirstChord first;
    if (!arc_seg_first_chord(arc, interp ? std::min(interp->axisCount, 4) : 0, first) || !first.moves) return;
    record_arc(session, ctx, arc->arc.end.v, first.chordMask & 0xF, first.centreOffset.data(), arc->arc.plane,
               arc->type == CMD_ARC_CCW);
}

int32_t arc_hook(void* first, void* second, int32_t message) {
    auto* ctx = static_cast<ControlContext*>(first);
    auto* node = static_cast<QueueNode*>(second);
    if (message == HM_FREE) {
        // A block of the pool may come back as another arc at the same place.
        if (whole_arc_walk().arc == node->block) whole_arc_walk().arc = nullptr;
        return call_real(ctx, node, message);
    }
    const int32_t result = call_real(ctx, node, message);
    VerifySession* session = hooks().session.load();
    if (!result || !session) return result;
    const CommandBlock* block = node->block;
    // An arc still marked for chords has come whole in place of its chords
    // (an estimate takes them whole on its own terms and records the arc).
    if (block->arc.pathMode && ctx->recordingTakesArcsWhole && verify_only(ctx) && !ctx->estimating) {
        if (hooks().paced)
            record_whole_arc_as_chords(ctx, session, block, message);
        else if (message == HM_START)
            record_whole_arc_start(ctx, session, block);
        return result;
    }
    const ArcData& arc = block->arc;
    const uint8_t mask = arc.end.mask & 0xF;
    if (message == HM_START) {
        double offsets[3];
        arc_offsets(arc, offsets);
        record_arc(session, ctx, arc.end.v, mask, offsets, arc.plane, block->type == CMD_ARC_CCW);
    } else if (verify_only(ctx)) {
        pace_after_move(ctx, session, arc.end.v, mask, false);
    }
    return result;
}

int32_t tool_hook(void* first, void* second, int32_t message) {
    auto* ctx = static_cast<ControlContext*>(first);
    const int32_t result = call_real(ctx, static_cast<QueueNode*>(second), message);
    VerifySession* session = hooks().session.load();
    if (!result || !session) return result;
    if (message == HM_START) {
        session->Recorder()->RecordToolChange(tool_record_for(ctx, ctx->currentTool.load()));
        wake_player(session);
        return 1;
    }
    if (message == HM_STOP && verify_only(ctx)) wait_for_player(ctx, session);
    return result;
}

int32_t aux_hook(void* first, void* second, int32_t message) {
    auto* ctx = static_cast<ControlContext*>(first);
    const int32_t result = call_real(ctx, static_cast<QueueNode*>(second), message);
    VerifySession* session = hooks().session.load();
    if (!result || !session) return result;
    if (!ctx->ops || !ctx->ops->ops_read_axis_value) return result;
    double values[3] = {0, 0, 0};
    values[2] = ctx->ops->ops_read_axis_value(ctx, 2) - session->Recorder()->Origin()[2] - current_tool_length(ctx);
    session->Recorder()->RecordFeed(values, 0x4);
    wake_player(session);
    return result;
}

CommandHandler in_force(ControlContext* ctx, uint32_t type) {
    if (ctx->engine && ctx->engine->handlers == ctx->handlers) return exec_get_handler(ctx->engine, type);
    return ctx->handlers[type];
}

// The hook goes in front of the type's handler for the messages it acts on;
// a type without a handler gets one that passes every message, as the hook
// alone in the table did.
void wrap(ControlContext* ctx, uint32_t type, CommandHandler hook, uint8_t messages, const CommandHandler* defaults) {
    HookState& h = hooks();
    h.saved[type] = in_force(ctx, type);
    const CommandHandler real =
        h.verifyOnly && !ctx->estimating ? (defaults ? defaults[type] : nullptr) : h.saved[type];
    h.real[type] = real ? real : nop_ok;
    ctl_set_handler(ctx, static_cast<int>(type), h.real[type]);
    ctl_set_message_hook(ctx, static_cast<int>(type), hook, messages);
}

// Tool `n` of the library as a tool record: its diameter, its length over
// the shaft reference, and shape, extra and angle by its type.
ToolValues library_tool_values(const CToolLibrary* library, const CTool& tool, int n) {
    ToolValues t;
    t.number = static_cast<int16_t>(n);
    t.slot = static_cast<int16_t>(n);
    t.diameter = tool.Diam;
    t.length = (library ? library->GetDrawingHeight() : 0) + tool.Height;
    t.shape = 0;
    t.angle = 90;
    t.extra = 0;
    if (tool.Type == TOOL_BALL_MILL) t.shape = 1;
    if (tool.Type == TOOL_BULL_MILL) {
        t.shape = 2;
        t.extra = tool.Extra1;
    }
    if (tool.Type == TOOL_DRILL) {
        t.shape = 3;
        t.angle = 30;
    }
    return t;
}

}  // namespace

ToolValues tool_record_for(ControlContext*, int n) {
    const auto library = app_tool_library();
    const CTool tool = library ? library->GetTool(n) : CTool();
    ToolValues t = library_tool_values(library.get(), tool, n);
    if (tool.Type == TOOL_UNDEFINED) {
        t.diameter = kDefaultToolDiameter;
        t.length = kDefaultToolLength;
    }
    return t;
}

ToolValues initial_tool_of_library() {
    const auto library = app_tool_library();
    // Without a library there is no tool 0 to take: the recording's default tool.
    if (!library) return tool_record_for(nullptr, 0);
    return library_tool_values(library.get(), library->GetTool(0), 0);
}

void install_recording_hooks(ControlContext* ctx, VerifySession* session) {
    HookState& h = hooks();
    if (h.installed || !ctx || !ctx->handlers) return;
    h.session.store(session);
    h.table = ctx->handlers;
    h.verifyOnly = verify_only(ctx);
    h.paced = session && session->Pacing();
    // The stop of a node paces a verify run by its player (and shows the
    // machine where the drawing is); without a player that paces it, or in
    // a run that moves the machine, it is left to the handler alone.
    const uint8_t startAndStop = h.verifyOnly && h.paced ? kStart | kStop : kStart;
    const std::unique_ptr<CommandHandler[]> defaults(handler_table_copy());
    for (uint32_t type : {CMD_FEED_MOVE, CMD_RAPID}) wrap(ctx, type, move_hook, startAndStop, defaults.get());
    for (uint32_t type : {CMD_LENGTH_COMP_PLUS, CMD_LENGTH_COMP_MINUS, CMD_LENGTH_COMP_CANCEL, CMD_SELECT_TOOL})
        wrap(ctx, type, tool_hook, startAndStop, defaults.get());
    // The arc hook forgets the walk of an arc whose block goes back to the
    // pool: the walk is kept from a start for the stop alone.
    const uint8_t arcMessages = h.verifyOnly && h.paced ? kStart | kStop | handler_message_bit(HM_FREE) : kStart;
    for (uint32_t type : {CMD_ARC_CW, CMD_ARC_CCW}) wrap(ctx, type, arc_hook, arcMessages, defaults.get());
    h.auxHooked = !h.verifyOnly && ctx->ops && ctx->ops->ops_read_axis_value;
    if (h.auxHooked) wrap(ctx, CMD_AUX_MOVE, aux_hook, kStop, defaults.get());
    // Nothing waits for a player that draws in real time: the chords of an
    // arc would only be walked to be recorded as the arc.
    ctx->recordingTakesArcsWhole = session && !session->Pacing() ? 1 : 0;
    h.installed = true;
}

void remove_recording_hooks(ControlContext* ctx) {
    HookState& h = hooks();
    if (!h.installed) return;
    if (ctx) ctx->recordingTakesArcsWhole = 0;
    for (uint32_t type : {CMD_FEED_MOVE, CMD_RAPID, CMD_LENGTH_COMP_PLUS, CMD_LENGTH_COMP_MINUS, CMD_LENGTH_COMP_CANCEL,
                          CMD_SELECT_TOOL, CMD_ARC_CW, CMD_ARC_CCW}) {
        h.table[type] = h.saved[type];
        if (ctx) ctl_set_message_hook(ctx, static_cast<int>(type), nullptr, 0);
    }
    if (h.auxHooked) {
        h.table[CMD_AUX_MOVE] = h.saved[CMD_AUX_MOVE];
        if (ctx) ctl_set_message_hook(ctx, CMD_AUX_MOVE, nullptr, 0);
    }
    h.table = nullptr;
    h.saved.fill(nullptr);
    // The real handlers stay: a node made while the hooks were in still
    // carries its hook, which passes its last messages on to them.
    h.auxHooked = false;
    h.installed = false;
}

bool recording_hooks_installed() { return hooks().installed; }

void forget_hooks_session(VerifySession* session) {
    VerifySession* expected = session;
    hooks().session.compare_exchange_strong(expected, nullptr);
}

}  // namespace verify
