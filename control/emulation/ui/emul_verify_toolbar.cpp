#include "control/emulation/ui/emul_verify_toolbar.h"

#include <QGridLayout>
#include <QToolButton>

#include "control/emulation/core/emul_3d_tools.h"
#include "control/verify/ui/verify_view.h"
#include "control/verify/verify_session.h"

namespace emul {
namespace {

// The view's session as the toolbar's rules drive it.
class SessionView : public EmulVerifyView {
public:
    SessionView(verify::CVerifyView* view, std::function<void()> showSettings)
        : view_(view), showSettings_(std::move(showSettings)) {}
    void SetPlayerType(int type) override {
        if (auto* s = Session()) s->SetPlayerType(type);
    }
    void Zoom(double factor) override {
        if (auto* s = Session()) s->ZoomView(factor);
    }
    void ChangeAngles(double tilt, double rotation) override {
        if (auto* s = Session()) s->RotateView(tilt, rotation);
    }
    void Redraw(bool start) override {
        if (Session()) view_->Redraw(start);
    }
    void ResetStock() override {
        if (Session()) view_->ResetStock();
    }
    void ShowSettings() override {
        if (showSettings_) showSettings_();
    }

private:
    verify::VerifySession* Session() const { return view_ ? view_->Session() : nullptr; }
    verify::CVerifyView* view_;
    std::function<void()> showSettings_;
};

struct ButtonFace {
    int id;
    const char* text;
    const char* tip;
};
// Left column, right column, row by row as dialog 5105 has them.
constexpr ButtonFace kFaces[14] = {
    {EmulVerifyToolBar::SOLID, "S", "Solid"},          {EmulVerifyToolBar::CENTRE_LINE, "C", "Centre line"},
    {EmulVerifyToolBar::SLOWER, "<<", "Slower"},       {EmulVerifyToolBar::FASTER, ">>", "Faster"},
    {EmulVerifyToolBar::ZOOM_OUT, "-", "Zoom out"},    {EmulVerifyToolBar::ZOOM_IN, "+", "Zoom in"},
    {EmulVerifyToolBar::ROTATE_CW, "R>", "Rotate"},    {EmulVerifyToolBar::ROTATE_CCW, "<R", "Rotate back"},
    {EmulVerifyToolBar::TILT_DOWN, "Tv", "Tilt down"}, {EmulVerifyToolBar::TILT_UP, "T^", "Tilt up"},
    {EmulVerifyToolBar::REDRAW, "D", "Redraw"},        {EmulVerifyToolBar::STOP_REDRAW, "X", "Stop redraw"},
    {EmulVerifyToolBar::RESET, "0", "Reset stock"},    {EmulVerifyToolBar::SETTINGS, "?", "Settings"},
};

}  // namespace

CDlgEmulVerifyToolBar::CDlgEmulVerifyToolBar(verify::CVerifyView* view, std::function<bool()> runActive,
                                             std::function<void()> showSettings, QWidget* parent)
    : QWidget(parent), view_(view), runActive_(std::move(runActive)) {
    setObjectName("EmulVerifyToolBar");
    setProperty("controlId", kDialogId);
    adapter_ = std::make_unique<SessionView>(view, std::move(showSettings));
    verify::VerifySession* session = view ? view->Session() : nullptr;
    tools_ = std::make_unique<EmulVerifyToolBar>(*adapter_, session ? session->Settings().playerType : 1,
                                                 session ? session->SpeedIndex() : 5);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    for (int i = 0; i < 14; ++i) {
        auto* button = new QToolButton(this);
        button->setText(kFaces[i].text);
        button->setToolTip(kFaces[i].tip);
        button->setProperty("controlId", kFaces[i].id);
        button->setFixedSize(kButtonSize, kButtonSize);
        const int id = kFaces[i].id;
        connect(button, &QToolButton::clicked, this, [this, id] { Press(id); });
        grid->addWidget(button, i / 2, i % 2);
    }
    grid->setRowStretch(7, 1);
    setFixedWidth(2 * kButtonSize + 6);
}

CDlgEmulVerifyToolBar::~CDlgEmulVerifyToolBar() = default;

void CDlgEmulVerifyToolBar::Press(int button) {
    const bool running = runActive_ && runActive_();
    tools_->Press(button, running, false);
    verify::VerifySession* session = view_ ? view_->Session() : nullptr;
    if (session && (button == EmulVerifyToolBar::SLOWER || button == EmulVerifyToolBar::FASTER))
        session->SetSpeedIndex(tools_->SpeedLevel());
}

}  // namespace emul
