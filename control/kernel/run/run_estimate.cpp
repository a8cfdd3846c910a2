// The run-time estimate: the program runs as a verify run through handlers
// that add up the time and distance of every move.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <utility>

#include "control/kernel/interp/arc_segments.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/exec/command_handlers.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/core/geometry.h"
#include "control/kernel/exec/handler_support.h"
#include "control/kernel/exec/motion_queue.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/number_text.h"
#include "control/kernel/parse/program_text.h"
#include "control/kernel/run/run_control.h"
#include "control/kernel/run/run_document.h"
#include "control/kernel/run/estimate_chords.h"
#include "control/kernel/run/run_host.h"
#include "control/kernel/core/support_utils.h"

struct RunEstimate {
    double distance = 0;  // length units
    double time = 0;      // minutes
    long movesTaken = 0;  // generated moves taken without blocks
    TransformHandler savedReferenceTransform = nullptr;
    CommandHandler* savedHandlers = nullptr;
    int32_t lineCount = 1;
    CommandHandler table[COMMAND_TYPE_COUNT] = {};
    // The default handler of line marks, taken with the other defaults when
    // the table is built, so that every message of a mark needs no lookup.
    CommandHandler lineDefault = nullptr;
    // Likewise the defaults of the moves, which look ahead as in a run.
    CommandHandler feedDefault = nullptr;
    CommandHandler rapidDefault = nullptr;
    // The edition's fixed time a move costs, taken once per estimate.
    double minutesPerMove = 0;
};

namespace {

constexpr int kProgressEveryLines = 5;
constexpr const char* kEstimating = "Estimating Runtime...";
constexpr const char* kEstimatingFor = "Estimating Runtime for '%s'";
constexpr const char* kEstimatedTime = "Estimated Time (HH:MM:SS): %02d:%02d:%02d";
constexpr const char* kEstimatedDistance = "Estimated Distance (%s): %g";

RunEstimate g_estimate;
std::mutex g_textLock;
std::string g_lastText;
EstimateTotals g_lastTotals;

// Types that still act as they do in a run; all others are skipped.
constexpr uint32_t kDefaultTypes[] = {CMD_END,
                                      CMD_SET_POSITION,
                                      CMD_GOTO,
                                      CMD_SUB_CALL,
                                      CMD_SUB_RETURN,
                                      CMD_SET_WORK_SYSTEM,
                                      CMD_SET_UNITS,
                                      CMD_LENGTH_COMP_PLUS,
                                      CMD_LENGTH_COMP_MINUS,
                                      CMD_LENGTH_COMP_CANCEL,
                                      CMD_ERROR,
                                      CMD_ERROR_LIST,
                                      CMD_WAIT_DONE,
                                      CMD_BARRIER};
constexpr uint32_t kTimedTypes[] = {CMD_FEED_MOVE,        CMD_RAPID, CMD_ARC_CW, CMD_ARC_CCW, CMD_DWELL,
                                    CMD_REFERENCE_RETURN, 33,        34};

constexpr uint8_t kIgnoredByEstimate = handler_message_bit(HM_QUEUED) | handler_message_bit(HM_SEND) |
                                       handler_message_bit(HM_POLL) | handler_message_bit(HM_STOP) |
                                       handler_message_bit(HM_FREE);

void build_table(RunEstimate& e) {
    CommandHandler* defaults = handler_table_copy();
    for (CommandHandler& h : e.table) h = nullptr;
    if (defaults)
        for (uint32_t type : kDefaultTypes) e.table[type] = defaults[type];
    e.lineDefault = defaults ? defaults[CMD_LINE] : nullptr;
    e.feedDefault = defaults ? defaults[CMD_FEED_MOVE] : nullptr;
    e.rapidDefault = defaults ? defaults[CMD_RAPID] : nullptr;
    delete[] defaults;
    for (uint32_t type : kTimedTypes) e.table[type] = est_move_handler;
    e.table[CMD_LINE] = est_progress_handler;
    // Both act at the start alone (and the moves at look-ahead, which is
    // no node message); the line mark passes the rest on to a default
    // other than the usual one.
    handler_declare_ignored(est_move_handler, kIgnoredByEstimate);
    handler_declare_ignored(est_progress_handler, e.lineDefault == handler_line ? kIgnoredByEstimate : 0);
}

std::string format_text(const char* format, auto... values) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, kernel_services().translate(format).c_str(), values...);
    return buffer;
}

// "in", or "mm" while the context works in millimetres (translated).
std::string units_suffix(const ControlContext* ctx) {
    return kernel_services().translate(ctx && ctx->metric ? "mm" : "in");
}

// The distance as a person reads it: the translated text's "%g" takes the
// number's readable form.
std::string distance_text(ControlContext* ctx, double distance) {
    std::string format = kernel_services().translate(kEstimatedDistance);
    const std::size_t number = format.find("%g");
    if (number != std::string::npos) format.replace(number, 2, "%s");
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format.c_str(), units_suffix(ctx).c_str(), readable_number(distance).c_str());
    return buffer;
}

