/*
 * Routes a dialog's events, button clicks and edit notifications through a DialogCore, which holds
 * a callback into OnCommand. The first show runs OnInitDialog, which hands the core the data
 * exchange, the section and the control list. OK runs the same exchange in the saving direction
 * and closes only when it succeeds.
 */
#include "control/panels/dialogs/dlg_base.h"

#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/dialogs/dialog_core.h"
#include "control/panels/help/context_help.h"
#include "ui/messages/message_ids.h"

CDlgBase::CDlgBase(int templateId, QWidget* parent, ControlContext* context)
    : QDialog(parent), templateId_(templateId) {
    // Made in the body: the core's construction sends this widget a
    // child-added event, which must find core_ still null, not unset.
    core_ = new DialogCore(this, *this, [this](ui::WParam command, ui::LParam param) { OnCommand(command, param); });
    Attach(this, context);
}

bool CDlgBase::UpdateData(bool save) {
    return core_->UpdateData(save, [this](DataExchange& dx) { DoDataExchange(dx); });
}

int CDlgBase::OnCommand(ui::WParam command, ui::LParam param) {
    OnEditNotify(command, param);
    return OnControlCommand(static_cast<int>(ui::low_word(command)), ui::high_word(command)) ? 1 : 0;
}

bool CDlgBase::OnControlCommand(int id, unsigned notification) {
    if (notification != ui::BN_CLICKED) return false;
    switch (id) {
    case IDOK_CONTROL: accept(); return true;
    case IDCANCEL_CONTROL: reject(); return true;
    case IDHELP_CONTROL:
        // With no topic set the click counts as unhandled, so OnCommand returns 0.
        if (helpTopic_ == 0) return false;
        open_context_help(helpTopic_);
        return true;
    default: return false;
    }
}

void CDlgBase::accept() {
    // QDialog::accept() is what closes the dialog, so a refused entry leaves it open with its
    // fields as typed.
    if (UpdateData(true)) QDialog::accept();
}

void CDlgBase::DoDataExchange(DataExchange&) {}

void CDlgBase::OnInitDialog() {
    const std::vector<int> controls = TranslatedControls();
    core_->InitDialog([this](DataExchange& dx) { DoDataExchange(dx); }, DialogSection(), controls);
}

bool CDlgBase::event(QEvent* event) {
    // F1 in a dialog with a help topic opens that topic, as its Help button does.
    if (is_help_key(event) && helpTopic_ != 0) {
        open_context_help(helpTopic_);
        return true;
    }
    if (core_ && core_->HandleMessage(event)) return true;
    return QDialog::event(event);
}

void CDlgBase::showEvent(QShowEvent* event) {
    if (core_->FirstShow()) OnInitDialog();
    QDialog::showEvent(event);
}

// The child widgets outlive this body: QWidget's destructor deletes them, when the members and
// overrides of this class are already gone.
CDlgBase::~CDlgBase() { core_->Silence(); }
