/*
 * Keeps the list of open program windows and carries out opening, reloading, autosaving and
 * storing them. A window enters the list through AddFrame, whose signal connection takes it out
 * again on destruction. Opening a path looks for a copy already open, may replace it, loads the
 * file into a new window and then drops an unused untitled one. SaveLayout and ReopenDocuments are
 * the two halves of the window layout: one writes the profile sections, the other reads and clears
 * them and opens their files through OpenDocumentFile.
 */
#include "control/editor/nc_documents.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <filesystem>

#include "control/services/common/message_box.h"
#include "control/editor/nc_child_frame.h"
#include "control/editor/nc_doc.h"
#include "control/editor/nc_environment.h"
#include "control/editor/nc_binary_check.h"
#include "control/editor/nc_messages.h"
#include "control/editor/nc_view.h"
#include "platform/files/files.h"
#include "platform/profile/profile_file.h"
#include "ui/widgets/mdi_placement.h"

namespace {

constexpr const char* kInUse = "This file is currently in use. Stop running or verifying it if you want to reload it.";
constexpr const char* kNewerModified =
    "File %s on disk is newer. If you load the new file, you will lose any changes you made to this copy. Would "
    "you like to load the new file?";
constexpr const char* kNewer = "File %s on disk is newer. Would you like to load the new file?";
constexpr const char* kAlreadyOpen =
    "File %s is already open. If you reload the file, you will lose any changes you made to this copy. Do you "
    "want to reload it?";

// Inside a client area the frame sits in a sub-window that has the title bar and position, so
// showing, closing, deleting and measuring must go to that one; a free window is its own outer
// window.
QWidget* outer_window(QWidget* frame) {
    auto* sub = qobject_cast<QMdiSubWindow*>(frame->parentWidget());
    return sub ? static_cast<QWidget*>(sub) : frame;
}

constexpr const char* kNormalRect = "normalRect";

// A maximised or minimised sub-window covers the client area or shrinks to an
// icon, and Qt keeps the rectangle it returns to to itself; this remembers
// every move and resize made while the window is in its normal state.
class NormalRectKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    // Returns false so that the window still gets the event. The watched object must be a widget,
    // since the cast is not checked.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            auto* window = static_cast<QWidget*>(watched);
            if (!window->isMaximized() && !window->isMinimized()) window->setProperty(kNormalRect, window->geometry());
        }
        return false;
    }
};

// Tried in order: the live geometry in the normal state, the rectangle NormalRectKeeper stored,
// Qt's normalGeometry, and last the current geometry.
QRect normal_rect(QWidget* window) {
    if (!window->isMaximized() && !window->isMinimized()) return window->geometry();
    const QRect kept = window->property(kNormalRect).toRect();
    if (kept.isValid()) return kept;
    return window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
}

// QRect::right() is left + width - 1, so 1 is added to store exclusive edges: a normal window at
// 10,20 sized 300 x 200 gives "0,1,-1,-1,-1,-1,10,20,310,220". A maximised one starts with "2,3"
// and still carries its normal rectangle.
std::string geometry_text(QWidget* window) {
    const QRect r = normal_rect(window);
    const unsigned flags = window->isMaximized() ? 2 : 0;
    return std::to_string(flags) + "," + (window->isMaximized() ? "3" : "1") + ",-1,-1,-1,-1," +
           std::to_string(r.left()) + "," + std::to_string(r.top()) + "," + std::to_string(r.right() + 1) + "," +
           std::to_string(r.bottom() + 1);
}

}  // namespace

NCDocuments& NCDocuments::Instance() {
    static NCDocuments documents;
    return documents;
}

CMDIOwnerDrawChildWnd* NCDocuments::AddFrame() {
    auto* frame = new CMDIOwnerDrawChildWnd;
    frames_.push_back(frame);
    // By the time destroyed is emitted the frame's own parts are gone, so Forget may compare the
    // pointer but must not call into it.
    QObject::connect(frame, &QObject::destroyed, frame, [this, frame] { Forget(frame); });
    // The font is shared: a change made in one document is passed to the view of every listed
    // window.
    QObject::connect(frame->Document(), &CNCDoc::FontChanged, frame, [this](const QFont& font) {
        for (CMDIOwnerDrawChildWnd* each : frames_) each->View()->SetEditorFont(font);
    });
    if (area_) {
        QMdiSubWindow* sub = area_->addSubWindow(frame);
        sub->installEventFilter(new NormalRectKeeper(sub));
        // A program gets room to be read; a saved layout places it later.
        sub->resize(std::max(480, area_->width() * 3 / 5), std::max(360, area_->height() * 4 / 5));
        QObject::connect(sub, &QMdiSubWindow::windowStateChanged, frame,
                         [this, frame](Qt::WindowStates, Qt::WindowStates now) {
                             // The signal comes for other state changes too; only a new state that
                             // includes active is reported.
                             if (now & Qt::WindowActive) {
                                 frame->Activated();
                                 if (onActiveChanged) onActiveChanged(frame);
                             }
                         });
    }
    return frame;
}