// A move to an absurd coordinate takes longer than any clock shows: the
// hours stop at the largest the text holds instead of turning negative.
constexpr double kMostSeconds = 2147483647.0 * 3600.0;

std::string result_text(ControlContext* ctx, const RunEstimate& e) {
    const double total = std::clamp(e.time * 60.0, 0.0, kMostSeconds);
    const long seconds = std::isfinite(total) ? static_cast<long>(total) : static_cast<long>(kMostSeconds);
    const int hours = static_cast<int>(seconds / 3600), minutes = static_cast<int>(seconds / 60 % 60);
    const double distance = ctx->metric ? e.distance * 25.4 : e.distance;
    return format_text(kEstimatedTime, hours, minutes, static_cast<int>(seconds % 60)) + "\n" +
           distance_text(ctx, distance);
}

bool stopped_abnormally(const ControlContext* ctx) {
    return ctx->stopCode != STOP_NONE && ctx->stopCode != STOP_NORMAL;
}

void add_move(double minutes, double distance) {
    if (minutes == 0) return;
    g_estimate.time += minutes + g_estimate.minutesPerMove;
    g_estimate.distance += distance;
}

// Summed at once where the chords allow it, else walked: the totals are
// the estimate's own.
void add_plane_chords(const ArcSegState& state, const bool trimmed[2], double feed, double tolerance) {
    ChordTotals totals{g_estimate.time, g_estimate.distance};
    if (!sum_plane_chords(state, trimmed, feed, tolerance, totals))
        walk_plane_chords(state, trimmed, feed, tolerance, totals);
    g_estimate.time = totals.minutes;
    g_estimate.distance = totals.distance;
}

// Every chord of a marked arc counts as the move it would have been: trimmed
// as the look-ahead trims a chord and timed as block_time times it, with the
// same numbers added in the same order.
void add_chords(ControlContext* ctx, CommandBlock* arc) {
    if (!arc_seg_cuttable(arc->arc)) return;
    ArcSegState state;
    arc_seg_state_init(state, arc);
    const InterpreterContext* interp = ctx->engine ? ctx->engine->interp : nullptr;
    const int trimmedAxes = interp ? std::min(interp->axisCount, 4) : 0;
    const double feed = arc->arc.feed;
    const double tolerance = geo_tolerance();
    if (state.chordMask == ((1u << state.first) | (1u << state.second))) {
        const bool trimmed[2] = {state.first < trimmedAxes, state.second < trimmedAxes};
        add_plane_chords(state, trimmed, feed, tolerance);
        return;
    }
    const MovedAxes moved = moved_axes(state.chordMask, trimmedAxes);
    AxisPoint end{};
    for (bool more = true; more;) {
        more = arc_seg_next_chord(&state, end);
        const double length = trimmed_move_length(moved, state.previous, end.v);
        state.previous = end.v;
        if (!(length <= tolerance) && feed > 0.0) add_move(length / feed, length);
    }
}

// Off, every generated move goes through the queue: for comparing the two.
// Set by a test's thread, read by the run thread as an estimate begins.
std::atomic<bool> g_takeGeneratedMoves{true};

// A cycle's move, taken as it would start: the look-ahead and the start do
// to it what they do to its block, with no block, list or node in between,
// so that the totals grow by the same numbers in the same order. Only as
// the next to start of a run that drains directly, through this estimate's
// handler and the usual look-ahead behind it.
bool take_generated_move(ControlContext* ctx, uint32_t type, LineMoveData& move) {
    ExecEngine* e = ctx->engine;
    const CommandHandler lookAhead = type == CMD_FEED_MOVE ? g_estimate.feedDefault : g_estimate.rapidDefault;
    if (!e || lookAhead != handler_motion || exec_get_handler(e, type) != est_move_handler) return false;
    if (!ctx->HasRunFlags(RUN_MDI) || !run_drains_directly(ctx) || (ctx->ops && ctx->ops->ops_prepare_node))
        return false;
    switch (handler_motion_look_ahead_line(e, type, move)) {
    case LINE_NEEDS_BLOCK: return false;
    case LINE_DROPPED: ++g_estimate.movesTaken; return true;
    case LINE_KEPT: break;
    }
    double distance = 0;
    const double minutes = line_move_time(type, move, ctx->rapidFeed, &distance);
    add_move(minutes, distance);
    ctl_record_target(ctx, type, move.end);
    ++g_estimate.movesTaken;
    return true;
}

}  // namespace

void run_estimate_take_generated_moves(bool on) { g_takeGeneratedMoves = on; }

EstimateTotals run_last_estimate_totals() {
    std::lock_guard guard(g_textLock);
    return g_lastTotals;
}

