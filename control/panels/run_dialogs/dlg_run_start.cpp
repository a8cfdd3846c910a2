/*
 * Lets the operator pick a program and a start line, and confirms by OK or by the machine's start
 * input. OnInitDialog sets the texts, fills the list and starts the timer; each tick runs
 * PollStartInput, which posts an OK click when the input goes on, so both ways take the same path.
 * accept() then turns the selected list item back into a document. The setters must be called
 * before the dialog is shown, because the list and the settings buttons are set up from their
 * values at that point.
 */
#include "control/panels/run_dialogs/dlg_run_start.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <type_traits>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/dialogs/dialog_core.h"
#include "control/panels/run_dialogs/run_dialog_strings.h"
#include "control/panels/run_dialogs/run_settings_command.h"
#include "control/services/common/string_table.h"
#include "control/services/security/command_access_table.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"
#include "ui/text/qt_strings.h"

namespace {

constexpr int kRunHelpIndex = 2;
constexpr int kVerifyHelpIndex = 3;

// Creates a control and gives it the id by which find_control and the data exchange reach it
// later. The text applies to labels and buttons; for other types the branch is dropped at compile
// time, so a combo box, which has no setText, still compiles.
template <class T>
T* add_control(QWidget* dialog, int id, const char* text = nullptr) {
    auto* control = new T(dialog);
    ui::set_control_id(control, id);
    if constexpr (std::is_base_of_v<QLabel, T> || std::is_base_of_v<QAbstractButton, T>) {
        if (text != nullptr) control->setText(QString::fromUtf8(text));
    }
    return control;
}

QString text_of(unsigned id) { return ui::qt_text(shell::res_string_raw(id)); }

}  // namespace

CDlgRunStart::CDlgRunStart(RunDocument* document, int32_t startLine, int verify, QWidget* parent,
                           ControlContext* context)
    : CDlgBase(kTemplateId, parent, context), document_(document), startLine_(startLine), verify_(verify) {
    SetHelpTopic(verify ? kVerifyHelpIndex : kRunHelpIndex);

    auto* programLabel = add_control<QLabel>(this, kProgramLabelId, "&Program:");
    list_ = add_control<QComboBox>(this, kProgramListId);
    list_->setMinimumWidth(320);
    programLabel->setBuddy(list_);
    auto* lineLabel = add_control<QLabel>(this, kStartLineLabelId, "Start at &Line");
    auto* line = add_control<QLineEdit>(this, kStartLineId);
    lineLabel->setBuddy(line);

    auto* fields = new QGridLayout;
    fields->addWidget(programLabel, 0, 0);
    fields->addWidget(list_, 0, 1);
    fields->addWidget(lineLabel, 1, 0);
    fields->addWidget(line, 1, 1);

    auto* settings = new QHBoxLayout;
    settings->addWidget(add_control<QPushButton>(this, kRunSettingsId, "R&un Settings..."));
    settings->addWidget(add_control<QPushButton>(this, kVerifySettingsId, "V&erify Settings..."));
    settings->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // OK has no text yet because it depends on run or verify; OnInitDialog sets it.
    auto* ok = add_control<QPushButton>(this, IDOK_CONTROL);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(add_control<QPushButton>(this, IDCANCEL_CONTROL, "Cancel"));
    buttons->addWidget(add_control<QPushButton>(this, IDHELP_CONTROL, "&Help"));
    // Without this, a focused settings button would become the default and take Enter away from
    // OK. The explicit default set above stays.
    for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(settings);
    layout->addLayout(buttons);
}

// Hidden while still whole: hiding moves the focus out of the start line,
// and the dialog base reports that edit notification to this dialog.
CDlgRunStart::~CDlgRunStart() {
    // hide() below enters hideEvent, which calls StopTimer again; that second call finds the id at
    // 0 and does nothing.
    StopTimer();
    hide();
}

// The line stays 1-based here, as typed; run_start_program converts it.
void CDlgRunStart::DoDataExchange(DataExchange& dx) { DDX_Text(dx, kStartLineId, startLine_); }

std::vector<int> CDlgRunStart::TranslatedControls() const {
    return {kProgramLabelId, kStartLineLabelId, kRunSettingsId, kVerifySettingsId, IDOK_CONTROL, IDCANCEL_CONTROL};
}

void CDlgRunStart::OnInitDialog() {
    // Must come before the first text_of, which looks these texts up by number.
    panels::register_run_dialog_strings();
    CentreOverParent();
    // The translation below takes the caption and OK's text from here.
    setWindowTitle(text_of(verify_ ? panels::IDS_VERIFY_PROGRAM_CAPTION : panels::IDS_RUN_PROGRAM_CAPTION));
    if (auto* ok = ui::find_control_as<QPushButton>(this, IDOK_CONTROL))
        ok->setText(text_of(verify_ ? panels::IDS_VERIFY_PROGRAM_BUTTON : panels::IDS_RUN_PROGRAM_BUTTON));
    CDlgBase::OnInitDialog();
    FillProgramList();
    if (ControlContext* ctx = Context()) {
        // An input that is on already when the dialog opens confirms nothing.
        ctl_poll(ctx);
        startInputWasOn_ = ctl_input_on(ctx, kStartInput);
        // The timer starts only with a context, which is why PollStartInput uses Context() without
        // a null check.
        timerId_ = startTimer(kTimerPeriodMs);
    }
    EnableSettingsButtons();
}

