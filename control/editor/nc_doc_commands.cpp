// The editor commands of a program document that open a dialog or rework
// the whole text: go to line and renumbering.
#include <QApplication>
#include <filesystem>

#include "control/kernel/core/control_flags.h"
#include "control/kernel/core/stop_codes.h"
#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/parse/program_text.h"
#include "control/panels/progress/progress_status.h"
#include "control/services/common/message_box.h"
#include "control/editor/nc_dialogs.h"
#include "control/editor/nc_doc.h"
#include "control/editor/nc_environment.h"
#include "control/editor/nc_messages.h"
#include "control/editor/nc_renumber.h"
#include "control/editor/nc_text_snapshot.h"
#include "control/editor/nc_view.h"
#include "platform/files/files.h"
#include "platform/profile/profile_file.h"

namespace {

constexpr const char* kReloadFailed =
    "Unable to reload modified file.\n\nYou can recover the file manually.\nThe file is TEMP.000 located in this "
    "application's directory";
constexpr const char* kMissingLabel =
    "Encountered a sub-program return to a non-existent block.\nIf you continue, the return code will not be "
    "modified.\n\nContinue to renumber?";

// Labels are looked up only for a loaded program that may call sub-programs.
bool uses_labels(const ControlContext* ctx) {
    return ctx && ctl_program(ctx) && ctl_live_status(ctx).HasRunFlags(RUN_SUBPROGRAMS);
}

// The labels of the program as the run would find them; false with the
// stop text shown when the program's sub-programs are broken.
bool prescan_labels(ControlContext* ctx, CNCDoc& doc) {
    if (!uses_labels(ctx)) return true;
    doc.BindToController(ctx);
    if (ctl_prescan_subprograms(ctx) == 0) return true;
    QApplication::beep();
    nc_status_text(ctl_stop_text(ctx));
    return false;
}

// Gives -1 when labels are not in use, without asking the context.
int32_t label_line(ControlContext* ctx, int32_t label) { return uses_labels(ctx) ? ctl_label_line(ctx, label) : -1; }

// Falls back to the system's temporary folder when no data folder is set.
std::string temp_file_path() {
    std::string folder = nc_doc_environment().dataFolder;
    if (folder.empty()) folder = std::filesystem::temp_directory_path().string();
    return (std::filesystem::path(folder) / "TEMP.000").string();
}

}  // namespace

void CNCDoc::GotoLineCommand() {
    int32_t line = 0, lineCount = 0;
    view_->GetCaretPos(&line, nullptr, &lineCount);
    CDlgGotoLine dialog(line + 1, lineCount, view_);
    if (dialog.exec() != QDialog::Accepted) return;
    // The dialog counts from 1 and the view from 0. With 50 lines, an entry of 50 gives 49, and an
    // entry of 0 gives -1, which is raised to 0. For an empty text the upper bound is held at 0,
    // so the clamp range stays valid.
    const int32_t target = std::clamp(dialog.Line() - 1, 0, std::max(lineCount - 1, 0));
    view_->SetCaretPos(target, 0);
}

void CNCDoc::RenumberCommand() {
    if (view_->IsReadOnly()) return;
    const platform::ProfileFile profile(nc_doc_environment().profilePath);
    CDlgRenumber dialog(load_renumber_settings(profile), view_);
    if (dialog.exec() != QDialog::Accepted) return;
    const RenumberSettings settings = dialog.Settings();
    // Stored before the renumbering starts, so the choices are remembered even if that is
    // cancelled; without a profile path they last for this call only.
    if (!profile.GetPath().empty()) save_renumber_settings(profile, settings);
    Renumber(settings);
}

// Works on a snapshot and hands renumber_program() callbacks for lines, labels, questions and
// progress. The result reaches the view through a temporary file. False covers a failed label
// scan, a cancel, a text that needed no change and a failed reload.
bool CNCDoc::Renumber(const RenumberSettings& settings) {
    ControlContext* ctx = nc_context();
    const bool renumbering = settings.nWords == RenumberSettings::kRenumber;
    // Done before the progress display opens, so this early return has nothing to close; every
    // later path reaches progress_end(). The other two N-code choices skip the scan.
    if (renumbering && !prescan_labels(ctx, *this)) return false;

    ProgressStatus status;
    progress_begin("Renumbering File...", &status, nullptr);
    status.cancelAllowed = 1;
    // The callbacks hold references to this snapshot and to `status`, so both must outlive the
    // renumber_program() call.
    CTSLEdit snapshot(view_->AllBytes(), view_->LineCount());
    RenumberSource source;
    source.lineCount = snapshot.GetLineCount();
    source.line = [&](int32_t line) { return snapshot.Line(line); };
    source.commentChars = ctl_comment_chars(ctx);
    source.labelLine = [ctx](int32_t label) { return label_line(ctx, label); };
    source.continueWithoutLabel = [] {
        return nc_message(kMissingLabel, shell::MB_YESNO | shell::MB_ICONQUESTION) == shell::IDYES;
    };
    source.progress = [&status](int percent) {
        progress_update(&status, percent);
        // True asks the renumbering to stop.
        return status.cancelled != 0;
    };
    source.lineEnd = view_->LineEnd();
    const RenumberResult result = renumber_program(source, settings);

    bool replaced = false;
    // A cancelled or unchanged result is dropped here, so the view isn't marked as modified for
    // nothing.
    if (!result.cancelled && result.anyLineChanged) {
        const std::string temp = temp_file_path();
        // The write returns an error code, which tests as true on failure, hence the negation.
        const bool written = !platform::atomic_write_file(temp, result.text);
        if (written && ReplaceTextFromFile(temp)) {
            std::error_code ec;
            // Removed only once the view holds the text. If the reload fails, the file stays for
            // the manual recovery the message describes.
            std::filesystem::remove(temp, ec);
            replaced = true;
        } else {
            nc_message(kReloadFailed, shell::MB_OK | shell::MB_ICONERROR);
        }
    }
    progress_end(&status);
    if (!result.cancelled) nc_status_text("Renumbering Successful");
    return replaced;
}
