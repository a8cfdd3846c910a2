/*
 * Guides the operator through putting in or taking out the reference tool by hand. The first step
 * waits for the E-Stop to be pressed, then the drawbar is switched, and the second step waits for
 * the E-Stop to be released and the door closed. Both steps share a base that polls the control on
 * a timer and enables Continue only while the derived CanContinue agrees.
 * run_reference_tool_wizard keeps the order and sets the stop code if the sequence is not
 * completed.
 */
#include "control/tooling/ui/atc_wizard_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/kernel/core/stop_codes.h"
#include "control/services/language/translate.h"
#include "platform/log/safe_format.h"
#include "control/tooling/atc_texts.h"
#include "ui/controls/control_id.h"
#include "ui/controls/make_control.h"

namespace {

constexpr uint32_t kEstopBit = 0x1;
constexpr uint32_t kDoorOpenBit = 0x2;
// Tested against the live status's state word, whereas the two bits above belong to its interlocks
// word.
constexpr uint32_t kDoorOverride = 0x200;

}  // namespace

CATCWizStep::CATCWizStep(int templateId, ControlContext* ctx, bool insert, QWidget* parent)
    : CDlgBase(templateId, parent, ctx), ctx_(ctx), insert_(insert) {
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(this);
    text_->setWordWrap(true);
    text_->setMinimumWidth(360);
    ui::set_control_id(text_, kTextId);
    layout->addWidget(text_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    continue_ = ui::make_control<QPushButton>(this, "C&ontinue", 1);
    cancel_ = ui::make_control<QPushButton>(this, "Cancel", 2);
    row->addWidget(continue_);
    row->addWidget(cancel_);
    layout->addLayout(row);
    // Stays disabled until a Poll has found the step's condition fulfilled.
    continue_->setEnabled(false);
}

bool CATCWizStep::ContinueEnabled() const { return continue_->isEnabled(); }

// The condition is tested anew on each tick, so Continue is disabled again if it stops holding.
// The focus follows it, so the keyboard acts on Cancel until continuing is possible.
void CATCWizStep::Poll() {
    if (ctx_) ctl_poll(ctx_);
    const bool can = ctx_ && CanContinue();
    continue_->setEnabled(can);
    (can ? continue_ : cancel_)->setFocus();
    // The cycle start input works like pressing Continue. The click is queued so that the dialog
    // closes after Poll has returned.
    if (can && ctl_input_on(ctx_, kCycleStartInput))
        QMetaObject::invokeMethod(continue_, "click", Qt::QueuedConnection);
}

void CATCWizStep::timerEvent(QTimerEvent* event) {
    if (event->timerId() == timer_)
        Poll();
    else
        CDlgBase::timerEvent(event);
}

void CATCWizStep::showEvent(QShowEvent* event) {
    CDlgBase::showEvent(event);
    if (!timer_) timer_ = startTimer(kTimerMs);
    // Polls at once, so the buttons are right before the first timer tick.
    Poll();
}

void CATCWizStep::hideEvent(QHideEvent* event) {
    if (timer_) killTimer(timer_);
    // Cleared so that showEvent starts a new timer the next time.
    timer_ = 0;
    CDlgBase::hideEvent(event);
}

CATCWizAction::CATCWizAction(ControlContext* ctx, bool insert, QWidget* parent)
    : CATCWizStep(kTemplateId, ctx, insert, parent) {
    setWindowTitle("Reference Tool Insert/Remove");
    text_->setText(QString::fromStdString(atc_text(insert ? IDS_ATC_REF_INSERT_TEXT : IDS_ATC_REF_REMOVE_TEXT)));
    auto* note = new QLabel("You MUST press the E-Stop button before you can Continue.", this);
    ui::set_control_id(note, 1716);
    // Index 1 puts the note between the text and the button row. The cast relies on the base
    // constructor having installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, note);
}

bool CATCWizAction::CanContinue() const { return (ctl_live_status(ctx_).interlocks & kEstopBit) != 0; }

CATCWizContinue::CATCWizContinue(ControlContext* ctx, bool insert, QWidget* parent)
    : CATCWizStep(kTemplateId, ctx, insert, parent) {
    setWindowTitle("Ready to Continue...");
    // The format is translated before it is filled, so one translation
    // serves both words; the filled word is translated on its own.
    std::string format = "Once the Reference Tool has been %s: Close the door, and Release the machine's E-Stop.";
    shell::translate_app_string(format);
    text_->setText(QString::fromStdString(
        platform::format_message(format, {atc_text(insert ? IDS_ATC_INSERTED : IDS_ATC_REMOVED)})));
}

// Needs the E-Stop released, and the door closed or overridden. Interlocks 0x2 pass only if state
// contains 0x200; interlocks 0x3 fail whatever the state.
bool CATCWizContinue::CanContinue() const {
    const ControlLiveStatus live = ctl_live_status(ctx_);
    if (live.interlocks & kEstopBit) return false;
    return !(live.interlocks & kDoorOpenBit) || (live.state & kDoorOverride);
}

// The drives are enabled only here, once the operator continues; Cancel leaves them and the stop
// code alone.
void CATCWizContinue::accept() {
    ctl_set_stop_code(ctx_, STOP_NONE);
    ctl_enable_drives(ctx_, 1);
    QDialog::accept();
}

int run_reference_tool_wizard(ControlContext* ctx, int insert, QWidget* parent) {
    CATC* changer = ctl_tool_changer(ctx);
    bool done = false;
    CATCWizAction action(ctx, insert != 0, parent);
    // The conditions run from left to right, so the drawbar is switched only after the first step
    // was accepted: 0 to insert, 1 to remove. If SetDrawbar returns 0, the second step is skipped.
    if (changer && action.exec() == QDialog::Accepted && changer->SetDrawbar(insert ? 0 : 1)) {
        CATCWizContinue next(ctx, insert != 0, parent);
        done = next.exec() == QDialog::Accepted;
    }
    // A missing changer, a cancelled step or a failed drawbar all end here as an operator stop.
    if (!done && ctx) ctl_set_stop_code(ctx, STOP_OPERATOR);
    return done ? 1 : 0;
}
