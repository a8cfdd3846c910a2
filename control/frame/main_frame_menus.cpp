// The frame's menus for the program windows: Print Setup, Print and the
// recently used files in the File menu, the Edit menu with Find, Find Next
// and Replace, and F1 for the help.

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "control/panels/common/frame_command_ids.h"
#include "control/panels/frame/frame_client.h"
#include "control/panels/help/context_help.h"
#include "control/frame/app_strings.h"
#include "control/frame/frame_host.h"
#include "control/frame/main_frame.h"
#include "control/frame/menu_translation.h"
#include "control/frame/recent_files.h"
#include "control/editor/nc_doc.h"
#include "control/editor/nc_documents.h"
#include "control/services/language/translate.h"
#include "platform/files/files.h"
#include "ui/text/qt_strings.h"

namespace {

// The active program's file, once it has one, joins the recent files (a
// program saved under a new name).
void note_active_file() {
    // With no active document, or one that has no path yet, the list stays as it is.
    if (CNCDoc* doc = NCDocuments::Instance().ActiveDocument())
        if (!doc->PathName().empty()) recent_program_files().Add(doc->PathName());
}

}  // namespace

// Looks up the action by id first, so a command that already has one, from the toolbar for
// example, gets the new text on that same action and both places share its state. A new action is
// made only when the lookup finds none.
QAction* CMainFrame::MenuAction(unsigned id, const char* text, const QKeySequence& keys) {
    QAction* action = ActionFor(id);
    if (!action)
        action = MakeAction(id, menu_text(text));
    else
        action->setText(menu_text(text));
    // An empty sequence leaves the action's present shortcut in place rather than clearing it.
    if (!keys.isEmpty()) action->setShortcut(keys);
    return action;
}

// CreateMenus must have run first: the File menu is found as the bar's first entry and Exit by its
// id. If either is missing, nothing below happens, neither the Edit menu nor F1.
void CMainFrame::AddDocumentMenus() {
    QMenu* file = menuBar()->actions().value(0) ? menuBar()->actions().value(0)->menu() : nullptr;
    QAction* exit = ActionFor(ID_APP_EXIT);
    if (!file || !exit) return;
    // Before the separator that precedes Exit.
    const QList<QAction*> items = file->actions();
    const qsizetype exitAt = items.indexOf(exit);
    // CreateMenus puts a separator directly above Exit, so the item one place earlier is that
    // separator. If Exit is at index 0 or not in the list (-1), Exit itself is the anchor.
    QAction* before = exitAt > 0 ? items.at(exitAt - 1) : exit;
    file->insertAction(before, file->insertSeparator(before));
    file->insertAction(before, MenuAction(ID_FILE_PRINT_SETUP, "Print Set&up..."));
    file->insertAction(before, MenuAction(ID_FILE_PRINT, "&Print...", QKeySequence::Print));
    recentSeparator_ = file->insertSeparator(before);
    // Each possible slot gets its action here, once and hidden; ShowRecentFiles only changes text
    // and visibility later. The ids are consecutive: slot 0 has kFirstCommand, slot 3 has
    // kFirstCommand + 3.
    for (std::size_t i = 0; i < RecentFiles::kMaxEntries; ++i) {
        const unsigned id = RecentFiles::kFirstCommand + static_cast<unsigned>(i);
        QAction* entry = MakeAction(id, QString());
        entry->setVisible(false);
        file->insertAction(before, entry);
        // The command holds the slot number, not a path, so it opens whatever the list has in that
        // slot when it is chosen.
        SetCommand(id, {[this, i] { OpenRecentFile(i); }, {}, {}});
    }
    recent_program_files().Load(host_.ProfilePath());
    // The active file is noted before the entries are refreshed, so a program just saved under a
    // new name shows in this same opening of the menu.
    connect(file, &QMenu::aboutToShow, this, [this] {
        note_active_file();
        ShowRecentFiles();
    });
    NCDocuments::Instance().onOpened = [](const std::string& path) { recent_program_files().Add(path); };

    auto* edit = new QMenu(menu_text("&Edit"), this);
    // Inserted before the second entry, View, which moves to place 2 and so matches the empty slot
    // CreateMenus keeps in mainMenus_. With no second entry, value(1) is null and the menu goes to
    // the end.
    menuBar()->insertMenu(menuBar()->actions().value(1), edit);
    edit->addAction(MenuAction(ID_EDIT_UNDO, "&Undo", QKeySequence::Undo));
    edit->addSeparator();
    edit->addAction(MenuAction(ID_EDIT_CUT, "Cu&t", QKeySequence::Cut));
    edit->addAction(MenuAction(ID_EDIT_COPY, "&Copy", QKeySequence::Copy));
    edit->addAction(MenuAction(ID_EDIT_PASTE, "&Paste", QKeySequence::Paste));
    edit->addAction(MenuAction(ID_EDIT_SELECT_ALL, "Select &All", QKeySequence::SelectAll));
    edit->addSeparator();
    edit->addAction(MenuAction(ID_EDIT_FIND, "&Find...", QKeySequence::Find));
    edit->addAction(MenuAction(ID_EDIT_REPEAT, "Find &Next", QKeySequence::FindNext));
    edit->addAction(MenuAction(ID_EDIT_REPLACE, "R&eplace...", QKeySequence(Qt::CTRL | Qt::Key_H)));

    // F1 opens the help's contents; a dialog's F1 opens the dialog's topic.
    QAction* help = MakeAction(ID_HELP_CONTENTS, menu_text("&Help Topics"));
    help->setShortcut(QKeySequence::HelpContents);
    // A shortcut works only while its action belongs to a widget; adding it to the frame makes F1
    // independent of the menus.
    addAction(help);
    SetCommand(ID_HELP_CONTENTS, {[] { HelpService::Instance().OnHelp(); }, {}, {}});
}

void CMainFrame::ShowRecentFiles() {
    const std::vector<std::string>& entries = recent_program_files().Entries();
    for (std::size_t i = 0; i < RecentFiles::kMaxEntries; ++i) {
        QAction* entry = ActionFor(RecentFiles::kFirstCommand + static_cast<unsigned>(i));
        if (!entry) continue;
        // This test also guards entries[i] below: with two files, slots 0 and 1 are shown and the
        // others hidden.
        const bool used = i < entries.size();
        entry->setVisible(used);
        if (used) entry->setText(ui::qt_text(RecentFiles::MenuText(i, entries[i])));
    }
    if (recentSeparator_) recentSeparator_->setVisible(!entries.empty());
}

void CMainFrame::OpenRecentFile(std::size_t index) {
    const std::vector<std::string>& entries = recent_program_files().Entries();
    // The slot's command can still arrive after the list has become shorter.
    if (index >= entries.size()) return;
    // A copy, because entries refers to the list itself and Remove below changes that list while
    // the path is still needed for the message.
    const std::string path = entries[index];
    if (!platform::regular_file_exists(path)) {
        // A file that is gone leaves the list, with a word why.
        recent_program_files().Remove(path);
        shell::message_box_tr("The file " + path + " is not found.", shell::MB_OK | shell::MB_ICONWARNING);
        return;
    }
    NCDocuments::Instance().OpenDocumentFile(path);
}
