/*
 * Turns a message type word into a Qt message box and the pressed button back into a shell result
 * code. The type is read in parts: the low four bits choose the buttons, the next four the icon,
 * and a flag the default button. show() blocks until the operator has answered.
 */
#include "control/panels/dialogs/qt_message_presenter.h"

#include <QApplication>
#include <QMessageBox>

#include "control/services/language/line_breaks.h"
#include "ui/text/qt_strings.h"
#include "ui/windows/centre_window.h"

namespace {

// "First" and "second" follow the order in the type's name, not the place on the screen, which Qt
// arranges by platform.
struct ButtonSet {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton first;
    QMessageBox::StandardButton second;
};

// The mask drops icon and flags: a type of 0x34 is compared as 4 here and as 0x30 in icon_of.
ButtonSet buttons_of(unsigned type) {
    switch (type & 0xF) {
    case shell::MB_OKCANCEL: return {QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Cancel};
    case shell::MB_YESNOCANCEL:
        return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No};
    case shell::MB_YESNO: return {QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::No};
    case shell::MB_RETRYCANCEL:
        return {QMessageBox::Retry | QMessageBox::Cancel, QMessageBox::Retry, QMessageBox::Cancel};
    // With a single button, first and second are the same, so the default-button flag makes no
    // difference.
    default: return {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok};
    }
}

QMessageBox::Icon icon_of(unsigned type) {
    switch (type & 0xF0) {
    case shell::MB_ICONERROR: return QMessageBox::Critical;
    case shell::MB_ICONQUESTION: return QMessageBox::Question;
    case shell::MB_ICONWARNING: return QMessageBox::Warning;
    case shell::MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int result_of(int button) {
    switch (button) {
    case QMessageBox::Ok: return shell::IDOK;
    case QMessageBox::Yes: return shell::IDYES;
    case QMessageBox::No: return shell::IDNO;
    case QMessageBox::Retry: return shell::IDRETRY;
    default: return shell::IDCANCEL;
    }
}

}  // namespace

int QtMessagePresenter::show(const std::string& text, unsigned type, unsigned) {
    const ButtonSet set = buttons_of(type);
    const QString shown = ui::qt_text(shell::with_line_breaks(text));
    // Before the main window shows (start-up's messages), a box owned by it
    // would be placed over where it is not yet: at the screen's corner.
    QMessageBox box(icon_of(type), QApplication::applicationDisplayName(), shown, set.buttons,
                    ui::shown_owner(parent_));
    // For Yes/No/Cancel with the flag set, Enter answers No.
    box.setDefaultButton((type & shell::MB_DEFBUTTON2) ? set.second : set.first);
    return result_of(box.exec());
}
