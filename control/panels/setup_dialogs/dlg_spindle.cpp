/*
 * Carries spindle settings between the live controller status and a modal panel. OnInitDialog
 * copies the status into speed, disabled, reverse and step, DoDataExchange moves those members to
 * the controls, and OnControlCommand routes clicks back to the controller. Typed speeds arrive
 * through ApplySpeed and scroll bar moves through OnScroll; both end in SendSpeed, which clamps,
 * sends and redraws the field and the bar together. The bar counts in units of step rpm, so step
 * has to be set before a speed is divided by it. While the dialog is open a timer keeps the
 * override display current through RefreshOverride.
 */
#include "control/panels/setup_dialogs/dlg_spindle.h"

#include <QRadioButton>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "control/kernel/machine/control_status.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/parse/expression.h"
#include "control/kernel/core/geometry.h"
#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/dialogs/dialog_core.h"
#include "control/panels/setup_dialogs/setup_rules.h"
#include "control/panels/setup_dialogs/setup_widgets.h"
#include "control/services/language/translate.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"
#include "ui/text/qt_strings.h"

namespace {
constexpr int kSpeedGroup = 1744, kStateGroup = 1745;
// Output numbers passed to ctl_set_output: 0 switches the spindle, 8 selects its direction.
constexpr int kSpindleOutput = 0, kDirectionOutput = 8;
// Bit of the status capabilities; the Reverse box is shown only when it is set.
constexpr uint32_t kReversibleSpindle = 0x8;
}  // namespace

// One shared object, built on the first call and handed out by reference, so hooks assigned
// through it are seen by dialogs opened later.
SpindleFaultReset& spindle_fault_reset() {
    static SpindleFaultReset reset;
    return reset;
}

// Builds the controls only; values and visibility come later in OnInitDialog. The 0 % notice and
// the fault button start hidden and appear when the status calls for them.
CDlgSpindle::CDlgSpindle(int templateId, QWidget* parent, ControlContext* context)
    : CDlgBase(templateId, parent, context) {
    setWindowTitle("Setup Spindle");
    SetHelpTopic(kHelpIndex);
    auto* speedGroup = new QGroupBox("&Spindle Speed (RPM):", this);
    ui::set_control_id(speedGroup, kSpeedGroup);
    auto* speedGrid = new QGridLayout(speedGroup);
    speedGrid->addWidget(setup_ui::edit(this, kSpeedEdit), 0, 0, 1, 2);
    scroll_ = new QScrollBar(Qt::Horizontal, this);
    ui::set_control_id(scroll_, kScroll);
    speedGrid->addWidget(scroll_, 1, 0, 1, 2);
    speedGrid->addWidget(setup_ui::label(this, "(min)", kMinLabel), 2, 0, Qt::AlignLeft);
    speedGrid->addWidget(setup_ui::label(this, "(max)", kMaxLabel), 2, 1, Qt::AlignRight);
    auto* notice = setup_ui::label(this, "You cannot set the spindle speed when the Override is set to 0%", kNotice);
    notice->setWordWrap(true);
    notice->hide();
    speedGrid->addWidget(notice, 3, 0, 1, 2);
    speedGrid->addWidget(setup_ui::button(this, "R&eset Override to 100%", kResetOverride), 4, 0, 1, 2);

    auto* stateGroup = new QGroupBox("Spindle State:", this);
    ui::set_control_id(stateGroup, kStateGroup);
    auto* stateRow = new QHBoxLayout(stateGroup);
    stateRow->addWidget(setup_ui::button(this, "&On", kOn));
    stateRow->addWidget(setup_ui::button(this, "O&ff", kOff));

    auto* buttons = new QHBoxLayout;
    auto* fault = setup_ui::button(this, "Reset Spindle Fa&ult...", kResetFault);
    fault->hide();
    buttons->addWidget(fault);
    buttons->addStretch(1);
    auto* done = setup_ui::button(this, "Do&ne", kDone);
    buttons->addWidget(done);
    buttons->addWidget(setup_ui::button(this, "&Help", IDHELP_CONTROL));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(speedGroup);
    layout->addWidget(stateGroup);
    layout->addWidget(setup_ui::check(this, "&Reverse Direction", kReverse));
    layout->addWidget(setup_ui::check(this, "&Disable (don't allow turning spindle on)", kDisable));
    layout->addLayout(buttons);
    // Listens to actionTriggered rather than valueChanged because setValue does not emit it, so
    // the setValue in SendSpeed cannot come back here as a user scroll.
    connect(scroll_, &QScrollBar::actionTriggered, this, [this](int action) { OnScroll(action); });
}

