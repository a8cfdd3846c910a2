#include "control/tools/ncrun_trace.h"

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/verify/verify_session.h"

namespace {

NcrunHost* g_recorder = nullptr;
CommandHandler g_lineHandler = nullptr;

int32_t recording_line_handler(void* first, void* second, int32_t message) {
    if (message == HM_START && g_recorder) {
        auto* ctx = static_cast<ControlContext*>(first);
        const auto* node = static_cast<const QueueNode*>(second);
        g_recorder->LineEnded(ctx);
        if (node && node->block) g_recorder->LineStarted(node->block->lineText.data[0]);
    }
    return g_lineHandler ? g_lineHandler(first, second, message) : 1;
}

}  // namespace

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
    for (std::size_t at; (at = s.find("-0.0000")) != std::string::npos && (at + 7 == s.size() || s[at + 7] == ' ');)
        s.erase(at, 1);
    return s;
}

void NcrunHost::ProgressBegin(const std::string& text, bool showNow) {
    HeadlessRunHost::ProgressBegin(text, showNow);
    if (recorder_ && ctx_ && ctx_->estimating && !recorder_->HooksInstalled()) recorder_->InstallRecordingHooks(ctx_);
}

// The estimate's end comes after it cleared its mark; the progress of the
// sub-program scan inside the estimate ends while the mark is still set.
void NcrunHost::ProgressEnd() {
    if (recorder_ && ctx_ && !ctx_->estimating) recorder_->RemoveRecordingHooks(ctx_);
    HeadlessRunHost::ProgressEnd();
}

void NcrunHost::InstallRecordingHooks(ControlContext* ctx) {
    if (recorder_) recorder_->InstallRecordingHooks(ctx);
    if (!trace_ || !ctx->handlers) return;
    g_recorder = this;
    g_lineHandler = ctx->handlers[CMD_LINE];
    ctx->handlers[CMD_LINE] = recording_line_handler;
    line_ = -1;
    if (readBack_) ctl_update_positions(ctx);
    lastPosition_ = Position(ctx);
    recording_ = true;
}

void NcrunHost::FinishRecording(ControlContext* ctx) {
    if (recorder_) recorder_->RemoveRecordingHooks(ctx);
    if (!recording_) return;
    LineEnded(ctx);
    if (ctx->handlers && ctx->handlers[CMD_LINE] == recording_line_handler) ctx->handlers[CMD_LINE] = g_lineHandler;
    g_recorder = nullptr;
    recording_ = false;
}

void NcrunHost::LineEnded(ControlContext* ctx) {
    if (line_ < 0) return;
    if (readBack_) ctl_update_positions(ctx);
    const std::string position = Position(ctx);
    if (position != lastPosition_) std::fprintf(out_, "%d %s\n", line_ + 1, position.c_str());
    lastPosition_ = position;
    line_ = -1;
}
