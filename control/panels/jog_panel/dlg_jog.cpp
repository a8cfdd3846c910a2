/*
 * Runs the jog panel: it turns clicks, PC keys and the machine's own jog keys into axis motion
 * while the panel is active. Activate decides from the machine's state and the keyboard focus
 * whether the panel may be active, and SetActive makes the change. Arrow clicks call StartJog
 * directly, while actions waiting in the monitor's queue are taken one per OnJogPoll and mostly go
 * through OnJogKey. StartJog posts a poll message after each attempt, and a timer polls as well
 * while the panel is active. Step mode and speed stay unset until they are loaded or chosen.
 */
#include "control/panels/jog_panel/dlg_jog.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimerEvent>
#include <atomic>
#include <cstdio>

#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/machine/control_status.h"
#include "control/panels/buttons/jog_btn.h"
#include "control/panels/buttons/od_check_box.h"
#include "control/panels/dialogs/data_exchange.h"
#include "control/panels/jog/jog_key_table.h"
#include "control/panels/jog/jog_monitor.h"
#include "control/panels/jog_panel/jog_arrows.h"
#include "control/panels/jog_panel/jog_key_hook.h"
#include "control/panels/jog_panel/jog_refusal.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace {

std::atomic<bool> g_emulWheelActive{false};

// The index is the step mode itself: a click passes it to SelectStepMode and LightStepButtons
// compares it with stepMode_, so the order must follow STEP_A to STEP_CONTINUOUS.
constexpr int kStepButtons[] = {IDC_JOG_STEP_A, IDC_JOG_STEP_B, IDC_JOG_STEP_C, IDC_JOG_CONTINUOUS};
// The arrows of the fourth axis.
constexpr int kFourthAxisArrows[] = {1070, 1072};
constexpr uint32_t OPTION_HAS_WHEEL = 0x4;
constexpr uint32_t OPTION_WHEEL_JOG = 0x8;
constexpr int kJogBackground = 259;
constexpr QSize kArrowSize(40, 30);
// Below every control of the standard and the extended panel.
constexpr int kRefusalRow = 20;
constexpr int kRefusalLines = 3;  // the longest reason at the column's width
constexpr int kMinColumnWidth = 56;

// These values are the low byte of OnJogKey's state; kJogFromInputs is a flag combined with them.
enum JogKeyState : int { KEY_PRESSED = 0, KEY_RELEASED = 1, KEY_REPEATED = 2, KEY_FUNCTION = 3 };

int index_of(const int* ids, int count, int id) {
    for (int i = 0; i < count; ++i)
        if (ids[i] == id) return i;
    return -1;
}

}  // namespace

void set_emul_wheel_active(bool on) { g_emulWheelActive = on; }
bool emul_wheel_active() { return g_emulWheelActive; }

void show_for_fourth_axis(QWidget* window, bool shown, const ControlContext* ctx) {
    if (!window) return;
    window->setVisible(shown && ctx && ctl_live_status(ctx).axisCount > 3);
}

CDlgJog::CDlgJog(ControlContext* ctx, const std::filesystem::path& profile, QWidget* parent, CJogMonitor* monitor,
                 int templateId)
    : CScenicDialog(templateId, parent, ctx),
      ctx_(ctx),
      profile_(profile),
      monitor_(monitor ? monitor : &jog_monitor()) {
    setWindowTitle("Jog Control");
    setFocusPolicy(Qt::StrongFocus);
    SetBackground(kJogBackground);
    BuildControls();
    // The condition is false for an inactive panel and for the handwheel style. It reads members
    // through this, so the destructor removes the hook before they go.
    hook_ = std::make_unique<JogKeyHook>(this, JogHookTable::Panel,
                                         [this] { return active_ && jogStyle_ != JOG_STYLE_WHEEL; });
    hook_->Install();
    // Runs for the panel's whole life, unlike timer_, so a change of units reaches the fields of
    // an inactive panel too.
    unitsTimer_.start(kUnitsPollMs, this);
}

CDlgJog::~CDlgJog() {
    // Deactivating first stops a running jog and ends jog mode while the hook and the timers are
    // still in place.
    if (active_) SetActive(false);
    timer_.stop();
    unitsTimer_.stop();
    hook_->Remove();
    // A negative mode means that none was ever chosen; saving then would write unset choices over
    // the stored ones.
    if (stepMode_ >= 0) LoadSaveSettings(true);
}

