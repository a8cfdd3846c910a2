/*
 * Prints the trace by replacing entries of the context's command handler table with wrappers that
 * report to the host and then call the handler they replaced. The handlers are plain functions, so
 * the tracing host and the saved handlers are kept in file-level variables and one host traces at
 * a time. InstallRecordingHooks has to run once the run's own handlers are in the table;
 * FinishRecording reports the last line and puts them back. A recorder, if set, is hooked and
 * unhooked at the same points, and around an estimate by the progress calls.
 */
#include "control/tools/ncrun_trace.h"

#include <iterator>

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/verify/verify_session.h"

namespace {

NcrunHost* g_recorder = nullptr;
CommandHandler g_lineHandler = nullptr;

// The start of a line is also the sign that the one before it has ended, so that one is reported
// first, while its number is still held. The last line has no successor and is closed by
// FinishRecording.
int32_t recording_line_handler(void* first, void* second, int32_t message) {
    if (message == HM_START && g_recorder) {
        auto* ctx = static_cast<ControlContext*>(first);
        const auto* node = static_cast<const QueueNode*>(second);
        g_recorder->LineEnded(ctx);
        if (node && node->block) g_recorder->LineStarted(node->block->lineText.data[0]);
    }
    return g_lineHandler ? g_lineHandler(first, second, message) : 1;
}

// The motion types a move trace follows, and the handlers it wraps.
constexpr uint32_t kMoveTypes[] = {CMD_FEED_MOVE, CMD_RAPID, CMD_ARC_CW, CMD_ARC_CCW};
// Indexed by command type, so each wrapper finds the handler it replaced through its own template
// argument.
CommandHandler g_moveHandlers[COMMAND_TYPE_COUNT] = {};

// One wrapper per type: only HM_START hands the handler a queue node, the
// other messages hand it other things.
template <uint32_t Type>
int32_t recording_move_handler(void* first, void* second, int32_t message) {
    if (message == HM_START && g_recorder && second) {
        const auto* node = static_cast<const QueueNode*>(second);
        if (node->block) g_recorder->MoveStarted(node->block);
    }
    const CommandHandler real = g_moveHandlers[Type];
    return real ? real(first, second, message) : 1;
}

// In the order of kMoveTypes: installing and removing pair the two arrays by index.
constexpr CommandHandler kMoveWrappers[] = {recording_move_handler<CMD_FEED_MOVE>, recording_move_handler<CMD_RAPID>,
                                            recording_move_handler<CMD_ARC_CW>, recording_move_handler<CMD_ARC_CCW>};

const char* move_kind(const CommandBlock* block) {
    switch (block->type) {
    case CMD_RAPID: return "G0";
    case CMD_ARC_CW: return "G2";
    case CMD_ARC_CCW: return "G3";
    default: return block_is_thread_move(block) ? "TH" : "G1";
    }
}

}  // namespace

void NcrunHost::MoveStarted(const CommandBlock* block) {
    const AxisPoint* end = block_end_point(block);
    const char* kind = move_kind(block);
    // A segmented arc shows as the arc its first chord carries.
    if (block->type == CMD_FEED_MOVE && (block->line.flags & LINE_CHORD_MARK)) {
        // Later chords print nothing: an arc cut into 20 chords gives one G2 or G3 line, with the
        // end of the whole arc.
        if (!(block->line.flags & LINE_CHORD_FIRST)) return;
        end = &block->line.arc.end;
        kind = block->line.arc.type == CMD_ARC_CW ? "G2" : "G3";
    }
    if (!end) return;
    // Bit k of the mask says that the move names axis k. With mask 5, values 0 and 2 are taken and
    // value 1 stays as an earlier move left it.
    for (int k = 0; k < 4; ++k)
        if (end->mask & (1u << k)) movedTo_[k] = end->v[k];
    std::fprintf(out_, "%d %s %.4f %.4f %.4f\n", line_ + 1, kind, movedTo_[0], movedTo_[1], movedTo_[2]);
}

