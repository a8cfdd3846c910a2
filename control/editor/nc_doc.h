#pragma once
// An NC program document: the text in its editor view, saved and loaded as
// the file's bytes (atomically), an autosave copy, the running mark while a
// run uses it, and the editor commands that act on a program.

#include <QObject>
#include <cstdint>
#include <string>

#include "control/kernel/run/run_document.h"

class CNCLEditView;
class QFont;
class QMenu;
class CNCViewBase;
struct ControlContext;
struct RenumberSettings;

class CNCDoc : public QObject, public RunDocument {
    Q_OBJECT
public:
    // The document takes the view's text; the view belongs to its frame.
    explicit CNCDoc(CNCLEditView* view, QObject* parent = nullptr);
    ~CNCDoc() override;

    // The document a run or verification uses now, or null.
    static CNCDoc* RunningDocument();

    CNCViewBase* GetNCView() const;
    CNCLEditView* View() const { return view_; }

    // ---- run control's view of the document ------------------------------
    bool IsRunning() const override { return running_; }
    void SetRunning(bool on) override;
    std::string PathName() const override { return path_; }
    void GotoLine(int32_t line, int32_t column) override;

    // ---- title, path and flags -----------------------------------------
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool on = true);
    bool ChangedSinceAutosave() const { return changedSinceAutosave_; }
    // The file's modification time when it was opened or last saved.
    int64_t FileTime() const { return fileTime_; }
    void SetFileTime(int64_t time) { fileTime_ = time; }
    const std::string& AutosavePath() const { return autosavePath_; }

    // ---- file handling -------------------------------------------------
    bool OnNewDocument();
    // Reads the file; a failure is reported and leaves the text unchanged.
    bool OnOpenDocument(const std::string& path);
    // Writes the text to the file atomically; a failure is reported.
    bool OnSaveDocument(const std::string& path);
    // Without a path: the document's, or (replacing) one asked for.
    bool DoSave(std::string path, bool replace);
    bool Save() { return DoSave(path_, true); }
    bool SaveAs() { return DoSave({}, true); }
    bool Autosave(const std::string& path);
    // False (after telling the operator) while the document runs.
    bool CanCloseFrame();
    // The framework's question before a modified document goes: Yes saves
    // (false when that fails), No drops the changes, Cancel answers false.
    bool SaveModified();
    // The name Save As proposes for an untitled document.
    std::string ProposedName() const;

    // ---- status-bar indicators -----------------------------------------
    std::string CaretIndicator() const;  // "%6ld : %6ld"
    bool ShowsLock() const;
    bool ShowsMod() const;

    // ---- commands ------------------------------------------------------
    void ToggleLock();
    bool CanToggleLock() const { return !running_; }
    // Binds the text (a snapshot of the view) and the path to the context's
    // program text.
    bool BindToController(ControlContext* ctx);
    // Runs (or verifies) from the first line on the simulation or the
    // machine; false when the run could not be started.
    bool QuickRun(bool verify);
    // The run-time estimate of the program as the window shows it.
    void RuntimeCommand();
    // The go-to-line dialog.
    void GotoLineCommand();
    // The renumber dialog, then the renumbering.
    void RenumberCommand();
    // Renumbers with these settings; true when the text was replaced.
    bool Renumber(const RenumberSettings& settings);

    // The font dialog; the chosen font becomes every program window's.
    void SelectFontCommand();

signals:
    void StateChanged();  // title, modified or lock changed
    void FontChanged(const QFont& font);

private:
    void AddMenuCommands(QMenu* menu);
    bool ReplaceTextFromFile(const std::string& path);
    // Deletes the autosave copy at `path` unless it is an open program's own
    // file or another document has written over it since; false when it stays
    // behind although it should have gone. Deleting a copy that others wrote
    // before makes them due for autosave again.
    bool DeleteAutosaveCopy(const std::string& path);
    void RemoveAutosaveFile();

    CNCLEditView* view_;
    std::string path_;
    std::string title_ = "Untitled";
    bool modified_ = false;
    bool running_ = false;
    bool modifiedAtRunStart_ = false;
    bool readOnlyAtRunStart_ = false;
    bool saveAsFlag_ = false;
    int64_t fileTime_ = 0;
    std::string autosavePath_;
    bool changedSinceAutosave_ = false;
};

// The file's modification time, 0 when it cannot be read.
int64_t file_modification_time(const std::string& path);