CODCheckBox* CDlgJog::Button(int id) const { return ui::find_control_as<CODCheckBox>(this, id); }

void CDlgJog::BuildControls() {
    layout_ = new QGridLayout(this);
    // Tight rows: the panel shares its column with nothing and must leave
    // the frame room on small screens.
    layout_->setContentsMargins(6, 4, 6, 4);
    layout_->setVerticalSpacing(2);
    const char* stepTexts[] = {"A", "B", "C", "Cont"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new CODCheckBox(this);
        b->AttachBitmaps(kStepButtons[i], 0, 0, 0, ODS_NORMAL_CURSOR);
        b->setText(stepTexts[i]);
        layout_->addWidget(b, 0, i);
    }
    for (int i = 0; i < 3; ++i) AddValueField(kJogStepValues[i], settings_.steps[i], 1, i);
    const char* speedTexts[] = {"Slow", "Med", "Fast"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new CODCheckBox(this);
        b->AttachBitmaps(kJogSpeedButtons[i], 0, 0, 0, ODS_NORMAL_CURSOR);
        b->setText(speedTexts[i]);
        layout_->addWidget(b, 2, i);
    }
    auto* keypad = new CODCheckBox(this);
    keypad->AttachBitmaps(IDC_JOG_KEYPAD, 0, 0, 0, ODS_NORMAL_CURSOR);
    keypad->setText("KeyPad");
    layout_->addWidget(keypad, 2, 3);
    // The arrows keep the keypad's arrangement; Z on the right.
    AddJogArrow(1080, 7, 3, 1);
    AddJogArrow(1073, 10, 3, 3);
    AddJogArrow(1070, 8, 3, 2);
    AddJogArrow(1078, 3, 4, 0);
    AddJogArrow(1075, 5, 4, 2);
    AddJogArrow(1082, 1, 5, 1);
    AddJogArrow(1074, 9, 5, 3);
    AddJogArrow(1072, 2, 5, 2);
    for (int id : kFourthAxisArrows) show_for_fourth_axis(ui::find_control(this, id), true, ctx_);
    // Four equal columns: a value field must not squeeze the fourth column
    // until "Cont" and "KeyPad" lose letters.
    for (int c = 0; c < 4; ++c) {
        layout_->setColumnStretch(c, 1);
        layout_->setColumnMinimumWidth(c, kMinColumnWidth);
    }
    styleLabel_ = new QLabel("Jog", this);
    ui::set_control_id(styleLabel_, IDC_JOG_STYLE_LABEL);
    layout_->addWidget(styleLabel_, 6, 0, 1, 4);
    refusalLabel_ = new QLabel(this);
    refusalLabel_->setWordWrap(true);
    refusalLabel_->setStyleSheet("color: rgb(160, 0, 0);");
    // Its room is kept while no jog is refused: the panel's smallest size
    // (which the screen layouts give it) then holds the text when it comes.
    refusalLabel_->setMinimumHeight(kRefusalLines * refusalLabel_->fontMetrics().lineSpacing() + 4);
    QSizePolicy keepRoom = refusalLabel_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    refusalLabel_->setSizePolicy(keepRoom);
    refusalLabel_->hide();
    layout_->addWidget(refusalLabel_, kRefusalRow, 0, 1, 4);
    // A tall bar keeps its controls together at the top, not spread over it.
    layout_->setRowStretch(kRefusalRow + 1, 1);
}

// isHidden() asks whether the label itself was hidden, so the reason can be read even while the
// whole panel is off the screen.
QString CDlgJog::RefusalText() const { return refusalLabel_->isHidden() ? QString() : refusalLabel_->text(); }

void CDlgJog::AddValueField(int id, double value, int row, int column) {
    auto* edit = new QLineEdit(this);
    // A field takes its column's width; its own wish is far wider than a value.
    edit->setMinimumWidth(kMinColumnWidth);
    edit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setFrame(false);
    ui::set_control_id(edit, id);
    AddField(id, SF_LENGTH, value);
    layout_->addWidget(edit, row, column);
}

void CDlgJog::AddJogArrow(int id, int position, int row, int column) {
    auto* arrow = new CJogBtn(this);
    arrow->Attach(id, jog_arrow_for_position(ctx_, position));
    // The text carries the position: OnButtonPressed and GetToolTipText read it back with toInt(),
    // so another caption would change what the arrow jogs.
    arrow->setText(QString::number(position));
    arrow->setFixedSize(kArrowSize);
    arrows_.push_back(arrow);
    layout_->addWidget(arrow, row, column);
}

