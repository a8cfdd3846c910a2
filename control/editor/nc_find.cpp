/*
 * Searches and replaces text in an editor and runs the dialog for it. A press of a search or
 * replace button turns the fields into a FindRequest, stores it in the editor settings through
 * Remember, and hands it to find_next, replace_next or replace_all, with a message when that
 * reports no match. Repeat works without the dialog, from the stored settings. Replacing a single
 * match depends on the selection that the previous search left in the editor.
 */
#include "control/editor/nc_find.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <vector>

#include "control/editor/ledit.h"
#include "control/editor/nc_code_colors.h"
#include "control/services/common/message_box.h"
#include "ui/text/qt_strings.h"

namespace {

// QPointer turns null by itself once the dialog, which is deleted on closing, is gone.
QPointer<NCFindDialog>& the_dialog() {
    static QPointer<NCFindDialog> dialog;
    return dialog;
}

// Line and index of -1 make QScintilla start at the caret. The second argument switches regular
// expressions off, so the text is taken literally.
bool first_match(CLEdit& edit, const FindRequest& r, bool wrap, int line, int index) {
    return edit.findFirst(ui::qt_text(r.what), false, (r.flags & kFindMatchCase) != 0, (r.flags & kFindWholeWord) != 0,
                          wrap, (r.flags & kFindDown) != 0, line, index, true);
}

bool selection_matches(CLEdit& edit, const FindRequest& r) {
    if (!edit.hasSelectedText()) return false;
    const QString selected = edit.selectedText();
    const QString what = ui::qt_text(r.what);
    return (r.flags & kFindMatchCase) ? selected == what : selected.compare(what, Qt::CaseInsensitive) == 0;
}

void report_not_found(const std::string& what) {
    shell::show_message("Cannot find the string '" + what + "'.", shell::MB_OK | shell::MB_ICONINFORMATION);
}

// An empty search text falls back to the one last used for replacing.
FindRequest remembered_request() {
    const EditorSettings& s = editor_settings();
    return {s.searchString.empty() ? s.replaceString : s.searchString, s.replaceWithString, s.flags};
}

}  // namespace

bool find_next(CLEdit& edit, const FindRequest& request) {
    if (request.what.empty()) return false;
    // From the caret: a backward search starts before the current match.
    int line = -1, index = -1;
    // With a match selected in columns 4 to 8 a backward search begins at 4; beginning at a caret
    // in column 8 would find the same match again.
    if (!(request.flags & kFindDown) && edit.hasSelectedText()) {
        int endLine = 0, endIndex = 0;
        edit.getSelection(&line, &index, &endLine, &endIndex);
    }
    return first_match(edit, request, true, line, index);
}

// With no match selected the first call only finds one and the next call replaces it. False can
// therefore also follow a replacement, when that was the last match.
bool replace_next(CLEdit& edit, const FindRequest& request) {
    if (request.what.empty() || edit.isReadOnly()) return false;
    if (selection_matches(edit, request)) edit.replaceSelectedText(ui::qt_text(request.with));
    return find_next(edit, request);
}

int replace_all(CLEdit& edit, const FindRequest& request) {
    if (request.what.empty() || edit.isReadOnly()) return 0;
    FindRequest forward = request;
    forward.flags |= kFindDown;
    int count = 0;
    edit.beginUndoAction();
    // Goes down from the start of the text without wrapping. Wrapping would return to replaced
    // text, and replacing "X" by "XX" would never end.
    bool found = first_match(edit, forward, false, 0, 0);
    while (found) {
        edit.replace(ui::qt_text(forward.with));
        ++count;
        found = edit.findNext();
    }
    edit.endUndoAction();
    return count;
}

// The fields in reading order: what to find, what to put in its place, the
// options, then the buttons on the right; Tab follows the same order. A
// replacement always runs down the text, so Replace has no direction.
NCFindDialog::NCFindDialog(CLEdit* edit, bool replace, QWidget* parent) : QDialog(parent), edit_(edit) {
    setWindowTitle(replace ? tr("Replace") : tr("Find"));
    setAttribute(Qt::WA_DeleteOnClose);
    const FindRequest last = remembered_request();
    std::vector<QWidget*> reading;

    auto* fields = new QFormLayout;
    what_ = new QLineEdit(ui::qt_text(last.what), this);
    what_->selectAll();
    fields->addRow(tr("Fi&nd what:"), what_);
    reading.push_back(what_);
    if (replace) {
        with_ = new QLineEdit(ui::qt_text(last.with), this);
        fields->addRow(tr("Re&place with:"), with_);
        reading.push_back(with_);
    }
    auto* options = new QVBoxLayout;
    options->addLayout(fields);
    wholeWord_ = new QCheckBox(tr("Match &whole word only"), this);
    matchCase_ = new QCheckBox(tr("Match &case"), this);
    wholeWord_->setChecked(last.flags & kFindWholeWord);
    matchCase_->setChecked(last.flags & kFindMatchCase);
    options->addWidget(wholeWord_);
    options->addWidget(matchCase_);
    reading.insert(reading.end(), {wholeWord_, matchCase_});
    if (!replace) options->addWidget(DirectionBox(last.flags, reading));
    options->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(options, 1);
    layout->addLayout(Buttons(replace, reading));
    for (std::size_t i = 1; i < reading.size(); ++i) setTabOrder(reading[i - 1], reading[i]);
    what_->setFocus();
}

