// MDI runs: a few typed or generated lines run from the spare program text.
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/parse/program_text.h"
#include "control/kernel/run/run_control.h"
#include "control/kernel/run/run_host.h"

namespace {

// The run flags an MDI run changes and its end restores.
constexpr uint32_t kMdiRestoredFlags = 0x0040025A;

struct TextRunState {
    ProgramText* previous = nullptr;
    int32_t previousLineCount = 1;
    ProgramText* text = nullptr;
    bool created = false;
    uint32_t flags = 0;
};

TextRunState g_saved_text_run;
int g_lastError = 0;

// The spare text when it is free, else a text of the run's own.
bool take_text(ControlContext* ctx, TextRunState& saved) {
    saved.previous = ctx->program;
    saved.previousLineCount = ctx->program ? ctx->program->lineCount.load() : 1;
    saved.text = ctx->spareProgram;
    saved.created = saved.text == nullptr;
    if (saved.created)
        saved.text = program_text_create();
    else
        ctx->spareProgram = nullptr;
    return saved.text != nullptr;
}

// Every line ends with a line break, so that lines never run together.
void fill_text(ProgramText* text, const std::vector<std::string>& lines) {
    program_text_select_all(text);
    program_text_clear_selection(text);
    for (const std::string& line : lines) {
        const bool ended = !line.empty() && line.back() == '\n';
        program_text_insert_line(text, (ended ? line : line + "\r\n").c_str(), -1);
    }
    text->lineCount = program_text_line_count(text);
}

void restore_text(ControlContext* ctx, TextRunState& saved) {
    ctl_set_program(ctx, saved.previous);
    if (saved.previous) saved.previous->lineCount = saved.previousLineCount;
    if (saved.created)
        program_text_free(saved.text);
    else if (saved.text)
        ctx->spareProgram = saved.text;
    saved.text = nullptr;
}

// Prepares the text run; false (nothing changed) when no text can be had
// or a run is under way (whose saved state must stay as it is).
bool prepare_text_run(ControlContext* ctx, const std::vector<std::string>& lines) {
    if (ctx->HasRunFlags(RUN_RUNNING)) return false;
    g_saved_text_run = TextRunState{};
    if (!take_text(ctx, g_saved_text_run)) return false;
    fill_text(g_saved_text_run.text, lines);
    ctl_set_program(ctx, g_saved_text_run.text);
    g_saved_text_run.flags = ctx->runFlags;
    return true;
}

}  // namespace

int run_lines(ControlContext* ctx, const std::vector<std::string>& lines, int resetOutputs) {
    if (!prepare_text_run(ctx, lines)) return 1;
    ctl_set_run_flags(ctx, RUN_SINGLE_STEP | RUN_OPTIONAL_SKIP | RUN_OPTIONAL_STOP, 0);
    ctx->startLine = 0;
    ctl_set_run_flags(ctx, RUN_MDI, 1);
    ctx->keepOutputs = resetOutputs ? 0 : 1;
    if (!run_start(ctx, run_lines_finished, &g_saved_text_run)) run_lines_finished(ctx, 1, &g_saved_text_run);
    return 1;
}

int run_lines_plain(ControlContext* ctx, const std::vector<std::string>& lines) {
    if (!prepare_text_run(ctx, lines)) return 1;
    ctx->startLine = 0;
    if (!run_start(ctx, run_lines_finished, &g_saved_text_run)) {
        run_lines_finished(ctx, 1, &g_saved_text_run);
        run_abandon(ctx);
    }
    return 1;
}

void run_lines_finished(ControlContext* ctx, int, void* data) {
    auto* saved = static_cast<TextRunState*>(data);
    ctx->ReplaceRunFlagBits(kMdiRestoredFlags, saved->flags);
    ctx->keepOutputs = 0;
    restore_text(ctx, *saved);
    const int code = ctx->stopCode;
    g_lastError = code != STOP_NONE && code != STOP_NORMAL ? code : 0;
    ctx->stopCode = STOP_NONE;
    run_host().SetMessageBarText("");
}

int run_last_error() { return g_lastError; }