bool CDlgJog::HasHandWheel() const { return (ctl_live_status(ctx_).optionFlags & OPTION_HAS_WHEEL) != 0; }

// Jogging is barred during a verify and free when nothing runs. A running program must be paused,
// without the hold button, on a control that is able to jog in a pause.
bool CDlgJog::JoggingPossible() const {
    if (ctl_live_status(ctx_).HasRunFlags(RUN_VERIFY)) return false;
    if (!ctl_live_status(ctx_).HasRunFlags(RUN_RUNNING)) return true;
    return ctl_live_status(ctx_).HasRunFlags(RUN_PAUSED) && !ctl_live_status(ctx_).HasRunFlags(RUN_HOLD_BUTTON) &&
           ctl_live_status(ctx_).HasCapability(CAP_JOG_IN_PAUSE);
}

bool CDlgJog::FocusInside() const {
    const QWidget* focus = QApplication::focusWidget();
    // No focus widget at all counts as inside, so the panel stays active while the application has
    // no keyboard focus.
    return focus == nullptr || focus == this || isAncestorOf(focus) || emul_wheel_active();
}

// A request takes the focus and starts a budget of kFocusClaimTicks; calls without a request, made
// by each tick, spend it to ask again while the focus is still elsewhere. Once the budget is spent
// or the focus has arrived, a focus found elsewhere deactivates the panel at the next tick. When
// jogging becomes impossible the panel is deactivated wherever the focus is. The result tells
// whether the panel is active afterwards.
int CDlgJog::Activate(bool request) {
    bool target = false;
    if (!JoggingPossible()) {
        target = false;
    } else if (request) {
        if (!hasFocus() && !isAncestorOf(QApplication::focusWidget())) TakeFocus();
        focusClaimTicks_ = kFocusClaimTicks;
        target = true;
    } else if (active_ && !FocusInside() && focusClaimTicks_ > 0) {
        --focusClaimTicks_;
        TakeFocus();
        target = true;
    } else {
        if (hasFocus() || isAncestorOf(QApplication::focusWidget())) focusClaimTicks_ = 0;  // the focus arrived
        target = active_ && FocusInside();
    }
    if (target != (active_ != 0)) SetActive(target);
    return active_;
}