QGroupBox* NCFindDialog::DirectionBox(int flags, std::vector<QWidget*>& reading) {
    auto* box = new QGroupBox(tr("Direction"), this);
    auto* up = new QRadioButton(tr("&Up"), box);
    down_ = new QRadioButton(tr("&Down"), box);
    ((flags & kFindDown) ? down_ : up)->setChecked(true);
    auto* row = new QHBoxLayout(box);
    row->addWidget(up);
    row->addWidget(down_);
    reading.insert(reading.end(), {up, down_});
    return box;
}

QVBoxLayout* NCFindDialog::Buttons(bool replace, std::vector<QWidget*>& reading) {
    auto* buttons = new QVBoxLayout;
    auto add = [&](const QString& text, void (NCFindDialog::*act)()) {
        auto* button = new QPushButton(text, this);
        // An auto-default button takes over the Enter key while it has the focus; switched off
        // here, Enter in a text field stays with Find Next.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, act);
        buttons->addWidget(button);
        reading.push_back(button);
        return button;
    };
    add(tr("&Find Next"), &NCFindDialog::FindNext)->setDefault(true);
    if (replace) {
        add(tr("&Replace"), &NCFindDialog::ReplaceNext);
        add(tr("Replace &All"), &NCFindDialog::ReplaceAll);
    }
    add(tr("Cancel"), &NCFindDialog::Cancel);
    buttons->addStretch();
    return buttons;
}

void NCFindDialog::Cancel() { close(); }

FindRequest NCFindDialog::Request() const {
    FindRequest r;
    r.what = what_->text().toStdString();
    r.with = with_ ? with_->text().toStdString() : remembered_request().with;
    // with_ is tested first because down_ is null in the Replace dialog. Down together with match
    // case gives 1 | 4 = 5.
    r.flags = (with_ || down_->isChecked() ? kFindDown : 0) | (wholeWord_->isChecked() ? kFindWholeWord : 0) |
              (matchCase_->isChecked() ? kFindMatchCase : 0);
    return r;
}

void NCFindDialog::Remember(const FindRequest& r) const {
    EditorSettings& s = editor_settings();
    s.flags = r.flags;
    // Find leaves the replace strings alone, while both dialogs set the search string, so Repeat
    // also continues a search begun in Replace.
    if (with_) {
        s.replaceString = r.what;
        s.replaceWithString = r.with;
    }
    s.searchString = r.what;
}

void NCFindDialog::NotFound(const FindRequest& r) { report_not_found(r.what); }

void NCFindDialog::FindNext() {
    const FindRequest r = Request();
    Remember(r);
    // edit_ turns null when its editor is destroyed, and the button then only stores the fields.
    // An empty text raises no message.
    if (edit_ && !r.what.empty() && !find_next(*edit_, r)) NotFound(r);
}

void NCFindDialog::ReplaceNext() {
    const FindRequest r = Request();
    Remember(r);
    if (edit_ && !r.what.empty() && !replace_next(*edit_, r)) NotFound(r);
}

void NCFindDialog::ReplaceAll() {
    const FindRequest r = Request();
    Remember(r);
    if (edit_ && !r.what.empty() && replace_all(*edit_, r) == 0) NotFound(r);
}

void find_command(CLEdit& edit, bool replace) {
    // Closing deletes the old window only later, when control is back in the event loop. By then
    // the holder points to the new dialog, so that deletion does not clear it.
    if (NCFindDialog* open = the_dialog()) open->close();
    auto* dialog = new NCFindDialog(&edit, replace, edit.window());
    the_dialog() = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void repeat_find_command(CLEdit& edit) {
    const FindRequest last = remembered_request();
    if (last.what.empty()) {
        find_command(edit, false);
        return;
    }
    if (!find_next(edit, last)) report_not_found(last.what);
}

NCFindDialog* open_find_dialog() { return the_dialog(); }
