#pragma once
// The open NC program documents of the main frame: opening a file (or
// activating, reloading it when it is open already), new documents, the
// active one, and their part of the window layout ("NCDOC%d" sections).
// This is what the main frame calls; it owns nothing but the list.

#include <QMdiArea>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

class CMDIOwnerDrawChildWnd;
class CNCDoc;
class QMdiSubWindow;
class QWidget;

class NCDocuments {
public:
    static NCDocuments& Instance();

    // The client area that hosts the program windows (null: free windows,
    // as the tests use them).
    void SetMdiArea(QMdiArea* area) { area_ = area; }
    QMdiArea* MdiArea() const { return area_; }

    // A new untitled document in a new window.
    CMDIOwnerDrawChildWnd* NewDocument();
    // Opens the file; see the rules in the source. Null when not opened.
    CNCDoc* OpenDocumentFile(const std::string& path);
    CNCDoc* FindByPath(const std::string& path) const;
    std::vector<CMDIOwnerDrawChildWnd*> Frames() const;
    CNCDoc* ActiveDocument() const;
    // Asks, document by document, to save the modified ones before the
    // program ends; false when the operator cancelled or a save failed.
    bool SaveAllModified();
    // Closes a program window together with its frame in the client area.
    static void CloseFrame(CMDIOwnerDrawChildWnd* frame);
    // The file name autosave writes a copy to for this document.
    std::string GetAutoSavePath(const CNCDoc& doc) const;
    // The modified documents changed since their last autosave.
    std::vector<CNCDoc*> DueForAutosave() const;
    // Autosaves every document changed since its last autosave; false when
    // one could not be saved.
    bool AutoSaveDocuments();

    // Writes "NCDOC<n>" sections (FilePath, WindowPos) from `firstIndex`
    // for every document with a path; returns the next free index.
    // `placement` formats a window's placement; unset: its geometry.
    int SaveLayout(const std::string& profilePath, int firstIndex,
                   const std::function<std::string(QWidget* window)>& placement = {});
    // Opens the documents of the sections "NCDOC0", "NCDOC1", ... (up to the
    // first without WindowPos); files that no longer exist are skipped.
    // Every section read is cleared, opened or not.
    int ReopenDocuments(const std::string& profilePath,
                        const std::function<void(QWidget* window, const std::string& placement)>& place = {});

    // Told when a program window becomes the active one (null: none left).
    std::function<void(CMDIOwnerDrawChildWnd*)> onActiveChanged;
    // Told the path of each file opened (the recent-files list).
    std::function<void(const std::string&)> onOpened;

private:
    CMDIOwnerDrawChildWnd* AddFrame();
    void Forget(CMDIOwnerDrawChildWnd* frame);
    bool ConfirmReload(CNCDoc& doc, const std::string& path);
    void CloseUnusedUntitled(CNCDoc* opened);

    // Guarded: the frame (and its area) may go before this registry does.
    QPointer<QMdiArea> area_;
    std::vector<CMDIOwnerDrawChildWnd*> frames_;
};

// For the frame's document template: opens `path` (empty: a new program) and
// returns its window, or null.
QWidget* open_nc_program(const std::string& path);
