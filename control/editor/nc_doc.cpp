/*
 * Keeps a program's path, title and flags in step with the text in its editor view, and lends that
 * text to a run. Opening reads bytes into the view, and saving writes the view's bytes out before
 * the flags are cleared. Autosave writes a second copy, which goes away after a save or with the
 * document. The documents share three file-wide records: the running document, the list of open
 * ones and the last writer of each autosave copy. Paths are checked against these before a copy is
 * written or deleted, so one program can't destroy another's file.
 */
#include "control/editor/nc_doc.h"

#include <QFontDialog>
#include <QMenu>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/parse/program_text.h"
#include "control/kernel/run/run_control.h"
#include "control/services/common/message_box.h"
#include "control/editor/nc_environment.h"
#include "control/editor/nc_file_names.h"
#include "control/editor/nc_font.h"
#include "control/editor/nc_messages.h"
#include "control/editor/nc_view.h"
#include "platform/files/files.h"

namespace {

CNCDoc* g_runningDocument = nullptr;
// The constructor adds each document and the destructor takes it out, so the pointers stay valid
// for the path checks.
std::vector<CNCDoc*> g_documents;

// True when an open document was opened from or saved to `path`.
bool is_open_program_file(const std::string& path) {
    return std::any_of(g_documents.begin(), g_documents.end(),
                       [&](const CNCDoc* doc) { return platform::same_file_path(doc->PathName(), path); });
}

std::string file_title(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Which document last wrote each autosave copy. Two programs of the same name
// in different folders share one copy; only the last to write it may delete
// it, or saving one would drop the copy that holds the other's changes.
struct AutosaveWriter {
    std::string path;
    const CNCDoc* doc;
};
// Holds at most one entry per path, since a new writer replaces the old one in place.
std::vector<AutosaveWriter> g_autosaveWriters;

std::vector<AutosaveWriter>::iterator find_autosave_writer(const std::string& path) {
    return std::find_if(g_autosaveWriters.begin(), g_autosaveWriters.end(),
                        [&](const AutosaveWriter& each) { return platform::same_file_path(each.path, path); });
}

void record_autosave_writer(const std::string& path, const CNCDoc* doc) {
    const auto found = find_autosave_writer(path);
    if (found != g_autosaveWriters.end())
        found->doc = doc;
    else
        g_autosaveWriters.push_back({path, doc});
}

// True when `doc` wrote the copy last; the copy is then no longer anyone's.
bool release_autosave_writer(const std::string& path, const CNCDoc* doc) {
    const auto found = find_autosave_writer(path);
    if (found == g_autosaveWriters.end() || found->doc != doc) return false;
    g_autosaveWriters.erase(found);
    return true;
}

}  // namespace

// The value counts ticks of the file clock from that clock's own epoch, so it serves for comparing
// file times, not as a calendar time.
int64_t file_modification_time(const std::string& path) {
    std::error_code ec;
    const auto time = std::filesystem::last_write_time(path, ec);
    return ec ? 0 : static_cast<int64_t>(time.time_since_epoch().count());
}

CNCDoc::CNCDoc(CNCLEditView* view, QObject* parent) : QObject(parent), view_(view) {
    g_documents.push_back(this);
    connect(view_, &CLEdit::TextEdited, this, [this] { SetModifiedFlag(true); });
    connect(view_, &CLEdit::cursorPositionChanged, this, &CNCDoc::StateChanged);
    connect(view_, &CNCLEditView::ExtendProgramMenu, this, &CNCDoc::AddMenuCommands);
}

// Runs each time the view announces its menu, so the enabled states and the lock text fit the
// document at that moment.
void CNCDoc::AddMenuCommands(QMenu* menu) {
    if (CNCDoc::RunningDocument()) return;  // document commands only while nothing runs
    menu->addSeparator();
    auto add = [&](const char* text, bool enabled, auto&& action) {
        QAction* item = menu->addAction(tr(text));
        item->setEnabled(enabled);
        // With the document as context object, Qt drops the connection when the document is
        // destroyed, and the captured pointer can't be used afterwards.
        connect(item, &QAction::triggered, this, action);
    };
    const bool editable = !view_->IsReadOnly();
    add("&Renumber...", editable, [this] { RenumberCommand(); });
    add("&Goto Line...", true, [this] { GotoLineCommand(); });
    add("&Delete Line", editable, [this] { view_->DeleteCaretLine(); });
    add(view_->IsReadOnly() ? "Unlock &File" : "Lock &File", CanToggleLock(), [this] { ToggleLock(); });
    add("Select F&ont...", true, [this] { SelectFontCommand(); });
    add("Run&time", true, [this] { RuntimeCommand(); });
    add("Quick R&un", true, [this] { QuickRun(false); });
}

void CNCDoc::SelectFontCommand() {
    bool ok = false;
    const QFont font =
        QFontDialog::getFont(&ok, shared_editor_font(), view_, tr("Select Font"), QFontDialog::MonospacedFonts);
    if (!ok) return;
    // Stored before the signal goes out, so a receiver that asks for the shared font already gets
    // the new one. Documents opened later take it from there too.
    set_shared_editor_font(font);
    emit FontChanged(font);
}

CNCDoc::~CNCDoc() {
    if (g_runningDocument == this) g_runningDocument = nullptr;
    // Must come before the document leaves the list: DeleteAutosaveCopy() searches that list, and
    // this document's own file has to be found there to be spared.
    RemoveAutosaveFile();
    std::erase(g_documents, this);
}

CNCDoc* CNCDoc::RunningDocument() { return g_runningDocument; }

CNCViewBase* CNCDoc::GetNCView() const { return view_; }

// Calls must come in pairs, on and then off. Switching on stores the lock and modified state
// before overriding both; switching off puts them back, so whatever was set in between is dropped.
void CNCDoc::SetRunning(bool on) {
    if (on) {
        running_ = true;
        readOnlyAtRunStart_ = view_->IsReadOnly();
        modifiedAtRunStart_ = modified_;
        view_->SetReadOnly(true);
        modified_ = true;  // the framework must not reload or close it meanwhile
        g_runningDocument = this;
    } else {
        modified_ = modifiedAtRunStart_;
        view_->SetReadOnly(readOnlyAtRunStart_);
        running_ = false;
        if (g_runningDocument == this) g_runningDocument = nullptr;
    }
    emit StateChanged();
}

void CNCDoc::GotoLine(int32_t line, int32_t column) {
    view_->SetCaretPos(line, column < 0 ? 0 : column);
    view_->setFocus();
}

void CNCDoc::SetTitle(const std::string& title) {
    title_ = title;
    emit StateChanged();
}

void CNCDoc::SetModifiedFlag(bool on) {
    const bool changed = modified_ != on;
    modified_ = on;
    // Set on every edit, even when the document is already modified, because an autosave clears
    // this flag but leaves the modified one. The signal goes out only when the modified flag
    // really changes.
    if (on) changedSinceAutosave_ = true;
    if (changed) emit StateChanged();
}

bool CNCDoc::OnNewDocument() {
    view_->SetEditorFont(shared_editor_font());
    view_->ClearText();
    modified_ = false;
    changedSinceAutosave_ = false;
    fileTime_ = 0;
    emit StateChanged();
    return true;
}

bool CNCDoc::OnOpenDocument(const std::string& path) {
    std::string bytes;
    std::error_code ec;
    // Reading comes before any change to the view or the fields, so a failed open leaves the
    // current program whole.
    if (!platform::read_file(path, bytes, &ec)) {
        nc_message(nc_text_with("Unable to open file %s.", path) + "\n" + ec.message(),
                   shell::MB_OK | shell::MB_ICONERROR);
        return false;
    }
    view_->SetEditorFont(shared_editor_font());
    view_->LoadBytes(bytes);
    path_ = path;
    title_ = file_title(path);
    fileTime_ = file_modification_time(path);
    if (nc_doc_environment().lockFiles) view_->SetReadOnly(true);
    // Cleared after the load, so an edit reported while the text goes in can't leave a fresh
    // document marked as modified.
    changedSinceAutosave_ = false;
    modified_ = false;
    emit StateChanged();
    return true;
}

// Touches only the file. Path, title and flags are left to DoSave(), which lets the same call
// write a mere copy.
bool CNCDoc::OnSaveDocument(const std::string& path) {
    const std::error_code ec = platform::atomic_write_file(path, view_->SaveBytes());
    if (ec) {
        const std::string reason = ec == std::errc::permission_denied
                                       ? "The file is read-only or the folder cannot be written."
                                       : ec.message();
        nc_message(nc_text_with("Unable to save file %s.", path) + "\n" + reason, shell::MB_OK | shell::MB_ICONERROR);
        return false;
    }
    return true;
}

std::string CNCDoc::ProposedName() const { return propose_save_name(title_, nc_doc_environment().defaultExt); }

// An empty path asks for a name, which is how Save on an untitled document turns into Save As.
// Giving up the prompt returns false, just as a failed write does. Without `replace` the file is a
// side copy, and the document keeps its path, title and modified mark.
bool CNCDoc::DoSave(std::string path, bool replace) {
    const bool prompted = path.empty();
    if (prompted) {
        FilePrompt prompt;
        prompt.open = false;
        prompt.title = replace ? "Save As" : "Save a Copy As";
        prompt.proposedName = path_.empty() ? ProposedName() : path_;
        path = prompt_program_file_name(prompt);
        if (path.empty()) return false;
    }
    if (!OnSaveDocument(path)) return false;
    if (!replace) return true;
    fileTime_ = file_modification_time(path);
    // A time of 0 stands for an unreadable time or a new document, so the current time takes its
    // place after a successful save.
    if (fileTime_ == 0)
        fileTime_ = static_cast<int64_t>(std::filesystem::file_time_type::clock::now().time_since_epoch().count());
    path_ = path;
    title_ = file_title(path);
    modified_ = false;
    view_->SetChangeState(false);
    // Needs the new path_ already in place. If the operator saves onto the autosave copy itself,
    // the path check then recognises it as an open program's file and keeps it; with the old path
    // the file just saved would be deleted.
    RemoveAutosaveFile();
    changedSinceAutosave_ = false;
    if (prompted) saveAsFlag_ = false;
    emit StateChanged();
    return true;
}

bool CNCDoc::Autosave(const std::string& path) {
    // A program opened from where an autosave copy goes (the operator
    // recovering work from the copy, or the autosave folder and extension
    // matching the programs'): the copy would write unsaved edits over that
    // file, and saving would then delete it. The file stays as it is.
    if (is_open_program_file(path)) {
        changedSinceAutosave_ = false;
        return true;
    }
    const bool wasModified = modified_;
    std::error_code ec =
        platform::atomic_write_file(path, view_->SaveBytes(), {.respect_read_only = true, .create_folders = true});
    // changedSinceAutosave_ stays set on failure, so the document is still due, and the earlier
    // copy and its path are kept.
    if (ec) return false;
    // An autosave is no save: the program's own file still lacks the edits, so the modified mark
    // must survive.
    if (wasModified) {
        modified_ = true;
        view_->SetChangeState(true);
    }
    // The copy under the earlier name goes only after the new one is written, so the edits are on
    // disk throughout. A failed deletion is reported, but the autosave still counts as done.
    if (!autosavePath_.empty() && !platform::same_file_path(autosavePath_, path) && !DeleteAutosaveCopy(autosavePath_))
        nc_message_with("Unable to delete autosave file: %s. You need to delete this file manually.", autosavePath_,
                        shell::MB_OK | shell::MB_ICONWARNING);
    record_autosave_writer(path, this);
    autosavePath_ = path;
    changedSinceAutosave_ = false;
    return true;
}

bool CNCDoc::DeleteAutosaveCopy(const std::string& path) {
    // Release comes first and has an effect of its own: this document gives up the copy even when
    // the file then stays because it is an open program's. True here means nothing was left to do,
    // not that a file was deleted.
    if (!release_autosave_writer(path, this) || is_open_program_file(path)) return true;
    std::error_code ec;
    // A copy that is already gone sets no error, so it counts as deleted.
    std::filesystem::remove(path, ec);
    if (ec) return false;
    // Documents that wrote the same copy before lost theirs with it: the next
    // autosave writes their changes again.
    for (CNCDoc* other : g_documents)
        if (other != this && platform::same_file_path(other->autosavePath_, path)) other->changedSinceAutosave_ = true;
    return true;
}

void CNCDoc::RemoveAutosaveFile() {
    if (autosavePath_.empty()) return;
    DeleteAutosaveCopy(autosavePath_);
    // Forgotten whatever the deletion returned, so later calls do nothing until the next autosave.
    autosavePath_.clear();
}

bool CNCDoc::CanCloseFrame() {
    if (running_) {
        nc_message("You can't close a file while it is in use!", shell::MB_OK | shell::MB_ICONWARNING);
        return false;
    }
    return true;
}

bool CNCDoc::SaveModified() {
    if (!modified_) return true;
    const int answer = nc_message_with("Save changes to %s?", title_, shell::MB_YESNOCANCEL | shell::MB_ICONQUESTION);
    if (answer == shell::IDCANCEL) return false;
    // No goes ahead without saving. Yes goes ahead only if Save() succeeds, so giving up the name
    // prompt of an untitled program also stops the close.
    return answer != shell::IDYES || Save();
}

std::string CNCDoc::CaretIndicator() const {
    int32_t line = 0, column = 0;
    view_->GetCaretPos(&line, &column, nullptr);
    char text[40];
    std::snprintf(text, sizeof text, "%6ld : %6ld", static_cast<long>(line + 1), static_cast<long>(column));
    return text;
}

bool CNCDoc::ShowsLock() const { return view_->IsReadOnly(); }

// During a run modified_ is forced on, so the indicator uses the state stored at its start.
bool CNCDoc::ShowsMod() const { return running_ ? modifiedAtRunStart_ : modified_; }

void CNCDoc::ToggleLock() {
    if (!CanToggleLock()) return;
    view_->SetReadOnly(!view_->IsReadOnly());
    emit StateChanged();
}

bool CNCDoc::BindToController(ControlContext* ctx) {
    ProgramText* program = ctl_program(ctx);
    if (!program) return false;
    program_text_attach_view(program, view_);
    program->SetPath(path_);
    return true;
}

bool CNCDoc::QuickRun(bool verify) {
    ControlContext* ctx = nc_context();
    if (!BindToController(ctx)) return false;
    ctl_set_start_line(ctx, 0);
    if (verify) ctl_set_run_flags(ctx, RUN_VERIFY, 1);
    run_program(ctx, this);
    // If the document is no longer marked as running, the context decides: a run flag still set or
    // a stop code other than 0 also counts as started.
    if (running_) return true;
    const ControlLiveStatus status = ctl_live_status(ctx);
    return status.HasRunFlags(RUN_RUNNING) || status.stopCode != 0;
}

void CNCDoc::RuntimeCommand() {
    ControlContext* ctx = nc_context();
    if (BindToController(ctx)) run_estimate(ctx, this);
}

// Unlike opening, this keeps the path, title and file time and marks the document as modified,
// because the new text is not yet in the program's file. A failed read leaves the view untouched.
bool CNCDoc::ReplaceTextFromFile(const std::string& path) {
    std::string bytes;
    if (!platform::read_file(path, bytes)) return false;
    view_->LoadBytes(bytes);
    SetModifiedFlag(true);
    return true;
}