void CDlgJog::TakeFocus() {
    // A floating bar is a window of its own: a widget there gets the keyboard
    // only while its window is the active one, so the window is asked to
    // become active, as a click on it would make it. The window system may
    // answer later; the focus goes to the panel when it does.
    QWidget* own = window();
    if (own != QApplication::activeWindow()) own->activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void CDlgJog::SetActive(bool on) {
    if (on) {
        active_ = 1;
        monitor_->SetEnabled(ctx_, 1);
        // The values are loaded before the feed and the step are sent below, so the control gets
        // the ones just read.
        load_jog_values(profile_, settings_);
        UpdateData(false);
        ctl_set_run_flags(ctx_, RUN_JOG_MODE, 1);
        if (HasHandWheel() && jogStyle_ == JOG_STYLE_WHEEL) ctl_set_option_flags(ctx_, OPTION_WHEEL_JOG, 1);
        ctl_enter_jog_mode(ctx_);
        if (speedIndex_ >= 0) ctl_set_linear_feed(ctx_, settings_.speeds[speedIndex_]);
        UpdateJogStep();
        timer_.start(kTimerMs, this);
    } else {
        // The stop goes out while jog mode is still on; once timer_ is stopped, no tick would
        // check a continuous jog any more.
        StartJog(kJogStopPosition);
        active_ = 0;
        focusClaimTicks_ = 0;
        monitor_->SetEnabled(ctx_, 0);
        ctl_set_run_flags(ctx_, RUN_JOG_MODE, 0);
        ctl_leave_jog_mode(ctx_);
        timer_.stop();
    }
    if (CODCheckBox* keypad = Button(IDC_JOG_KEYPAD)) keypad->SetChecked(active_);
}

void CDlgJog::UpdateJogStep() {
    // Continuous mode and the unset mode have no step length, so nothing is sent for them.
    if (stepMode_ >= 0 && stepMode_ < STEP_CONTINUOUS) ctl_set_jog_step(ctx_, settings_.steps[stepMode_]);
}

// Returns jog_start's result, so 0 also stands for a stop, a position out of range and a jog held
// back for a stated reason. It clears fromInputs_ at once and continuousCheck_ on a successful
// start, so a caller that wants the held key watched must set both afterwards.
int CDlgJog::StartJog(int position) {
    fromInputs_ = false;
    int refused = 0;
    if (!jog_stop_or_abort(ctx_, motion_, position) && position >= 0 && position < 32) {
        const uint8_t negative = ctl_live_status(ctx_).quadrantNeg[position];
        // The full mask and the one left by the limit filter both go into the reason; the jog
        // starts only when an axis is left and no reason is given.
        const uint8_t axes = ctl_filter_limited_axes(ctx_, ctl_live_status(ctx_).quadrantAxes[position], negative);
        const std::string refusal =
            jog_refusal_reason(ctx_, ctl_live_status(ctx_).quadrantAxes[position], axes, negative);
        // The stop key (no axes) leaves the last reason standing.
        if (ctl_live_status(ctx_).quadrantAxes[position] != 0) {
            refusalLabel_->setText(QString::fromStdString(refusal));
            refusalLabel_->setVisible(!refusal.empty());
        }
        if (axes && refusal.empty()) {
            UpdateJogStep();
            refused = jog_start(ctx_, motion_, axes, negative);
            if (!refused) continuousCheck_ = false;
        }
    }
    // Posted after a stop or a refusal as well, so the motion is polled without waiting for the
    // next timer tick.
    ui::post_window_message(this, ui::UWM_JOG_POLL, 0, 0);
    return refused;
}

// One round polls the motion, takes one queued action and then checks whether moving axes must
// stop. A continuous jog has its key looked at in each round, so it ends even if the release never
// came as an action. With the handwheel style only the motion is polled, and queued actions stay
// where they are.
void CDlgJog::OnJogPoll() {
    jog_poll(ctx_, motion_);
    if (jogStyle_ == JOG_STYLE_WHEEL) return;
    DispatchJogAction();
    if (motion_.moving) {
        if (jog_abort_at_limit(ctx_, motion_)) return;
        if (motion_.stopPending) StartJog(kJogStopPosition);
        if (continuousCheck_) {
            // The source that began the jog is the one asked: the monitor for its queued keys, the
            // hook otherwise.
            const bool held = fromInputs_ ? monitor_->IsJogKeyActive() != 0 : hook_->AnyJogKeyDown();
            if (!held) StartJog(kJogStopPosition);
        }
    }
    motion_.stopPending = false;
}

// Takes at most one action per call. Press codes above 64 are ids and not key numbers: up to
// kLastJogCommandId they act as a button click, and higher ones are sent as a window message.
// Codes 0 to 15 are jog keys. From 16 on a press works a function key and its release is dropped.
void CDlgJog::DispatchJogAction() {
    int code = 0;
    const int action = monitor_->PopAction(&code);
    if (action == 0) return;
    if (action == JOG_PRESS && code > 64) {
        if (code <= kLastJogCommandId)
            OnCommand(ui::make_wparam(code, ui::BN_CLICKED), 0);
        else
            ui::send_window_message(this, static_cast<unsigned>(code), 0, 0);
        return;
    }
    if (action == JOG_REPEAT) {
        OnJogKey(code, kJogFromInputs | KEY_REPEATED);
    } else if (code < 16) {
        OnJogKey(code, kJogFromInputs | (action == JOG_PRESS ? KEY_PRESSED : KEY_RELEASED));
    } else if (action == JOG_PRESS) {
        OnJogKey(code, kJogFromInputs | KEY_FUNCTION);
    }
}

void CDlgJog::OnJogKey(int code, int state) {
    const bool fromInputs = (state & kJogFromInputs) != 0;
    const bool continuous = stepMode_ == STEP_CONTINUOUS;
    switch (state & 0xFF) {
    case KEY_PRESSED:
        if (ctl_moving_axes(ctx_, 0xF)) StartJog(kJogStopPosition);
        StartJog(code);
        if (continuous) {
            // Set after StartJog, which clears both; from here on OnJogPoll watches the held key.
            continuousCheck_ = true;
            fromInputs_ = fromInputs;
        }
        break;
    case KEY_RELEASED:
        // A step runs to its end after the key is let go; only a continuous jog stops here.
        if (continuous) StartJog(kJogStopPosition);
        break;
    case KEY_REPEATED:
        // Each repeat asks for one more step, while a continuous jog is already running and needs
        // none.
        if (!continuous) StartJog(code);
        break;
    case KEY_FUNCTION: OnFunctionKey(code); break;
    default: break;
    }
}

// Codes 16 and 17 go one choice up, 25 and 26 one down, wrapping at the ends: adding 2 modulo 3
// turns speed 0 into 2, and adding 3 modulo 4 turns step mode 0 into 3. Codes 18 to 20 pick a
// speed and 21 to 24 a step mode directly. An unset choice counts as 0.
void CDlgJog::OnFunctionKey(int code) {
    const int speed = speedIndex_ < 0 ? 0 : speedIndex_;
    const int step = stepMode_ < 0 ? 0 : stepMode_;
    switch (code) {
    case 16: SelectSpeed((speed + 1) % 3); break;
    case 25: SelectSpeed((speed + 2) % 3); break;
    case 17: SelectStepMode((step + 1) % 4, false); break;
    case 26: SelectStepMode((step + 3) % 4, false); break;
    default:
        if (code >= 18 && code <= 20)
            SelectSpeed(code - 18);
        else if (code >= 21 && code <= 24)
            SelectStepMode(code - 21, false);
        break;
    }
}

void CDlgJog::OnButtonPressed(int id, int pressed) {
    auto* arrow = qobject_cast<CJogBtn*>(ui::find_control(this, id));
    if (!arrow) return;
    const int position = arrow->text().toInt();
    if (pressed) {
        // The first press on an inactive panel activates it and jogs at once, unless jogging is
        // barred at the moment.
        if (!active_ && !Activate(true)) return;
        StartJog(position);
    } else if (stepMode_ == STEP_CONTINUOUS) {
        StartJog(kJogStopPosition);
        // Arms the check for the PC keys: if the axes still move at the next poll and no jog key
        // is down, the stop is sent again.
        continuousCheck_ = true;
        fromInputs_ = false;
    }
}

void CDlgJog::Leave() {
    if (focusMainWindow) focusMainWindow();
    // The focus check would find it gone at the next tick; leave at once.
    if (active_) SetActive(false);
}

void CDlgJog::SelectStepMode(int mode, bool focus) {
    if (mode < STEP_A || mode > STEP_CONTINUOUS) return;
    // Before the first load the mode is taken whatever runs, so that the
    // panel always has one.
    const bool first = stepMode_ < 0;
    if (!first && !JoggingPossible()) return;
    if (mode != stepMode_) {
        if (!first) ctl_stop_motion(ctx_);
        stepMode_ = mode;
        LightStepButtons();
        const uint8_t continuous = mode == STEP_CONTINUOUS ? 1 : 0;
        // A change among A, B and C leaves this flag alone; the jog settings are applied again
        // only when continuous jogging goes on or off.
        if (ctl_status(ctx_).continuousJog != continuous) {
            ctl_set_continuous_jog(ctx_, continuous);
            ctl_apply_jog_settings(ctx_);
        }
        UpdateJogStep();
    }
    if (focus) setFocus(Qt::OtherFocusReason);
}

void CDlgJog::SelectSpeed(int index) {
    if (index < 0 || index > 2 || index == speedIndex_) return;
    if (speedIndex_ >= 0 && !JoggingPossible()) return;
    speedIndex_ = index;
    LightSpeedButtons();
    ctl_set_linear_feed(ctx_, settings_.speeds[index]);
}

// A value other than the wheel style counts as keypad, and so does the wheel style on a machine
// without a handwheel. LoadSaveSettings can therefore pass the stored style without a range check.
void CDlgJog::SelectJogStyle(int style) {
    if (!HasHandWheel()) style = JOG_STYLE_KEYPAD;
    style = style == JOG_STYLE_WHEEL ? JOG_STYLE_WHEEL : JOG_STYLE_KEYPAD;
    if (style == jogStyle_) return;
    if (CODCheckBox* keypad = Button(IDC_JOG_KEYPAD)) keypad->SetChecked(active_);
    jogStyle_ = style;
    ctl_set_option_flags(ctx_, OPTION_WHEEL_JOG, HasHandWheel() && style == JOG_STYLE_WHEEL);
    ctl_apply_jog_settings(ctx_);
    ShowForStyle();
}

void CDlgJog::ShowForStyle() {
    const bool keypad = jogStyle_ != JOG_STYLE_WHEEL;
    for (int id : kStepButtons) ui::find_control(this, id)->setVisible(keypad);
    for (int id : kJogSpeedButtons) ui::find_control(this, id)->setVisible(keypad);
    for (CJogBtn* arrow : arrows_) {
        const int id = ui::control_id(arrow);
        const bool fourth = id == kFourthAxisArrows[0] || id == kFourthAxisArrows[1];
        if (fourth)
            show_for_fourth_axis(arrow, keypad, ctx_);
        else
            arrow->setVisible(keypad);
    }
    styleLabel_->setText(keypad ? "Jog" : "Handwheel");
}

void CDlgJog::LightStepButtons() {
    for (int i = 0; i < 4; ++i)
        if (CODCheckBox* b = Button(kStepButtons[i])) b->SetChecked(i == stepMode_);
}

void CDlgJog::LightSpeedButtons() {
    for (int i = 0; i < 3; ++i)
        if (CODCheckBox* b = Button(kJogSpeedButtons[i])) b->SetChecked(i == speedIndex_);
}

void CDlgJog::LoadSaveSettings(bool save) {
    if (save) {
        // The copy keeps the step and speed values and replaces only the three choices with those
        // now in use.
        JogSettings s = settings_;
        s.stepMode = stepMode_;
        s.jogStyle = jogStyle_;
        s.speedIndex = speedIndex_;
        save_jog_settings(profile_, s);
        return;
    }
    settings_ = load_jog_settings(profile_);
    // A profile edited by hand may hold anything: out-of-range choices fall
    // back to the defaults.
    const JogSettings defaults;
    const int mode =
        settings_.stepMode >= STEP_A && settings_.stepMode <= STEP_CONTINUOUS ? settings_.stepMode : defaults.stepMode;
    const int speed =
        settings_.speedIndex >= 0 && settings_.speedIndex <= 2 ? settings_.speedIndex : defaults.speedIndex;
    SelectStepMode(mode, true);
    SelectJogStyle(settings_.jogStyle);
    SelectSpeed(speed);
    UpdateData(false);
}

void CDlgJog::SetValues(const std::array<double, 3>& speeds, const std::array<double, 3>& steps) {
    settings_.speeds = speeds;
    settings_.steps = steps;
    if (speedIndex_ >= 0 && active_) ctl_set_linear_feed(ctx_, speeds[speedIndex_]);
    UpdateData(false);
}

void CDlgJog::DoDataExchange(DataExchange& dx) {
    for (int i = 0; i < 3; ++i) DDX_Field(dx, kJogStepValues[i], settings_.steps[i]);
    // The step of the current mode goes to the control with each exchange, so a changed value
    // counts without a new choice of mode.
    UpdateJogStep();
}

bool CDlgJog::OnControlCommand(int id, unsigned notification) {
    if (notification != ui::BN_CLICKED) return CScenicDialog::OnControlCommand(id, notification);
    if (const int step = index_of(kStepButtons, 4, id); step >= 0) {
        SelectStepMode(step, true);
        Activate(true);
        return true;
    }
    if (const int speed = index_of(kJogSpeedButtons, 3, id); speed >= 0) {
        SelectSpeed(speed);
        Activate(true);
        return true;
    }
    if (id == IDC_JOG_KEYPAD) {
        // On an active panel the button swaps keypad and handwheel, or leaves the jog when there
        // is no wheel; on an inactive one it activates the panel.
        if (active_) {
            if (HasHandWheel())
                SelectJogStyle(jogStyle_ == JOG_STYLE_WHEEL ? JOG_STYLE_KEYPAD : JOG_STYLE_WHEEL);
            else
                Leave();
        } else {
            if (!HasHandWheel()) SelectJogStyle(JOG_STYLE_KEYPAD);
            SelectStepMode(stepMode_, true);
            Activate(true);
        }
        return true;
    }
    if (id == IDC_JOG_WHEEL) {
        SelectJogStyle(JOG_STYLE_WHEEL);
        return true;
    }
    return CScenicDialog::OnControlCommand(id, notification);
}

bool CDlgJog::event(QEvent* event) {
    if (auto* m = ui::WindowMessage::from(event)) {
        switch (m->message()) {
        case ui::UWM_BUTTON_PRESSED:
            OnButtonPressed(static_cast<int>(m->wParam()), static_cast<int>(m->lParam()));
            return true;
        case ui::UWM_JOG_LEAVE: Leave(); return true;
        case ui::UWM_JOG_POLL: OnJogPoll(); return true;
        case ui::UWM_JOG_KEY: OnJogKey(static_cast<int>(m->wParam()), static_cast<int>(m->lParam())); return true;
        case ui::UWM_LOAD_SAVE_SETTINGS:
            LoadSaveSettings(m->wParam() != 0);
            if (m->wParam() == 0) CScenicDialog::event(event);  // the fields reread their decimals
            return true;
        default: break;
        }
    }
    return CScenicDialog::event(event);
}

void CDlgJog::timerEvent(QTimerEvent* event) {
    const bool poll = event->timerId() == timer_.timerId();
    if (!poll && event->timerId() != unitsTimer_.timerId()) return CScenicDialog::timerEvent(event);
    // The fields and the grids show the steps and speeds in the machine's
    // units: an Inch/Metric change redraws both.
    if (ctl_live_status(ctx_).metric != lastMetric_) {
        lastMetric_ = ctl_live_status(ctx_).metric;
        UpdateData(false);
    }
    // The units timer ends here. For the poll timer, Activate(false) is the focus check of each
    // tick, and a panel it deactivates is not polled any more.
    if (!poll || !Activate(false)) return;
    OnJogPoll();
}

void CDlgJog::mouseDoubleClickEvent(QMouseEvent*) {
    // Both callbacks are optional: without commandAllowed nothing is barred, and without
    // runSettingsDialog the double click just activates the panel.
    if (commandAllowed && !commandAllowed(ID_JOG_SETTINGS)) return;
    if (runSettingsDialog) runSettingsDialog(*this);
    Activate(true);
}

void CDlgJog::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* settings = menu.addAction("Jog Settings...");
    QAction* activate = menu.addAction("Activate Jog");
    // A menu closed without a choice gives null, which equals neither action, so nothing is
    // posted.
    QAction* chosen = menu.exec(event->globalPos());
    QObject* target = commandTarget ? commandTarget : window();
    if (chosen == settings) ui::post_window_message(target, ui::WM_COMMAND, ui::make_wparam(ID_JOG_SETTINGS, 0), 0);
    if (chosen == activate) ui::post_window_message(target, ui::WM_COMMAND, ui::make_wparam(ID_ACTIVATE_JOG, 0), 0);
}

