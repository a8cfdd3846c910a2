/*
 * Builds two modal password forms and returns what was typed in them. Each constructor gives its
 * fields control ids, and DoDataExchange ties those ids to the public members. The base class runs
 * that exchange at the first show and on OK, so the members are filled before exec() returns
 * Accepted. Any other ending gives nullopt, which keeps a cancelled dialog apart from an accepted
 * empty text.
 */
#include "control/panels/dialogs/dlg_password.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/dialogs/dialog_core.h"
#include "ui/controls/control_id.h"

namespace {

// The first id serves both dialogs. Each translates from its own section, so ids need to differ
// only within one dialog.
constexpr int kLabelIds[] = {1744, 1745, 1747, 1748};

// The length limit also cuts pasted text, so no longer password can reach the exchange.
QLineEdit* hidden_field(QWidget* dialog, int id) {
    auto* field = new QLineEdit(dialog);
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(static_cast<int>(shell::PasswordDialogs::kMaxPasswordLength));
    ui::set_control_id(field, id);
    return field;
}

QLabel* label(QWidget* dialog, const char* text, int id) {
    auto* l = new QLabel(QString::fromUtf8(text), dialog);
    ui::set_control_id(l, id);
    return l;
}

QHBoxLayout* ok_cancel(QWidget* dialog) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton("OK", dialog);
    ui::set_control_id(ok, IDOK_CONTROL);
    // Enter presses OK. Buttons in a QDialog are auto-default, so Cancel gives that up below;
    // otherwise it would take over Enter while it has the focus.
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", dialog);
    ui::set_control_id(cancel, IDCANCEL_CONTROL);
    cancel->setAutoDefault(false);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

}  // namespace

CDlgEnterPassword::CDlgEnterPassword(QWidget* parent) : CDlgBase(kTemplateId, parent) {
    setWindowTitle("Password");
    auto* form = new QFormLayout;
    form->addRow(label(this, "Enter the administrator &password:", kLabelIds[0]), hidden_field(this, kPasswordId));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(ok_cancel(this));
}

// The direction is carried by dx: this one line fills the field at the first show and reads it
// back on OK.
void CDlgEnterPassword::DoDataExchange(DataExchange& dx) { DDX_Text(dx, kPasswordId, password); }

std::vector<int> CDlgEnterPassword::TranslatedControls() const {
    return {kLabelIds[0], IDOK_CONTROL, IDCANCEL_CONTROL};
}

CDlgSetPassword::CDlgSetPassword(QWidget* parent) : CDlgBase(kTemplateId, parent) {
    setWindowTitle("Set Password");
    auto* form = new QFormLayout;
    form->addRow(label(this, "&Current Password:", kLabelIds[0]), hidden_field(this, kCurrentId));
    form->addRow(label(this, "&New Password:", kLabelIds[1]), hidden_field(this, kNewId));
    form->addRow(label(this, "&Verify Password:", kLabelIds[2]), hidden_field(this, kVerifyId));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label(this, "A password has at most 32 characters; letters are case-sensitive.", kLabelIds[3]));
    layout->addLayout(form);
    layout->addLayout(ok_cancel(this));
}

// The three texts are carried over as typed; a new password that differs from its repetition is
// not refused here.
void CDlgSetPassword::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, kCurrentId, change.current);
    DDX_Text(dx, kNewId, change.new_password);
    DDX_Text(dx, kVerifyId, change.verify);
}

std::vector<int> CDlgSetPassword::TranslatedControls() const {
    return {kLabelIds[0], kLabelIds[1], kLabelIds[2], kLabelIds[3], IDOK_CONTROL, IDCANCEL_CONTROL};
}

// The dialog lives on the stack, so the text is copied into the result before the dialog is
// destroyed.
std::optional<std::string> QtPasswordDialogs::enter_password() {
    CDlgEnterPassword dialog(parent_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.password;
}

std::optional<shell::PasswordDialogs::Change> QtPasswordDialogs::change_password() {
    CDlgSetPassword dialog(parent_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.change;
}
