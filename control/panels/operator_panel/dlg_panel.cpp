/*
 * Translates clicks on the panel into run flags, an abort or commands for the main window, and
 * paints the lamps and knobs back from the context. Setup has two stages: the constructor builds
 * the controls, then OnInitDialog calls InitPanel, which attaches knobs and pictures; before that
 * UpdatePanel does nothing. Clicks enter through OnControlCommand and take their effect in the
 * small handlers below it. Knobs work in both directions, and their quiet flag keeps a displayed
 * value from being taken for an operator's turn.
 */
#include "control/panels/operator_panel/dlg_panel.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/panels/buttons/od_check_box.h"
#include "control/panels/knobs/rotary_knob.h"
#include "control/panels/operator_panel/override_knobs.h"
#include "control/panels/operator_panel/panel_layout.h"
#include "control/panels/operator_panel/panel_menu.h"
#include "control/panels/run_bar/dlg_msg.h"
#include "control/services/common/string_table.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

using namespace operator_panel;

CDlgPanel::CDlgPanel(ControlContext* ctx, QWidget* mainWindow, QWidget* parent)
    : CDlgPanel(ctx, mainWindow, parent, kPanelTemplate, false) {}

// Shared by the plain and the extended panel. AttachFace is left to InitPanel because a virtual
// call from here would not reach the override in CDlgPanelEx.
CDlgPanel::CDlgPanel(ControlContext* ctx, QWidget* mainWindow, QWidget* parent, int templateId, bool extended)
    : CScenicDialog(templateId, parent, ctx),
      ctx_(ctx),
      main_(mainWindow),
      feed_(new CFeedrateRotary(ctx, this)),
      spindle_(new CSpindleRotary(ctx, this)) {
    register_operator_panel_strings();
    build_panel_controls(this, extended);
    // Only Cycle Start is watched, since it is the one button whose meaning depends on Shift.
    if (CODCheckBox* start = Button(IDC_CYCLE_START)) start->installEventFilter(this);
}

CDlgPanel::~CDlgPanel() = default;

CODCheckBox* CDlgPanel::Button(int id) const { return ui::find_control_as<CODCheckBox>(this, id); }

// The flag is set before the work, as UpdatePanel at the end returns at once without it. The knobs
// are quiet from construction, so values they take on while being attached are not given to the
// controller.
void CDlgPanel::InitPanel() {
    if (initialised_) return;
    initialised_ = true;
    AttachKnobs();
    AttachFace();
    // From here on a turned knob changes the override.
    feed_->SetQuiet(false);
    spindle_->SetQuiet(false);
    UpdatePanel();
}

void CDlgPanel::OnInitDialog() {
    CScenicDialog::OnInitDialog();
    InitPanel();
}

void CDlgPanel::AttachKnobs() {
    feed_->Subclass(ui::find_control_as<RotaryKnob>(this, IDC_FRO));
    feed_->Attach(IDC_FRO_EDIT, IDC_FRO_UP, IDC_FRO_DOWN, kKnobBitmap);
    spindle_->Subclass(ui::find_control_as<RotaryKnob>(this, IDC_SSO));
    spindle_->Attach(IDC_SSO_EDIT, IDC_SSO_UP, IDC_SSO_DOWN, kKnobBitmap);
    if (OverridesLocked()) {
        feed_->Enable(false);
        spindle_->Enable(false);
    }
}

void CDlgPanel::AttachFace() {
    SetBackground(kBackground);
    AttachButtons(kButtons);
}

// Numbers without a control on this panel are skipped.
void CDlgPanel::AttachButtons(std::span<const ButtonPictures> pictures) {
    for (const ButtonPictures& b : pictures) {
        if (CODCheckBox* button = Button(b.id)) button->AttachBitmaps(b.id, b.normal, b.down, b.lit, 0);
    }
}

bool CDlgPanel::OverridesLocked() const { return (ctx_->state.load() & STATE_SOFT_OVERRIDES_OFF) != 0; }

// Shows a factor as a whole percent: 0.856 gives 85.6, rounded to 86, while the context keeps
// 0.856. A value that is not finite shows as 0, and clamping comes before the cast because
// converting a double outside the range of int is undefined. The knob is always left live
// afterwards, so this must not run before InitPanel has finished attaching.
void CDlgPanel::ShowOverride(COverrideRotary* knob, double factor) {
    if (knob->Knob() == nullptr) return;
    const double percent = std::isfinite(factor) ? std::round(factor * 100.0) : 0.0;
    const int value = static_cast<int>(std::clamp(percent, 0.0, 32767.0));
    knob->SetQuiet(true);
    ui::send_window_message(knob->Knob(), RKM_SETVALUE, static_cast<ui::WParam>(value), 0, this);
    knob->SetQuiet(false);
}

void CDlgPanel::UpdatePanel() {
    if (!initialised_) return;
    // The flags are read once, so all lamps show the same moment. In a paused run Cycle Start is
    // lit, and Feed Hold joins it only if RUN_HOLD_BUTTON is set too; without RUN_RUNNING a
    // leftover pause bit lights neither.
    const uint32_t flags = ctx_->runFlags.load();
    const bool running = (flags & RUN_RUNNING) != 0;
    const bool paused = running && (flags & RUN_PAUSED);
    struct Lamp {
        int id;
        bool lit;
    };
    const Lamp lamps[] = {
        {IDC_CYCLE_START, paused},
        {IDC_FEED_HOLD, paused && (flags & RUN_HOLD_BUTTON)},
        {IDC_SING_STEP, (flags & RUN_SINGLE_STEP) != 0},
        {IDC_OPT_STOP, (flags & RUN_OPTIONAL_STOP) != 0},
        {IDC_OPT_SKIP, (flags & RUN_OPTIONAL_SKIP) != 0},
    };
    for (const Lamp& lamp : lamps)
        if (CODCheckBox* button = Button(lamp.id)) button->SetChecked(lamp.lit ? 1 : 0);
    // These two change how the program is read: not in the middle of a run.
    for (int id : {IDC_OPT_STOP, IDC_OPT_SKIP})
        if (CODCheckBox* button = Button(id)) button->setEnabled(!running);
    ShowOverride(feed_, ctx_->feedOverride);
    ShowOverride(spindle_, ctx_->spindleOverride);
    const bool enable = !OverridesLocked();
    if (feed_->Enabled() != enable) feed_->Enable(enable);
    if (spindle_->Enabled() != enable) spindle_->Enable(enable);
}

