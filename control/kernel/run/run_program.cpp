// Runs and verifications of a program document.
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/run/run_control.h"
#include "control/kernel/run/run_document.h"
#include "control/kernel/run/run_host.h"

namespace {

// Starts a document's run or verification and puts its state back at the end. run_program marks
// the document as running and passes run_program_finished to run_start; that callback clears the
// mark, the verify flag and the message bar. run_abandon does the same clean-up without a
// document.
constexpr const char* kVerifyingText = "Verifying '%s'";
constexpr const char* kRunningText = "Running '%s'";

}  // namespace

std::string run_text_with_path(const char* format, const std::string& path) {
    const std::string translated = kernel_services().translate(format);
    // In "Verifying '%s'" the marker is at 11, so the path goes between the first 11 characters
    // and the closing quote; a translation without the marker is returned unchanged.
    const std::size_t at = translated.find("%s");
    if (at == std::string::npos) return translated;
    return translated.substr(0, at) + path + translated.substr(at + 2);
}

void run_program(ControlContext* ctx, RunDocument* document) {
    if (!document || document->IsRunning() || ctx->HasRunFlags(RUN_RUNNING)) return;
    RunHost& host = run_host();
    if (!host.AutoSaveDocuments()) return;
    document->SetRunning(true);
    if (!run_start(ctx, run_program_finished, document)) {
        // A run_start that returns 0 has not called the callback, so without this call the
        // document would stay marked as running.
        run_program_finished(ctx, 1, document);
        return;
    }
    host.SetMessageBarText(
        run_text_with_path(ctx->HasRunFlags(RUN_VERIFY) ? kVerifyingText : kRunningText, document->PathName()));
}

void run_program_finished(ControlContext* ctx, int, void* data) {
    auto* document = static_cast<RunDocument*>(data);
    ctl_set_run_flags(ctx, RUN_VERIFY, 0);
    ctx->keepOutputs = 0;
    if (document) document->SetRunning(false);
    run_host().SetMessageBarText("");
    const int code = ctx->stopCode;
    // The prescan stores its 0-based column plus one, so a fault at the first character arrives as
    // 1 and is passed on as 0.
    if (document && code != STOP_NONE && code != STOP_NORMAL) document->GotoLine(ctx->line, ctx->errorColumn - 1);
}

void run_abandon(ControlContext* ctx) {
    ctl_set_run_flags(ctx, RUN_VERIFY, 0);
    ctx->keepOutputs = 0;
    run_host().SetMessageBarText("");
}