int32_t est_move_handler(void* first, void* second, int32_t message) {
    if (message == HM_LOOKAHEAD) {
        const auto* block = static_cast<const CommandBlock*>(second);
        if (block && block->type == CMD_FEED_MOVE)
            return handler_call_for_block(g_estimate.feedDefault, first, second, message);
        if (block && block->type == CMD_RAPID)
            return handler_call_for_block(g_estimate.rapidDefault, first, second, message);
        return 1;
    }
    if (message != HM_START) return 1;
    auto* ctx = static_cast<ControlContext*>(first);
    const auto* node = static_cast<const QueueNode*>(second);
    if (!ctx || !node || !node->block) return 1;
    const CommandBlock* block = node->block;
    if ((block->type == CMD_ARC_CW || block->type == CMD_ARC_CCW) && block->arc.pathMode) {
        add_chords(ctx, node->block);
        return 1;
    }
    double distance = 0;
    const double minutes = block_time(block, ctx->rapidFeed, &distance);
    add_move(minutes, distance);
    return 1;
}

int32_t est_progress_handler(void* first, void* second, int32_t message) {
    if (message == HM_START) {
        auto* ctx = static_cast<ControlContext*>(first);
        const auto* node = static_cast<const QueueNode*>(second);
        const int32_t line = node && node->block ? node->block->lineText.data[0] : 0;
        RunHost& host = run_host();
        if (line % kProgressEveryLines == 0) {
            const int32_t count = g_estimate.lineCount > 0 ? g_estimate.lineCount : 1;
            host.ProgressUpdate(static_cast<int>(std::lround(line * 100.0 / count)));
        }
        if (ctx && host.ProgressShown() && host.ProgressCancelled()) ctx->stopCode = STOP_OPERATOR;
    } else if (g_estimate.lineDefault == handler_line) {
        return 1;  // the default line mark acts at its start alone
    }
    return handler_call_for_block(g_estimate.lineDefault, first, second, message);
}

void run_estimate_begin(ControlContext* ctx) {
    ctl_set_run_flags(ctx, RUN_VERIFY, 1);
    ctl_set_run_flags(ctx, RUN_OPTIONAL_STOP | RUN_OPTIONAL_SKIP | RUN_SINGLE_STEP, 0);
    ctl_set_run_flags(ctx, RUN_MDI, 1);
    ctx->estimate = &g_estimate;
    ctx->startLine = 0;
    ctx->estimating = 1;
    ctx->takeGeneratedMove = g_takeGeneratedMoves.load() ? take_generated_move : nullptr;
    g_estimate.distance = 0;
    g_estimate.time = 0;
    g_estimate.movesTaken = 0;
    g_estimate.minutesPerMove = estimate_minutes_per_move();
    build_table(g_estimate);
    g_estimate.savedHandlers = ctx->handlers;
    ctx->handlers = g_estimate.table;
    g_estimate.savedReferenceTransform = ctx->transforms ? ctx->transforms[CMD_REFERENCE_RETURN] : nullptr;
    if (ctx->transforms) ctx->transforms[CMD_REFERENCE_RETURN] = nullptr;
    g_estimate.lineCount = program_text_line_count(ctx->program);
    run_host().ProgressBegin(kernel_services().translate(kEstimating), true);
}

int run_estimate_end(ControlContext* ctx, std::string& text) {
    ctl_set_run_flags(ctx, RUN_VERIFY | RUN_MDI, 0);
    ctx->estimating = 0;
    ctx->takeGeneratedMove = nullptr;
    if (ctx->handlers == g_estimate.table) ctx->handlers = g_estimate.savedHandlers;
    if (ctx->transforms) ctx->transforms[CMD_REFERENCE_RETURN] = g_estimate.savedReferenceTransform;
    ctx->estimate = nullptr;
    run_host().ProgressEnd();
    if (stopped_abnormally(ctx)) return 0;
    text = result_text(ctx, g_estimate);
    return 1;
}

void run_estimate(ControlContext* ctx, RunDocument* document) {
    if (!document || document->IsRunning() || ctx->HasRunFlags(RUN_RUNNING)) return;
    document->SetRunning(true);
    ctl_set_run_flags(ctx, RUN_MDI, 1);
    run_estimate_begin(ctx);
    run_host().SetMessageBarText(run_text_with_path(kEstimatingFor, document->PathName()));
    if (!run_start(ctx, run_estimate_finished, document)) run_estimate_finished(ctx, 1, document);
}

void run_estimate_finished(ControlContext* ctx, int, void* data) {
    auto* document = static_cast<RunDocument*>(data);
    std::string text;
    if (run_estimate_end(ctx, text)) {
        {
            std::lock_guard guard(g_textLock);
            g_lastText = text;
            g_lastTotals = {g_estimate.time, g_estimate.distance, g_estimate.movesTaken};
        }
        kernel_services().messageBox(text, false);
    }
    ctl_set_run_flags(ctx, RUN_MDI, 0);
    run_host().SetMessageBarText("");
    if (document) {
        document->SetRunning(false);
        if (stopped_abnormally(ctx)) document->GotoLine(ctx->line, ctx->errorColumn - 1);
    }
    ctx->stopCode = STOP_NONE;
}

std::string run_last_estimate() {
    std::lock_guard guard(g_textLock);
    return g_lastText;
}