int CDlgJog::GetToolTipText(QWidget* control, std::string& text) {
    if (control == nullptr || control == this) {
        text = "Move the axes by hand: click here to take the jog keys\nJog Control";
        return 1;
    }
    if (auto* arrow = qobject_cast<CJogBtn*>(control)) {
        const int position = arrow->text().toInt();
        // A position out of range gives no axes, so the search ends at 4 and the base class
        // answers before quadrantNeg is read.
        const uint8_t axes = position >= 0 && position < 32 ? ctl_live_status(ctx_).quadrantAxes[position] : 0;
        int axis = 0;
        while (axis < 4 && !(axes & (1u << axis))) ++axis;
        if (axis == 4) return CScenicDialog::GetToolTipText(control, text);
        const char letter =
            ctl_live_status(ctx_).axisLetters[axis] ? ctl_live_status(ctx_).axisLetters[axis] : "XYZA"[axis];
        const bool negative = (ctl_live_status(ctx_).quadrantNeg[position] & (1u << axis)) != 0;
        char buffer[128];
        // With the fallback letters, position 1 with axis mask 2 and the same bit negative gives
        // "Jogs the Y-axis in the negative direction" and "Jog Y-", to which the keys add " (Down,
        // Num 2)". When a position moves several axes, the lowest one is named.
        std::snprintf(buffer, sizeof buffer, "Jogs the %c-axis in the %s direction\nJog %c%c", letter,
                      negative ? "negative" : "positive", letter, negative ? '-' : '+');
        text = buffer;
        // The keyboard's key for the same jog: the on-screen keypad places Z
        // beside the cross, while the keyboard has it on Num + and Num -.
        const QString keys = jog_keys_for_position(position);
        if (!keys.isEmpty()) text += " (" + keys.toStdString() + ")";
        return 1;
    }
    const int id = ui::control_id(control);
    text = id == 0 ? "???" : control->toolTip().toStdString();
    return 1;
}