// The members are loaded before the base handler runs because DoDataExchange shows them and
// divides by step. Only then are single controls enabled, hidden or positioned.
void CDlgSpindle::OnInitDialog() {
    ControlContext* ctx = Context();
    // The result is 1 or 10, never 0, which keeps the divisions by step valid.
    step = spindle_scroll_step(ctl_live_status(ctx).minSpindleSpeed, ctl_live_status(ctx).maxSpindleSpeed);
    speed = static_cast<int>(std::lround(ctl_live_status(ctx).spindleSpeed));
    disabled = ctl_live_status(ctx).HasRunFlags(RUN_SPINDLE_DISABLED) ? 1 : 0;
    reverse = ctl_output_is_on(ctx, kDirectionOutput) ? 1 : 0;
    CDlgBase::OnInitDialog();
    setup_ui::enable_control(this, kOn, !disabled);
    setup_ui::show_control(this, kReverse, (ctl_live_status(ctx).capabilities & kReversibleSpindle) != 0);
    {
        const QSignalBlocker quiet(scroll_);
        // Integer division drops the remainder: 2505 rpm at step 10 puts the bar at 250, while the
        // field still shows 2505.
        scroll_->setValue(speed / step);
    }
    RefreshOverride();
    // The hook is tested before it is called, since calling an empty std::function throws.
    const SpindleFaultReset& fault = spindle_fault_reset();
    setup_ui::show_control(this, kResetFault,
                           ctl_live_status(ctx).kind == KIND_NEXTMOVE && fault.canReset && fault.canReset(ctx));
    // The override can change while the dialog is open, so it is polled once per kRefreshMs. With
    // kNoOverrideFlag set the single RefreshOverride above is enough.
    if (!(ctl_live_status(ctx).state & kNoOverrideFlag)) {
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, [this] { RefreshOverride(); });
        timer_->start(kRefreshMs);
    }
}

void CDlgSpindle::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, kSpeedEdit, speed);
    DDX_Check(dx, kDisable, disabled);
    DDX_Check(dx, kReverse, reverse);
    // Saving only reads the three members back; the labels and the bar's range are set when
    // loading.
    if (dx.saving) return;
    const ControlContext* ctx = Context();
    const int minimum = static_cast<int>(ctl_live_status(ctx).minSpindleSpeed),
              maximum = static_cast<int>(ctl_live_status(ctx).maxSpindleSpeed);
    if (auto* l = ui::find_control_as<QLabel>(this, kMaxLabel)) l->setNum(maximum);
    if (auto* l = ui::find_control_as<QLabel>(this, kMinLabel)) l->setNum(minimum);
    const QSignalBlocker quiet(scroll_);
    // The range is in scroll units: 100 to 5000 rpm at step 10 gives 10 to 500, a page of 49 units
    // (490 rpm) and a line of 25 units (250 rpm). The page is held to at least 1 because a narrow
    // range would otherwise divide down to 0.
    scroll_->setRange(minimum / step, maximum / step);
    scroll_->setSingleStep(kSpindleLineUnits);
    scroll_->setPageStep(std::max(1, (maximum / step - minimum / step) / 10));
}

// Swaps the speed controls for the notice while the override is 0 within the geometry tolerance.
// Reset is enabled only if overrides are allowed and the value is off 100 % by more than that
// tolerance.
void CDlgSpindle::RefreshOverride() {
    const ControlContext* ctx = Context();
    const double tolerance = geo_tolerance();
    const bool stopped = std::fabs(ctl_live_status(ctx).spindleOverride) <= tolerance;
    for (int id : {kSpeedEdit, kScroll, kMinLabel, kMaxLabel}) setup_ui::show_control(this, id, !stopped);
    setup_ui::show_control(this, kNotice, stopped);
    setup_ui::enable_control(this, kResetOverride,
                             !(ctl_live_status(ctx).state & kNoOverrideFlag) &&
                                 std::fabs(ctl_live_status(ctx).spindleOverride - 1.0) > tolerance);
}

// Common end of both ways to set a speed. The clamp needs the minimum speed not to exceed the
// maximum. The member is updated first because the bar and UpdateData(false) both draw from it.
void CDlgSpindle::SendSpeed(int rpm) {
    ControlContext* ctx = Context();
    speed = std::clamp(rpm, static_cast<int>(ctl_live_status(ctx).minSpindleSpeed),
                       static_cast<int>(ctl_live_status(ctx).maxSpindleSpeed));
    ctl_set_spindle_speed(ctx, speed);
    {
        const QSignalBlocker quiet(scroll_);
        scroll_->setValue(speed / step);
    }
    // Rewrites the two check boxes as well as the field, so disabled and reverse must already
    // match the controller; their handlers update them on each toggle.
    UpdateData(false);
}

// Sends the leading whole number of the text, so "1200.7" becomes 1200. The field is rewritten by
// SendSpeed, which replaces what was typed with the speed actually sent.
void CDlgSpindle::ApplySpeed() {
    auto* edit = ui::find_control_as<QLineEdit>(this, kSpeedEdit);
    if (!edit) return;
    const std::string text = ui::std_text(edit->text());
    int rpm = std::atoi(text.c_str());
    if (rpm == 0) {
        // Not a number, unless the text really means 0: keep the speed.
        int error = 0;
        // atoi gives 0 both for a real zero and for text it cannot read. "0.5" also gives 0 but
        // evaluates to a non-zero value, so the present speed is sent again; a real 0 goes on and
        // is clamped to the minimum.
        const double value = evaluate_expression(text, error);
        if (error != 0 || value != 0) rpm = speed;
    }
    SendSpeed(rpm);
}

