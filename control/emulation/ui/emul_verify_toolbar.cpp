/*
 * Shows the verify view's tool bar as two columns of seven buttons. A click goes with the current
 * run flags to EmulVerifyToolBar, which acts on the view through the EmulVerifyView interface;
 * afterwards the check marks, pictures and enabled states are read back from it. The two functions
 * at the end tie that interface and the settings callbacks to a real verify window and session.
 * Both are held by reference, so they must outlive the tool bar.
 */
#include "control/emulation/ui/emul_verify_toolbar.h"

#include <QGridLayout>

#include "control/emulation/ui/emul_picture.h"
#include "control/kernel/core/control_context.h"
#include "control/panels/buttons/list_and_links.h"
#include "control/verify/verify_session.h"
#include "control/verify/ui/verify_window.h"

namespace emul {
namespace {

using B = EmulVerifyToolBar;

struct ButtonPlace {
    int id, picture;
    const char* tip;
};
// Left column then right column, top to bottom.
constexpr ButtonPlace kButtons[2][7] = {
    {{B::SOLID, 681, "Solid Verify"},
     {B::SLOWER, 683, "Verify Slower"},
     {B::ZOOM_OUT, 685, "Zoom Out"},
     {B::ROTATE_CW, 687, "Rotate Clockwise"},
     {B::TILT_DOWN, 689, "Tilt Down"},
     {B::REDRAW, 691, "Redraw"},
     {B::RESET, 693, "Reset"}},
    {{B::CENTRE_LINE, 682, "Centerline Verify"},
     {B::FASTER, 684, "Verify Faster"},
     {B::ZOOM_IN, 686, "Zoom In"},
     {B::ROTATE_CCW, 688, "Rotate Counter-Clockwise"},
     {B::TILT_UP, 690, "Tilt Up"},
     {B::STOP_REDRAW, 692, "Stop Redraw"},
     {B::SETTINGS, 694, "Verify Settings"}},
};
constexpr int kButtonSize = 35;

// Passes the tool bar's actions on: player type, zoom and angles go to the session, redraw and
// stock reset to the window. It owns neither of them.
class SessionVerifyView : public EmulVerifyView {
public:
    SessionVerifyView(verify::IVerifyWindow& window, verify::VerifySession& session, std::function<void()> settings)
        : window_(window), session_(session), settings_(std::move(settings)) {}
    void SetPlayerType(int type) override { session_.SetPlayerType(type); }
    void Zoom(double factor) override { session_.ZoomView(factor); }
    void ChangeAngles(double tilt, double rotation) override { session_.RotateView(tilt, rotation); }
    void Redraw(bool start) override { window_.Redraw(start); }
    void ResetStock() override { window_.ResetStock(); }
    void ShowSettings() override {
        // Calling an empty std::function throws, so without a handler the settings button does
        // nothing.
        if (settings_) settings_();
    }

private:
    verify::IVerifyWindow& window_;
    verify::VerifySession& session_;
    std::function<void()> settings_;
};

}  // namespace

CDlgEmulVerifyToolBar::CDlgEmulVerifyToolBar(EmulVerifyView& view, EmulVerifySettings settings, ControlContext* ctx,
                                             QWidget* parent)
    : QWidget(parent), view_(view), ctx_(ctx) {
    setObjectName("EmulVerifyToolBar");
    // Created before the buttons, because UpdateState asks it for the player type, pictures and
    // enabled states.
    bar_ = std::make_unique<EmulVerifyToolBar>(view_, std::move(settings));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 7; ++row) {
            const ButtonPlace& b = kButtons[column][row];
            AddButton(b.id, b.picture, b.tip, row, column);
        }
    // Must follow the loops: UpdateState uses the buttons without checking that they exist.
    UpdateState();
}

CDlgEmulVerifyToolBar::~CDlgEmulVerifyToolBar() = default;

void CDlgEmulVerifyToolBar::AddButton(int id, int picture, const char* tip, int row, int column) {
    auto* button = new CToolTipButton(tip, this);
    button->setObjectName(QString::number(id));
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setIconSize(QSize(kButtonSize - 6, kButtonSize - 10));
    // A click must not take the keyboard focus away from the window that has it.
    button->setFocusPolicy(Qt::NoFocus);
    if (id == B::SOLID || id == B::CENTRE_LINE) button->setCheckable(true);
    // Stored before SetPicture, which finds the button through this map. In the other order the
    // picture would be noted as set but no icon would appear, and later calls with the same number
    // would return early.
    buttons_[id] = button;
    static_cast<QGridLayout*>(layout())->addWidget(button, row, column);
    SetPicture(id, picture);
    connect(button, &QToolButton::clicked, this, [this, id] { Press(id); });
}

// Remembers the picture number of each button so that an icon is built only when it changes. A
// button not seen before starts at 0.
void CDlgEmulVerifyToolBar::SetPicture(int id, int picture) {
    if (pictures_[id] == picture) return;
    pictures_[id] = picture;
    if (CToolTipButton* button = Button(id)) button->setIcon(QIcon(emul_picture(picture, button->iconSize())));
}

CToolTipButton* CDlgEmulVerifyToolBar::Button(int id) const {
    const auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

int CDlgEmulVerifyToolBar::Picture(int id) const {
    const auto it = pictures_.find(id);
    return it == pictures_.end() ? 0 : it->second;
}

void CDlgEmulVerifyToolBar::Press(int button) {
    // Without a control context both flags are false, so the press is handled as if nothing were
    // running.
    const bool running = ctx_ && ctx_->HasRunFlags(RUN_RUNNING);
    const bool verifyOnly = ctx_ && ctx_->HasRunFlags(RUN_VERIFY);
    bar_->Press(button, running, verifyOnly);
    // Qt toggles a checkable button on each click, so pressing the player type already in use
    // would uncheck it; this sets the marks back to the real state.
    UpdateState();
}

void CDlgEmulVerifyToolBar::UpdateState() {
    // Type 1 checks the solid button and any other value the centre line one, so exactly one of
    // the two is checked. Only the speed and zoom buttons change their picture and enabled state.
    const bool solid = bar_->PlayerType() == 1;
    buttons_[B::SOLID]->setChecked(solid);
    buttons_[B::CENTRE_LINE]->setChecked(!solid);
    for (int id : {int(B::SLOWER), int(B::FASTER), int(B::ZOOM_OUT), int(B::ZOOM_IN)}) {
        SetPicture(id, bar_->Picture(id));
        buttons_[id]->setEnabled(bar_->Enabled(id));
    }
}

std::unique_ptr<EmulVerifyView> verify_view_for(verify::IVerifyWindow& window, verify::VerifySession& session,
                                                std::function<void()> showSettings) {
    return std::make_unique<SessionVerifyView>(window, session, std::move(showSettings));
}

// The callbacks read and write the session at each call, so a change made elsewhere shows at the
// next update. They capture it by reference and must not be called after it is gone.
EmulVerifySettings verify_settings_for(verify::VerifySession& session) {
    EmulVerifySettings settings;
    settings.playerType = [&session] { return session.Settings().playerType; };
    settings.speedLevel = [&session] { return session.SpeedIndex(); };
    settings.setSpeedLevel = [&session](int level) { session.SetSpeedIndex(level); };
    return settings;
}

}  // namespace emul
