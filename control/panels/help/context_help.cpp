/*
 * Turns a dialog's topic number into a page of the active machine's help book and shows it in one
 * shared help window. open_context_help is the usual path: ShowContextHelp finds the topic id for
 * the machine's model, ShowHelpTopic looks up its page, and Present places and shows the window.
 * Contents and index join that path at Present, and so does the general page used while no machine
 * is active. The program folder, machine provider and main window are kept in the single
 * HelpService and should be set before help is asked for.
 */
#include "control/panels/help/context_help.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <cstdio>

#include "control/panels/help/help_book.h"
#include "control/panels/help/help_topics.h"
#include "control/panels/help/help_window.h"
#include "control/services/common/message_box.h"
#include "platform/files/files.h"

namespace {

std::string topic_text(const char* format, int number) {
    // Ample for the formats used here: the longer one takes at most 37 characters, with an
    // 11-character number. snprintf would cut off anything beyond the buffer.
    char text[64];
    std::snprintf(text, sizeof text, format, number);
    return text;
}

}  // namespace

HelpService& HelpService::Instance() {
    static HelpService instance;
    return instance;
}

void HelpService::SetProgramFolder(const std::string& folder) {
    // The paths below are joined as plain strings, so the folder must end in a separator.
    programFolder_ = platform::add_trailing_separator(folder);
}

void HelpService::SetMachineProvider(std::function<std::optional<HelpMachine>()> provider) {
    machine_ = std::move(provider);
}

void HelpService::SetMainWindow(QWidget* window) { mainWindow_ = window; }

HelpWindow* HelpService::Window() const { return window_; }

std::string HelpService::GetHelpFilePath() const {
    // Calling an empty std::function throws, so a provider that is not set counts as no active
    // machine.
    const std::optional<HelpMachine> machine = machine_ ? machine_() : std::nullopt;
    if (!machine) return {};
    // For example, folder "/prog/", model "M1" and file "help.chm" give "/prog/+M1/help.chm".
    return programFolder_ + "+" + machine->modelName + "/" + platform::from_windows_path(machine->helpFileName);
}

int HelpService::ShowContextHelp(int topic) {
    const std::optional<HelpMachine> machine = machine_ ? machine_() : std::nullopt;
    if (!machine) {
        OpenGeneralPage();
        // The general page is already open, and -1 keeps ShowHelpTopic from opening or reporting
        // anything more.
        return -1;
    }
    int id = help_topic_id(machine->modelName, topic);
    // A model of this system that ships its own help book (the sample
    // machines) has the standard context help.
    if (id == -1 && HelpBook(GetHelpFilePath()).Exists()) id = standard_help_topic_id(topic);
    // Only 0 is reported to the user; -1 goes back to the caller silently.
    if (id == 0) shell::show_message(topic_text("Topic ID #%d is not defined!", topic));
    return id;
}

HelpWindow* HelpService::PlacedWindow() {
    // Opened from a modal dialog, the help belongs to that dialog: a window
    // of the main window would be blocked by it (no Escape, no links).
    QWidget* owner = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : mainWindow_.data();
    // window_ is a QPointer: when a dialog that owns the help window is destroyed along with it,
    // the pointer turns null and a new window is made here.
    if (!window_) window_ = new HelpWindow(owner);
    // The window flags are passed along because setParent without them would embed the help in its
    // owner as a child widget. The change of parent also hides the window, which Present then
    // shows again.
    if (window_->parentWidget() != owner) window_->setParent(owner, window_->windowFlags());
    Place();
    return window_;
}

void HelpService::Place() {
    // The place is worked out from the main window, so without one the help window stays where it
    // is.
    if (!mainWindow_ || !window_) return;
    const QScreen* screen = mainWindow_->screen() ? mainWindow_->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    place_help_window(*window_, help_window_geometry(mainWindow_->frameGeometry(), available));
}

void HelpService::ShowHelpTopic(int topicId) {
    if (topicId == -1 || topicId == 0) return;
    const std::string path = GetHelpFilePath();
    const HelpBook book(path);
    const auto page = book.TopicPage(topicId);
    if (!page) {
        shell::show_message(topic_text("Topic ID #%d", topicId) + " is not found in " + path);
        return;
    }
    Present(book, *page);
}

void HelpService::OnHelp() { ShowBookPage(&HelpBook::ContentsPage, "The help contents are not found in "); }

void HelpService::OnHelpIndex() { ShowBookPage(&HelpBook::IndexPage, "The help index is not found in "); }

// The member pointer selects the page to look up, so contents and index share one course,
// including the message for a missing page.
void HelpService::ShowBookPage(PageOfBook pageOf, const char* missing) {
    const std::string path = GetHelpFilePath();
    const HelpBook book(path);
    const auto page = (book.*pageOf)();
    if (!page) {
        shell::show_message(missing + path);
        return;
    }
    Present(book, *page);
}

void HelpService::OpenGeneralPage() {
    const HelpBook book(programFolder_);
    const std::filesystem::path page = platform::resolve_path_nocase(programFolder_ + "Mivo.htm");
    // With an empty folder the name would be looked up relative to the working directory, so that
    // case counts as not found.
    if (programFolder_.empty() || !platform::regular_file_exists(page)) {
        shell::show_message("The help page " + page.string() + " is not found.");
        return;
    }
    Present(book, page);
}

void HelpService::Present(const HelpBook& book, const std::filesystem::path& page) {
    HelpWindow* window = PlacedWindow();
    window->ShowPage(book, page);
    window->show();
    // Once shown the window manager's frame is known: fit again with it.
    Place();
    // A help window already open may lie behind others; showing it again would not bring it
    // forward.
    window->raise();
    window->activateWindow();
}

int show_context_help(int topic) { return HelpService::Instance().ShowContextHelp(topic); }

void open_context_help(int topic) {
    HelpService& help = HelpService::Instance();
    // The id can go on unchecked, since ShowHelpTopic ignores 0 and -1.
    help.ShowHelpTopic(help.ShowContextHelp(topic));
}

namespace {

// Key presses the dialog's controls leave alone come up to the dialog.
class HelpKey : public QObject {
public:
    // The dialog is the filter's parent and deletes it, so the filter lives exactly as long as it
    // is needed.
    HelpKey(QWidget* dialog, int topic) : QObject(dialog), topic_(topic) { dialog->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override {
        if (!is_help_key(event)) return false;
        open_context_help(topic_);
        // True ends the handling of F1 here; other events return false above and reach the dialog
        // as usual.
        return true;
    }

private:
    int topic_;
};

}  // namespace

bool is_help_key(const QEvent* event) {
    // The order of the tests matters: null is ruled out first, and the cast to QKeyEvent is valid
    // only once the type is known to be KeyPress.
    return event && event->type() == QEvent::KeyPress && static_cast<const QKeyEvent*>(event)->key() == Qt::Key_F1;
}

void add_help_key(QWidget* dialog, int topic) {
    if (dialog) new HelpKey(dialog, topic);
}