void NCDocuments::Forget(CMDIOwnerDrawChildWnd* frame) {
    std::erase(frames_, frame);
    if (frames_.empty() && onActiveChanged) onActiveChanged(nullptr);
}

void NCDocuments::CloseFrame(CMDIOwnerDrawChildWnd* frame) { outer_window(frame)->close(); }

CMDIOwnerDrawChildWnd* NCDocuments::NewDocument() {
    CMDIOwnerDrawChildWnd* frame = AddFrame();
    frame->Document()->OnNewDocument();
    // Counts for the whole run and is never set back: the first title is "Untitled", the second
    // "Untitled2", even if the first window is closed by then.
    static int untitled = 0;
    frame->Document()->SetTitle("Untitled" + (untitled++ ? std::to_string(untitled) : std::string()));
    outer_window(frame)->show();
    ui::keep_inside_client(outer_window(frame));
    return frame;
}

bool NCDocuments::SaveAllModified() {
    for (CMDIOwnerDrawChildWnd* frame : frames_)
        if (!frame->Document()->SaveModified()) return false;
    return true;
}

CNCDoc* NCDocuments::FindByPath(const std::string& path) const {
    for (CMDIOwnerDrawChildWnd* frame : frames_)
        if (!frame->Document()->PathName().empty() && platform::same_file_path(frame->Document()->PathName(), path))
            return frame->Document();
    return nullptr;
}

std::vector<CMDIOwnerDrawChildWnd*> NCDocuments::Frames() const { return frames_; }

CNCDoc* NCDocuments::ActiveDocument() const {
    if (area_) {
        if (QMdiSubWindow* sub = area_->activeSubWindow())
            if (auto* frame = qobject_cast<CMDIOwnerDrawChildWnd*>(sub->widget())) return frame->Document();
    }
    // Without an active program window the one added last stands in.
    return frames_.empty() ? nullptr : frames_.back()->Document();
}

// True when the open copy should give way to the file on disk.
bool NCDocuments::ConfirmReload(CNCDoc& doc, const std::string& path) {
    const int64_t onDisk = file_modification_time(path);
    const char* question = nullptr;
    // With a stored time of 100 and 120 on disk the question is about the newer file, and lost
    // changes are mentioned only if there are some. Otherwise only a modified copy raises a
    // question; an unmodified one gives false without asking. No is the default button.
    if (onDisk > doc.FileTime())
        question = doc.IsModified() ? kNewerModified : kNewer;
    else if (doc.IsModified())
        question = kAlreadyOpen;
    if (!question) return false;
    return nc_message_with(question, doc.PathName(), shell::MB_YESNO | shell::MB_ICONQUESTION | shell::MB_DEFBUTTON2) ==
           shell::IDYES;
}

CNCDoc* NCDocuments::OpenDocumentFile(const std::string& path) {
    if (CNCDoc* open = FindByPath(path)) {
        if (open->IsRunning()) {
            nc_message(kInUse, shell::MB_OK | shell::MB_ICONWARNING);
            return nullptr;
        }
        auto* frame = qobject_cast<CMDIOwnerDrawChildWnd*>(open->parent());
        if (!ConfirmReload(*open, path)) {
            if (area_ && frame) area_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(frame->parentWidget()));
            if (onOpened) onOpened(path);
            return open;  // the open copy stays and comes to the front
        }
        // The copy is given up on purpose, so its modified flag goes first. The delete is
        // immediate, which takes the frame out of the list through Forget before AddFrame adds the
        // new one.
        open->SetModifiedFlag(false);
        if (frame) delete outer_window(frame);
    }
    if (!confirm_open_if_binary(path)) return nullptr;
    CMDIOwnerDrawChildWnd* frame = AddFrame();
    if (!frame->Document()->OnOpenDocument(path)) {
        delete outer_window(frame);
        return nullptr;
    }
    outer_window(frame)->show();
    ui::keep_inside_client(outer_window(frame));
    CloseUnusedUntitled(frame->Document());
    if (onOpened) onOpened(path);
    return frame->Document();
}

