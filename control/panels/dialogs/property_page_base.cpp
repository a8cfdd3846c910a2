/*
 * Gives a settings page the same core-driven handling as a dialog, on a plain QWidget without
 * closing buttons of its own. Events go to the core first, the first show runs OnInitDialog, and
 * leaving the page saves its controls through UpdateData.
 */
#include "control/panels/dialogs/property_page_base.h"

#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/dialogs/dialog_core.h"
#include "control/services/language/translate.h"
#include "ui/text/qt_strings.h"

// A caption id of 0 gives an empty caption without a string lookup. The caption is read once,
// here.
CPropertyPageBase::CPropertyPageBase(int templateId, unsigned captionId, QWidget* parent, ControlContext* context)
    : QWidget(parent),
      templateId_(templateId),
      caption_(captionId != 0 ? ui::qt_text(shell::load_res_string(captionId)) : QString()) {
    // Made in the body: the core's construction sends this widget a
    // child-added event, which must find core_ still null, not unset.
    core_ = new DialogCore(this, *this, [this](ui::WParam command, ui::LParam param) { OnCommand(command, param); });
    Attach(this, context);
}

bool CPropertyPageBase::UpdateData(bool save) {
    return core_->UpdateData(save, [this](DataExchange& dx) { DoDataExchange(dx); });
}

// The class's own OnControlCommand handles nothing, so the result is 0 unless a derived page
// overrides it.
int CPropertyPageBase::OnCommand(ui::WParam command, ui::LParam param) {
    OnEditNotify(command, param);
    return OnControlCommand(static_cast<int>(ui::low_word(command)), ui::high_word(command)) ? 1 : 0;
}

// This saves as well as checks: the members already hold the new entries before OnOK is called.
bool CPropertyPageBase::OnKillActive() { return UpdateData(true); }

void CPropertyPageBase::DoDataExchange(DataExchange&) {}

void CPropertyPageBase::OnInitDialog() {
    const std::vector<int> controls = TranslatedControls();
    core_->InitDialog([this](DataExchange& dx) { DoDataExchange(dx); }, DialogSection(), controls);
}

bool CPropertyPageBase::event(QEvent* event) {
    if (core_ && core_->HandleMessage(event)) return true;
    return QWidget::event(event);
}

void CPropertyPageBase::showEvent(QShowEvent* event) {
    if (core_->FirstShow()) OnInitDialog();
    QWidget::showEvent(event);
}

CPropertyPageBase::~CPropertyPageBase() { core_->Silence(); }