void CDlgRunStart::CentreOverParent() {
    // The size must be settled first, since the centring works from it. Over a window whose frame
    // starts at x 100 and is 800 wide, a dialog 400 wide gets its left edge at 300.
    adjustSize();
    const QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    if (over == nullptr) return;
    QRect box = frameGeometry();
    box.moveCenter(over->frameGeometry().center());
    move(box.topLeft());
}

// The list holds the programs in their order. The preselected program is
// found by identity: matching its name as a prefix would pick "a.nc.bak"
// for "a.nc" or the first program for an untitled one.
void CDlgRunStart::FillProgramList() {
    list_->clear();
    // Stays 0 when no entry matches or no document was given, so the first program is then
    // selected.
    int selected = 0;
    for (size_t i = 0; i < documents_.size(); ++i) {
        // Each item carries its index in documents_, which accept() uses to find the document, so
        // two programs with the same name stay distinct.
        list_->addItem(ui::qt_text(documents_[i].name), static_cast<qulonglong>(i));
        if (documents_[i].document == document_ && selected == 0 && document_ != nullptr)
            selected = static_cast<int>(i);
    }
    if (list_->count() > 0) list_->setCurrentIndex(selected);
}

void CDlgRunStart::EnableSettingsButtons() {
    // A null access table allows everything; otherwise each settings button follows the permission
    // for the command it stands for.
    auto allowed = [this](unsigned id) { return access_ == nullptr || access_->IsAllowed(id) != 0; };
    if (auto* run = ui::find_control(this, kRunSettingsId)) run->setEnabled(allowed(ID_RUN_SETTINGS));
    if (auto* verify = ui::find_control(this, kVerifySettingsId)) {
        verify->setEnabled(allowed(kVerifySettingsCommand));
        const ControlContext* ctx = Context();
        // Three axes keep the button and four hide it; without a context there is no axis count
        // and it stays visible.
        verify->setVisible(ctx == nullptr || ctl_live_status(ctx).axisCount <= 3);
    }
}

bool CDlgRunStart::OnControlCommand(int id, unsigned notification) {
    if (notification == ui::BN_CLICKED) {
        if (id == kRunSettingsId) {
            run_settings_command(this, Context());
            return true;
        }
        if (id == kVerifySettingsId) {
            // mainWindow_ is a QPointer, so a window destroyed in the meantime is passed as null
            // and not as a dangling pointer.
            ui::send_window_message(mainWindow_, ui::WM_COMMAND, kVerifySettingsCommand, 0, this);
            return true;
        }
    }
    return CDlgBase::OnControlCommand(id, notification);
}

void CDlgRunStart::accept() {
    const QVariant item = list_->currentData();
    // An empty list has no current data; document_ then keeps the value given to the constructor,
    // which may be null.
    if (item.isValid()) {
        const auto index = static_cast<size_t>(item.toULongLong());
        if (index < documents_.size()) document_ = documents_[index].document;
    }
    // The choice is stored before the base runs, so Document() already holds it when exec()
    // returns.
    CDlgBase::accept();
}

void CDlgRunStart::timerEvent(QTimerEvent* event) {
    // Timers that belong to the base or to Qt are passed on, not taken for a polling tick.
    if (event->timerId() != timerId_) return CDlgBase::timerEvent(event);
    PollStartInput();
}

// The start input confirms when it goes on. Holding it on does not repeat
// the confirmation (a refused start line would otherwise be reported every
// tick). While another modal window (the run settings, a message) covers
// this one, the input is followed but confirms nothing.
void CDlgRunStart::PollStartInput() {
    ControlContext* ctx = Context();
    ctl_poll(ctx);
    const bool on = ctl_input_on(ctx, kStartInput);
    const bool wentOn = on && !startInputWasOn_;
    // Updated before the modal check, so a press made while another window covers this one is used
    // up. For readings off, on, on, off, on, an uncovered dialog confirms at the second and the
    // fifth.
    startInputWasOn_ = on;
    const QWidget* modal = QApplication::activeModalWidget();
    const bool covered = modal != nullptr && modal != this;
    // Posted and not called directly, so the tick finishes before the confirmation is handled.
    if (wentOn && !covered)
        ui::post_window_message(this, ui::WM_COMMAND, ui::make_wparam(IDOK_CONTROL, ui::BN_CLICKED), 0);
}

// Polling ends as soon as the dialog is hidden, so the start input cannot confirm a dialog that is
// no longer on screen.
void CDlgRunStart::hideEvent(QHideEvent* event) {
    StopTimer();
    CDlgBase::hideEvent(event);
}

void CDlgRunStart::StopTimer() {
    if (timerId_ == 0) return;
    killTimer(timerId_);
    // Zero marks "no timer", which makes repeated calls harmless and is what TimerId() reports.
    timerId_ = 0;
}
