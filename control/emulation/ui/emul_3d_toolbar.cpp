/*
 * Builds the column of tool buttons beside the 3D window and passes their clicks on to the 3D
 * control and the machine model through the callbacks in wiring_. A click on a mode button goes
 * through ToggleClickMode to the click modes, and the buttons are then set from what those modes
 * report. Modes() ties the click modes to the control the wiring gives at that moment and makes
 * new ones when it changes. What may be pressed depends on the run flag, the kind of control and
 * output 0; UpdateButtons shows this, and the actions that need it test it again. The buttons must
 * exist before SetWiring is called, because it sets their icons and state.
 */
#include "control/emulation/ui/emul_3d_toolbar.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "control/emulation/ui/emul_picture.h"
#include "control/emulation/core/emul_lathe_build.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/panels/buttons/list_and_links.h"

namespace emul {
namespace {

// The icon shows what a click will do, so the hide picture stands while the workpiece is visible.
constexpr int kIconHide = 875, kIconShow = 874;
// The lathe's pictures of the same buttons.
constexpr int kLatheIconHide = 877, kLatheIconShow = 876;

struct ModeButton {
    int id;
    short mode;
};
// The buttons that stand for a click mode. Reset and workpiece are missing because they act at
// once and have no pressed state. Each id here needs its AddButton call in the constructor, since
// the loops use the pointer without a test.
constexpr ModeButton kModeButtons[] = {
    {CDlgEmul3DToolBar::IDC_REDIRECT, 4}, {CDlgEmul3DToolBar::IDC_FOLLOW, 5}, {CDlgEmul3DToolBar::IDC_DRAG, 10},
    {CDlgEmul3DToolBar::IDC_CORNER, 12},  {CDlgEmul3DToolBar::IDC_POINT, 11},
};

}  // namespace

CDlgEmul3DToolBar::CDlgEmul3DToolBar(ControlContext* ctx, Emul3DToolBarWiring wiring, QWidget* parent)
    : QWidget(parent), ctx_(ctx) {
    setObjectName("EmulToolBar3D");
    setFixedWidth(kWidth);
    // The layout comes first because AddButton puts its button into it.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    AddButton(IDC_REDIRECT, 865, "Redirect Camera");
    AddButton(IDC_FOLLOW, 866, "Follow Me Camera");
    AddButton(IDC_DRAG, 867, "Drag Image");
    const bool lathe = is_lathe_emulation();
    AddButton(IDC_CORNER, lathe ? 869 : 868, lathe ? "Send Tool to Origin" : "Send Tool to Corner");
    AddButton(IDC_POINT, lathe ? 871 : 870, "Send Tool to Point");
    AddButton(IDC_RESET, lathe ? 873 : 872, "Reset Workpiece");
    AddButton(IDC_WORKPIECE, lathe ? kLatheIconHide : kIconHide, "Hide Workpiece");
    column->addStretch(1);
    for (const ModeButton& b : kModeButtons) {
        buttons_[b.id]->setCheckable(true);
        if (lathe && b.id == IDC_CORNER) {
            // The lathe's corner is the model's own move, not a click mode.
            buttons_[b.id]->setCheckable(false);
            connect(buttons_[b.id], &QToolButton::clicked, this, [this] { SendToolToOrigin(); });
            continue;
        }
        const short mode = b.mode;
        connect(buttons_[b.id], &QToolButton::clicked, this, [this, mode] { ToggleClickMode(mode); });
    }
    // The machine may have started since the buttons were last updated, so the click tests for
    // idle itself. The callbacks are read from wiring_ at the click, so a later SetWiring needs no
    // new connections.
    connect(buttons_[IDC_RESET], &QToolButton::clicked, this, [this] {
        if (Idle() && wiring_.modelReady && wiring_.modelReady() && wiring_.resetWorkpiece) wiring_.resetWorkpiece();
    });
    connect(buttons_[IDC_WORKPIECE], &QToolButton::clicked, this, [this] {
        if (Idle()) SetWorkpieceShown(!(wiring_.workpieceShown && wiring_.workpieceShown()));
    });
    SetWiring(std::move(wiring));
}

void CDlgEmul3DToolBar::SetWiring(Emul3DToolBarWiring wiring) {
    wiring_ = std::move(wiring);
    // The workpiece button shows the 3D frame's remembered state; the
    // machine model already shows it so.
    ShowWorkpieceState(!wiring_.workpieceShown || wiring_.workpieceShown());
    // This also calls Modes(), so the click modes are tied to the new wiring's control here, if it
    // is another one.
    UpdateButtons();
}

CDlgEmul3DToolBar::~CDlgEmul3DToolBar() = default;

// The button belongs to the bar as its Qt parent, and the map just points to it. With kWidth 39 it
// is 35 pixels square with an icon of 29 by 25. The icon size and the map entry must be set before
// SetIcon, which finds the button by id and draws the picture to that size.
CToolTipButton* CDlgEmul3DToolBar::AddButton(int id, int icon, const char* tip) {
    auto* button = new CToolTipButton(tip, this);
    button->setObjectName(QString::number(id));
    button->setFixedSize(kWidth - 4, kWidth - 4);
    button->setIconSize(QSize(kWidth - 10, kWidth - 14));
    button->setAutoRaise(false);
    button->setFocusPolicy(Qt::NoFocus);
    buttons_[id] = button;
    static_cast<QVBoxLayout*>(layout())->addWidget(button);
    SetIcon(id, icon);
    return button;
}

void CDlgEmul3DToolBar::SetIcon(int id, int icon) {
    icons_[id] = icon;
    if (CToolTipButton* button = Button(id)) button->setIcon(QIcon(emul_picture(icon, button->iconSize())));
}

// Looks up with find, because [] would add an empty entry for an unknown id, and UpdateButtons
// would then call through a null pointer.
CToolTipButton* CDlgEmul3DToolBar::Button(int id) const {
    const auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

int CDlgEmul3DToolBar::Icon(int id) const {
    const auto it = icons_.find(id);
    return it == icons_.end() ? 0 : it->second;
}

// Click modes hold on to one control, so they are made anew when the wiring returns a different
// one, and dropped when it returns none. Whatever was pressed in the old ones is lost with them.
Emul3DClickModes* CDlgEmul3DToolBar::Modes() {
    Emul3DControl* control = wiring_.control ? wiring_.control() : nullptr;
    if (control != boundControl_) {
        boundControl_ = control;
        modes_ = control ? std::make_unique<Emul3DClickModes>(*control) : nullptr;
    }
    return modes_.get();
}

// Without a context the machine counts as idle; SendToolAllowed therefore asks for the context
// separately.
bool CDlgEmul3DToolBar::Idle() const { return !(ctx_ && ctx_->HasRunFlags(RUN_RUNNING)); }

bool CDlgEmul3DToolBar::SendToolAllowed() const {
    if (!(ctx_ && Idle() && ctx_->kind == KIND_SIMULATION && !ctx_->outputs.Test(0))) return false;
    // The lathe's tool sits in its turret: without an active one there is
    // nothing to send.
    return !is_lathe_emulation() || atc_is_active() != 0;
}

void CDlgEmul3DToolBar::ToggleClickMode(short mode) {
    Emul3DClickModes* modes = Modes();
    if (modes) modes->ToggleClickMode(mode, SendToolAllowed());
    // A checkable Qt button changes its own state on a click, even if the mode was refused.
    // Setting the buttons again from the modes corrects this and also releases the one pressed
    // before.
    for (const ModeButton& b : kModeButtons) buttons_[b.id]->setChecked(modes && modes->Pressed(b.mode));
    UpdateButtons();
}

// Reads the modes as they are and does not tie them to a new control, as Modes() would.
bool CDlgEmul3DToolBar::ModePressed(short mode) const { return modes_ && modes_->Pressed(mode); }

bool CDlgEmul3DToolBar::CancelClickMode() {
    for (short mode : Emul3DClickModes::kModes)
        if (ModePressed(mode)) {
            // Mode 0 clears whichever mode is on, so the first one found pressed is enough.
            ToggleClickMode(0);
            return true;
        }
    return false;
}

bool CDlgEmul3DToolBar::HasControl() const { return wiring_.control && wiring_.control(); }

// True means that there was a callback and it was called, not that it succeeded.
bool CDlgEmul3DToolBar::SaveCamera() {
    if (!wiring_.saveCamera) return false;
    wiring_.saveCamera();
    return true;
}

bool CDlgEmul3DToolBar::RestoreCamera() {
    if (!wiring_.restoreCamera) return false;
    wiring_.restoreCamera();
    return true;
}

// Changes just the button's picture and tip. SetWorkpieceShown calls this and then tells the model
// as well.
void CDlgEmul3DToolBar::ShowWorkpieceState(bool shown) {
    const bool lathe = is_lathe_emulation();
    SetIcon(IDC_WORKPIECE, shown ? (lathe ? kLatheIconHide : kIconHide) : (lathe ? kLatheIconShow : kIconShow));
    buttons_[IDC_WORKPIECE]->SetToolTipText(shown ? "Hide Workpiece" : "Show Workpiece");
}

void CDlgEmul3DToolBar::SendToolToOrigin() {
    // Modes() serves here as the test that a 3D control exists; the move itself is the model's.
    if (SendToolAllowed() && Modes() && wiring_.sendToolToOrigin) wiring_.sendToolToOrigin();
    UpdateButtons();
}

void CDlgEmul3DToolBar::SetWorkpieceShown(bool shown) {
    ShowWorkpieceState(shown);
    if (wiring_.setWorkpieceVisible) wiring_.setWorkpieceVisible(shown);
}

void CDlgEmul3DToolBar::UpdateButtons() {
    // Without a control everything is disabled. With one, the camera and drag buttons stay usable
    // during a run, while reset and workpiece need an idle machine and the two send buttons the
    // stricter SendToolAllowed.
    const bool hasControl = Modes() != nullptr;
    for (auto& [id, button] : buttons_) {
        bool enabled = hasControl;
        if (id == IDC_CORNER || id == IDC_POINT) enabled = enabled && SendToolAllowed();
        if (id == IDC_RESET || id == IDC_WORKPIECE) enabled = enabled && Idle();
        button->setEnabled(enabled);
    }
}

// The machine's state changes while the bar stands still: the buttons are
// brought up to date when the mouse comes to them.
void CDlgEmul3DToolBar::enterEvent(QEnterEvent* event) {
    UpdateButtons();
    QWidget::enterEvent(event);
}

void CDlgEmul3DToolBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape is used up here even when no mode is pressed, unlike CancelClickMode, which
        // reports that case to its caller.
        ToggleClickMode(0);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace emul