std::string NcrunHost::Position(const ControlContext* ctx) const {
    char text[128];
    AxisValues p = ctx->lastTarget;
    if (readBack_) {
        for (int i = 0; i < 4 && i < ctx->axisCount; ++i) p[i] = ctx->axes[i].position;
    }
    if (axes_ > 3)
        std::snprintf(text, sizeof text, "%.4f %.4f %.4f %.4f", p[0], p[1], p[2], p[3]);
    else
        std::snprintf(text, sizeof text, "%.4f %.4f %.4f", p[0], p[1], p[2]);
    // A coordinate that rounds to zero is written as zero, whatever its sign.
    std::string s = text;
    // LineEnded compares these texts, so -0.00001 and 0.00001 must both read "0.0000" or a line
    // would seem to have moved. Only the sign is erased, which ends the loop once none is left.
    for (std::size_t at; (at = s.find("-0.0000")) != std::string::npos && (at + 7 == s.size() || s[at + 7] == ' ');)
        s.erase(at, 1);
    return s;
}

void NcrunHost::ProgressBegin(const std::string& text, bool showNow) {
    HeadlessRunHost::ProgressBegin(text, showNow);
    // A progress begun inside the estimate comes through here too; the HooksInstalled check keeps
    // it from hooking the recorder twice.
    if (recorder_ && ctx_ && ctx_->estimating && !recorder_->HooksInstalled()) recorder_->InstallRecordingHooks(ctx_);
}

// The estimate's end comes after it cleared its mark; the progress of the
// sub-program scan inside the estimate ends while the mark is still set.
void NcrunHost::ProgressEnd() {
    if (recorder_ && ctx_ && !ctx_->estimating) recorder_->RemoveRecordingHooks(ctx_);
    HeadlessRunHost::ProgressEnd();
}

void NcrunHost::InstallRecordingHooks(ControlContext* ctx) {
    // Comes before the trace check, since a run may record without tracing.
    if (recorder_) recorder_->InstallRecordingHooks(ctx);
    if (!trace_ || !ctx->handlers) return;
    g_recorder = this;
    g_lineHandler = ctx->handlers[CMD_LINE];
    ctx->handlers[CMD_LINE] = recording_line_handler;
    // No line is open yet, so the first line start has nothing to report.
    line_ = -1;
    if (moves_) {
        movedTo_ = ctx->lastTarget;
        for (std::size_t i = 0; i < std::size(kMoveTypes); ++i) {
            g_moveHandlers[kMoveTypes[i]] = ctx->handlers[kMoveTypes[i]];
            ctx->handlers[kMoveTypes[i]] = kMoveWrappers[i];
        }
    }
    if (readBack_) ctl_update_positions(ctx);
    // The starting position is the first one compared against: opening lines that move nothing
    // print nothing.
    lastPosition_ = Position(ctx);
    recording_ = true;
}

void NcrunHost::FinishRecording(ControlContext* ctx) {
    if (recorder_) recorder_->RemoveRecordingHooks(ctx);
    if (!recording_) return;
    LineEnded(ctx);
    // An entry is put back only while it still holds the wrapper, so a handler set since then is
    // left alone.
    if (ctx->handlers && ctx->handlers[CMD_LINE] == recording_line_handler) ctx->handlers[CMD_LINE] = g_lineHandler;
    for (std::size_t i = 0; i < std::size(kMoveTypes); ++i)
        if (ctx->handlers && ctx->handlers[kMoveTypes[i]] == kMoveWrappers[i])
            ctx->handlers[kMoveTypes[i]] = g_moveHandlers[kMoveTypes[i]];
    g_recorder = nullptr;
    recording_ = false;
}

void NcrunHost::LineEnded(ControlContext* ctx) {
    if (line_ < 0) return;
    if (readBack_) ctl_update_positions(ctx);
    const std::string position = Position(ctx);
    // The comparison is at four decimals: going from 1.00001 to 1.00002 prints nothing.
    if (position != lastPosition_) std::fprintf(out_, "%d %s\n", line_ + 1, position.c_str());
    lastPosition_ = position;
    line_ = -1;
}