// Returning true ends the handling here; other notifications and unknown numbers go to the base
// class.
bool CDlgPanel::OnControlCommand(int id, unsigned notification) {
    if (notification != ui::BN_CLICKED) return CScenicDialog::OnControlCommand(id, notification);
    switch (id) {
    case IDC_CYCLE_START: OnCycleStart(); return true;
    case IDC_FEED_HOLD: OnFeedHold(); return true;
    case IDC_ESTOP: OnStop(); return true;
    case IDC_SING_STEP: ToggleRunFlag(RUN_SINGLE_STEP); return true;
    case IDC_OPT_STOP: ToggleRunFlag(RUN_OPTIONAL_STOP); return true;
    case IDC_OPT_SKIP: ToggleRunFlag(RUN_OPTIONAL_SKIP); return true;
    // Changes no flag, only repaints the panel from the context.
    case IDC_DRY_RUN: UpdatePanel(); return true;
    case IDC_PAUSE: return true;
    default: return CScenicDialog::OnControlCommand(id, notification);
    }
}

// During a run this never starts another: it only asks the message bar to resume, and Shift has no
// effect. When idle, Shift selects Verify instead of Run.
void CDlgPanel::OnCycleStart() {
    const bool shift = ShiftHeld();
    // Cleared once read, so that a later start without the mouse does not inherit the Shift of an
    // earlier click.
    clickModifiers_ = Qt::NoModifier;
    if (ctx_->HasRunFlags(RUN_RUNNING)) {
        if (CDlgMsg* bar = MessageBar()) bar->ResumeFromPause();
        return;
    }
    SendToMain(shift ? CMD_VERIFY : CMD_RUN);
}

// A verify run is held with Pause, any other run with Feedhold; without a run the click is
// ignored.
void CDlgPanel::OnFeedHold() {
    if (!ctx_->HasRunFlags(RUN_RUNNING)) return;
    SendToMain(ctx_->HasRunFlags(RUN_VERIFY) ? CMD_PAUSE : CMD_FEEDHOLD);
}

void CDlgPanel::OnStop() {
    // Set first, so the reason is already in the context when the abort begins. There is no check
    // for a run, so Stop also acts when idle.
    ctx_->stopCode = STOP_OPERATOR;
    ctl_abort(ctx_);
}

void CDlgPanel::ToggleRunFlag(uint32_t flag) {
    // The switches cannot be changed by a click on a greyed button, but a
    // command may still arrive from elsewhere while a run reads the program.
    if (flag != RUN_SINGLE_STEP && ctx_->HasRunFlags(RUN_RUNNING)) return;
    ctl_set_run_flags(ctx_, flag, ctx_->HasRunFlags(flag) ? 0 : 1);
    UpdatePanel();
}

void CDlgPanel::SendToMain(unsigned command) {
    // main_ is a QPointer and turns null when the window is destroyed; commands are then dropped.
    if (main_) ui::send_window_message(main_, ui::WM_COMMAND, ui::make_wparam(command, 0), 0, this);
}

bool CDlgPanel::ShiftHeld() const {
    // Either source is enough: the modifiers of the last mouse event on Cycle Start, or the keys
    // held now, which also covers a start from the keyboard.
    const Qt::KeyboardModifiers held = clickModifiers_ | QGuiApplication::keyboardModifiers();
    return held.testFlag(Qt::ShiftModifier);
}

void CDlgPanel::SetMessageBar(CDlgMsg* bar) { messageBar_ = bar; }

CDlgMsg* CDlgPanel::MessageBar() const {
    // A bar that has been destroyed reads as null here, and the search in the main window takes
    // over. Its result is not kept, so a bar created later is found too.
    if (messageBar_) return messageBar_;
    return main_ ? main_->findChild<CDlgMsg*>() : nullptr;
}

bool CDlgPanel::eventFilter(QObject* watched, QEvent* event) {
    // A click is reported without its modifiers: keep those of the press
    // and release that made it.
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)
        clickModifiers_ = static_cast<QMouseEvent*>(event)->modifiers();
    return CScenicDialog::eventFilter(watched, event);
}

int CDlgPanel::GetToolTipText(QWidget* control, std::string& text) {
    if (control == nullptr || control == this) {
        text = shell::res_string_raw(IDS_OPERATOR_PANEL_TIP);
        return 1;
    }
    const int id = ui::control_id(control);
    text = id == ui::kNoControlId ? std::string("???") : shell::res_string_raw(static_cast<unsigned>(id));
    return 1;
}

QMenu* CDlgPanel::MakeContextMenu() {
    return make_operator_menu(this, [this](unsigned command) { SendToMain(command); });
}

void CDlgPanel::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = MakeContextMenu();
    // popup returns at once while the menu is still open, so the menu has to outlive this function
    // and delete itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Escape and both Enter keys stop here and never reach the base class's key handling.
void CDlgPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (main_) {
            main_->activateWindow();
            main_->setFocus();
        }
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
    CScenicDialog::keyPressEvent(event);
}
