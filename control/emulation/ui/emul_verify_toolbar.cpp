#include "control/emulation/ui/emul_verify_toolbar.h"

#include <QGridLayout>
#include <QIcon>
#include <QPixmap>
#include <QToolButton>

#include "control/emulation/core/emul_3d_tools.h"
#include "control/verify/ui/verify_toolbar_images.h"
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
    int picture;  // in the verify toolbar's strip (bitmap 852)
    const char* tip;
};
// Left column, right column, row by row as dialog 5105 has them.
constexpr ButtonFace kFaces[14] = {
    {EmulVerifyToolBar::SOLID, 0, "Solid"},         {EmulVerifyToolBar::CENTRE_LINE, 1, "Centre line"},
    {EmulVerifyToolBar::SLOWER, 2, "Slower"},       {EmulVerifyToolBar::FASTER, 3, "Faster"},
    {EmulVerifyToolBar::ZOOM_OUT, 4, "Zoom out"},   {EmulVerifyToolBar::ZOOM_IN, 5, "Zoom in"},
    {EmulVerifyToolBar::ROTATE_CW, 6, "Rotate"},    {EmulVerifyToolBar::ROTATE_CCW, 9, "Rotate back"},
    {EmulVerifyToolBar::TILT_DOWN, 8, "Tilt down"}, {EmulVerifyToolBar::TILT_UP, 7, "Tilt up"},
    {EmulVerifyToolBar::REDRAW, 11, "Redraw"},      {EmulVerifyToolBar::STOP_REDRAW, 12, "Stop redraw"},
    {EmulVerifyToolBar::RESET, 13, "Reset stock"},  {EmulVerifyToolBar::SETTINGS, 10, "Settings"},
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
    const QImage strip = verify::verify_toolbar_bitmap();
    for (int i = 0; i < 14; ++i) {
        auto* button = new QToolButton(this);
        const QImage picture = verify::toolbar_button_image(strip, kFaces[i].picture);
        button->setIcon(QIcon(QPixmap::fromImage(picture.scaled(20, 20, Qt::KeepAspectRatio))));
        button->setIconSize(QSize(20, 20));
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