void CDlgSpindle::OnScroll(int action) {
    // Qt emits actionTriggered after moving sliderPosition but before updating value, so the
    // handled actions read sliderPosition; value would still be the old place.
    int position = scroll_->value();
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderSingleStepSub:
    case QAbstractSlider::SliderPageStepAdd:
    case QAbstractSlider::SliderPageStepSub:
    case QAbstractSlider::SliderMove: position = scroll_->sliderPosition(); break;
    default: return;
    }
    position = std::clamp(position, scroll_->minimum(), scroll_->maximum());
    // Back from scroll units to rpm: position 250 at step 10 is 2500.
    SendSpeed(position * step);
}

// When disabling, the spindle output is switched off before the flag is set, so a turning spindle
// is not left on while On is greyed out. Enabling again does not start it.
void CDlgSpindle::ToggleDisable() {
    ControlContext* ctx = Context();
    if (!ctl_live_status(ctx).HasRunFlags(RUN_SPINDLE_DISABLED)) ctl_set_output(ctx, kSpindleOutput, 0);
    ctl_set_run_flags(ctx, RUN_SPINDLE_DISABLED, ctl_live_status(ctx).HasRunFlags(RUN_SPINDLE_DISABLED) ? 0 : 1);
    // Read back from the status rather than flipped, so the member and the On button follow what
    // the controller holds.
    disabled = ctl_live_status(ctx).HasRunFlags(RUN_SPINDLE_DISABLED) ? 1 : 0;
    setup_ui::enable_control(this, kOn, !disabled);
}

// Both hooks are checked for being empty before use; without a reported fault the user just gets
// the message.
void CDlgSpindle::ResetFault() {
    ControlContext* ctx = Context();
    const SpindleFaultReset& fault = spindle_fault_reset();
    if (fault.isFaulted && fault.isFaulted(ctx) && fault.resetDialog) {
        fault.resetDialog(ctx, this);
        return;
    }
    shell::message_box_tr("Spindle is not currently faulted.", shell::MB_OK);
}

// Returns true for what it handled and leaves the rest to the base class. Leaving the speed field
// commits its text, without Enter being needed.
bool CDlgSpindle::OnControlCommand(int id, unsigned notification) {
    ControlContext* ctx = Context();
    if (id == kSpeedEdit && notification == ui::EN_KILLFOCUS) {
        ApplySpeed();
        return true;
    }
    if (notification != ui::BN_CLICKED) return CDlgBase::OnControlCommand(id, notification);
    switch (id) {
    case kOn: ctl_set_output(ctx, kSpindleOutput, 1); return true;
    case kOff: ctl_set_output(ctx, kSpindleOutput, 0); return true;
    case kDisable: ToggleDisable(); return true;
    case kReverse:
        // The new direction comes from the member, not from the check box, so the member has to be
        // right when the dialog opens.
        reverse = reverse ? 0 : 1;
        ctl_set_output(ctx, kDirectionOutput, reverse);
        return true;
    case kResetOverride:
        ctl_set_spindle_override(ctx, 1.0);
        RefreshOverride();
        return true;
    case kResetFault: ResetFault(); return true;
    case kDone:
        ApplySpeed();
        // Calls QDialog::accept directly because this class's accept() would keep the dialog open
        // while the speed field has the focus.
        QDialog::accept();
        return true;
    default: return CDlgBase::OnControlCommand(id, notification);
    }
}

// Enter in the speed field applies the speed and selects the rewritten text, ready for another
// entry; with the focus elsewhere it closes the dialog.
void CDlgSpindle::accept() {
    auto* edit = ui::find_control_as<QLineEdit>(this, kSpeedEdit);
    if (edit && edit->hasFocus()) {
        ApplySpeed();
        edit->selectAll();
        return;
    }
    QDialog::accept();
}

// Keypad Enter carries KeypadModifier and still counts as plain; Enter with Ctrl, Shift or Alt
// goes to the base class.
void CDlgSpindle::keyPressEvent(QKeyEvent* event) {
    // The dialog has no default button (Done would close even from the speed
    // field), so Enter goes to accept(), which decides by the focus.
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->key() == Qt::Key_Enter && event->modifiers() == Qt::KeypadModifier);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        accept();
        return;
    }
    CDlgBase::keyPressEvent(event);
}

// The minimum and maximum labels are not listed, as DoDataExchange fills them with numbers.
std::vector<int> CDlgSpindle::TranslatedControls() const {
    return {kSpeedGroup, kStateGroup, kResetOverride, kOn, kOff, kReverse, kDisable, kNotice, kResetFault, kDone};
}

// The context was fixed at construction, so the argument has no effect here.
int CDlgSpindle::RunModal(ControlContext* ctx) {
    (void)ctx;
    return exec();
}

// A null context returns 0, the same value as a rejected dialog. Without a parent the active
// window is used, so the dialog opens over it.
int spindle_dialog(ControlContext* ctx, QWidget* parent) {
    if (ctx == nullptr) return 0;
    CDlgSpindle dialog(CDlgSpindle::kStandardTemplate, parent ? parent : QApplication::activeWindow(), ctx);
    return dialog.RunModal(ctx);
}