// The untitled program made at start-up gives way to the first file opened.
void NCDocuments::CloseUnusedUntitled(CNCDoc* opened) {
    // A program counts as used if it has a path, or if it was modified and still has text; text
    // typed and deleted again leaves it unused.
    auto inUse = [](CNCDoc* doc) { return !doc->PathName().empty() || (doc->IsModified() && !doc->View()->IsEmpty()); };
    CMDIOwnerDrawChildWnd* unused = nullptr;
    int used = 0;
    for (CMDIOwnerDrawChildWnd* frame : frames_) {
        if (inUse(frame->Document()))
            ++used;
        else
            unused = frame;
    }
    // The untitled program plus one opened file gives a count of 1 and closes the untitled one; a
    // second file makes the count 2 and nothing closes. Closing waits until the loop is over
    // because it can shrink frames_.
    if (used == 1 && inUse(opened) && unused) {
        unused->Document()->SetModifiedFlag(false);
        CloseFrame(unused);
    }
}

std::string NCDocuments::GetAutoSavePath(const CNCDoc& doc) const {
    const NCDocEnvironment& env = nc_doc_environment();
    // With the default extension PART.NC becomes PART.bak in autoSaveDir; an untitled program goes
    // by its title.
    const std::string name =
        doc.PathName().empty() ? doc.Title() : std::filesystem::path(doc.PathName()).stem().string();
    return platform::add_trailing_separator(env.autoSaveDir) + name + "." + env.autoSaveExt;
}

std::vector<CNCDoc*> NCDocuments::DueForAutosave() const {
    std::vector<CNCDoc*> due;
    for (CMDIOwnerDrawChildWnd* frame : frames_) {
        CNCDoc* doc = frame->Document();
        if (doc && doc->ChangedSinceAutosave() && doc->IsModified()) due.push_back(doc);
    }
    return due;
}

bool NCDocuments::AutoSaveDocuments() {
    bool ok = true;
    // Autosave stands left of && so that it runs for each due document even after an earlier one
    // failed.
    for (CNCDoc* doc : DueForAutosave()) ok = doc->Autosave(GetAutoSavePath(*doc)) && ok;
    return ok;
}

int NCDocuments::SaveLayout(const std::string& profilePath, int index,
                            const std::function<std::string(QWidget*)>& placement) {
    const platform::ProfileFile profile(profilePath);
    for (CMDIOwnerDrawChildWnd* frame : frames_) {
        const std::string& path = frame->Document()->PathName();
        if (path.empty()) continue;
        // The index advances only for documents with a path, so the sections have no gaps, which
        // would end the reading early. For the same reason a placement callback must not return an
        // empty text.
        const std::string section = "NCDOC" + std::to_string(index++);
        QWidget* window = outer_window(frame);
        profile.WriteString(section, "FilePath", path);
        profile.WriteString(section, "WindowPos", placement ? placement(window) : geometry_text(window));
    }
    // A layout saved earlier in the session may list more programs; the start
    // reads up to the first empty entry, so those left over must go.
    for (int stale = index;; ++stale) {
        const std::string section = "NCDOC" + std::to_string(stale);
        if (profile.GetString(section, "WindowPos", "").empty()) break;
        profile.WriteString(section, "WindowPos", "");
        profile.WriteString(section, "FilePath", "");
    }
    return index;
}

int NCDocuments::ReopenDocuments(const std::string& profilePath,
                                 const std::function<void(QWidget*, const std::string&)>& place) {
    const platform::ProfileFile profile(profilePath);
    int opened = 0;
    for (int i = 0;; ++i) {
        const std::string section = "NCDOC" + std::to_string(i);
        const std::string placement = profile.GetString(section, "WindowPos", "");
        if (placement.empty()) break;
        const std::string path = profile.GetString(section, "FilePath", "");
        // Used entries are cleared whether their file opens or not: a start
        // that ends without an orderly close reopens nothing next time.
        profile.WriteString(section, "WindowPos", "");
        profile.WriteString(section, "FilePath", "");
        if (path.empty() || !platform::regular_file_exists(path)) continue;
        CNCDoc* doc = OpenDocumentFile(path);
        if (!doc) continue;
        ++opened;
        QWidget* window = outer_window(qobject_cast<QWidget*>(doc->parent()));
        if (place) place(window, placement);
        // Comes after place, since a stored position may lie outside the present client area.
        ui::keep_inside_client(window);
    }
    return opened;
}

QWidget* open_nc_program(const std::string& path) {
    NCDocuments& documents = NCDocuments::Instance();
    if (path.empty()) return documents.NewDocument();
    CNCDoc* doc = documents.OpenDocumentFile(path);
    return doc ? qobject_cast<QWidget*>(doc->parent()) : nullptr;
}
