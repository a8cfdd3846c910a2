#include "control/verify/ui/verify_view.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSurfaceFormat>
#include <QTimer>
#include <QPainter>

#include "control/kernel/control_context.h"
#include "control/verify/ui/picture_render.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace verify {
namespace {

// How often a picture that changed is drawn again, at most.
constexpr int kRepaintMs = 30;

}  // namespace

CVerifyView::CVerifyView(QWidget* parent) : QOpenGLWidget(parent) {
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    setFormat(format);
    setMouseTracking(false);
    setToolTip(tr("Verify Window"));
    repaintTimer_ = new QTimer(this);
    repaintTimer_->setInterval(kRepaintMs);
    connect(repaintTimer_, &QTimer::timeout, this, [this] {
        if (dirty_.exchange(false)) update();
    });
    repaintTimer_->start();
}

CVerifyView::~CVerifyView() {
    if (session_) {
        session_->Destroy();
        session_->SaveSettings();
    }
}

// The GL objects belong to one context: a bar that floats or docks again
// moves the view to another window and a new context.
bool CVerifyView::Create(ControlContext* ctx, const Environment& environment) {
    ctx_ = ctx;
    env_ = environment;
    VerifySession::Options options;
    options.recordPath = env_.dataFolder + "VERIFY.NCP";
    options.profilePath = env_.profilePath;
    options.playerThread = env_.playerThread;
    options.axisCount = ctx ? ctx->axisCount : 3;
    session_ = std::make_unique<VerifySession>(options);
    session_->postReplayRequest = [this] { ui::post_window_message(this, UWM_VERIFY_REPLAY, 0, 0); };
    session_->isVisible = [this] { return isVisible(); };
    session_->onThreadEnd = env_.threadEnded;
    width_ = width();
    height_ = height();
    return session_->Create(this);
}

void CVerifyView::Invalidate(int, int, int, int) { dirty_.store(true); }

bool CVerifyView::event(QEvent* e) {
    if (auto* m = ui::WindowMessage::from(e)) {
        if (m->message() == UWM_VERIFY_REPLAY && session_) {
            session_->OnReplayRequest();
            m->setResult(1);
            return true;
        }
        if (m->message() == ui::UWM_LOAD_SAVE_SETTINGS && session_) {
            if (m->wParam() == 1) session_->SaveSettings();
            else session_->LoadSettings(env_.appStarting);
            m->setResult(1);
            return true;
        }
    }
    return QOpenGLWidget::event(e);
}

void CVerifyView::resizeEvent(QResizeEvent* e) {
    width_ = e->size().width();
    height_ = e->size().height();
    const bool emulation = env_.emulationOwnsWindow && env_.emulationOwnsWindow();
    if (session_) session_->OnSize(width_, height_, emulation && session_->Settings().playerType == PLAYER_CENTERLINE);
    QOpenGLWidget::resizeEvent(e);
}

void CVerifyView::showEvent(QShowEvent* e) {
    QOpenGLWidget::showEvent(e);
    if (session_) session_->OnShown();
}

void CVerifyView::mouseDoubleClickEvent(QMouseEvent*) {
    if (env_.showSettings && !(env_.runActive && env_.runActive())) env_.showSettings();
}

void CVerifyView::contextMenuEvent(QContextMenuEvent* e) {
    if (env_.contextMenu) env_.contextMenu(e->globalPos());
}

void CVerifyView::initializeGL() { initializeOpenGLFunctions(); }

// The centre-line picture goes through Qt's OpenGL paint engine; the marker
// is drawn over it each time, in place of a pen that erased itself.
void CVerifyView::paintGL() {
    CCenterLinePlayer* player = session_ ? session_->CenterLine() : nullptr;
    if (!player) {
        glClearColor(0.25f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (session_ && session_->Player() && isVisible()) session_->Player()->Refresh();
        return;
    }
    QPainter painter(this);
    paint_picture(*player, painter, rect());
    drawnLines_ = player->LineCount();
}

}  // namespace verify
