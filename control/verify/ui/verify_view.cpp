#include "control/verify/ui/verify_view.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSurfaceFormat>
#include <QElapsedTimer>
#include <QTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QVBoxLayout>

#include "control/kernel/machine/control_status.h"
#include "control/services/common/message_box.h"
#include "control/services/language/translate.h"
#include "control/verify/preview_binding.h"
#include "control/verify/ui/picture_render.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace verify {
namespace {

// How often a picture that changed is drawn again, at most.
constexpr int kRepaintMs = 30;

}  // namespace

VerifyGlCanvas::VerifyGlCanvas(CVerifyView* view) : QOpenGLWidget(view), view_(view) {
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    setFormat(format);
    // Mouse and keys belong to the view.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VerifyGlCanvas::initializeGL() { initializeOpenGLFunctions(); }

// Docking or floating the bar moves the surface to another window. Qt then
// makes a new framebuffer, but one made without a change of size is never
// shown: the view stayed black (seen when a saved layout floats the bar at
// start-up). A change of size, and back, makes one that is.
bool VerifyGlCanvas::event(QEvent* event) {
    const bool handled = QOpenGLWidget::event(event);
    if (event->type() == QEvent::WindowChangeInternal)
        QTimer::singleShot(0, this, [this] {
            const QSize now = size();
            resize(now.width(), now.height() + 1);
            resize(now);
        });
    return handled;
}

void VerifyGlCanvas::paintGL() {
    QPainter painter(this);
    view_->PaintPicture(painter, rect());
}

CVerifyView::CVerifyView(QWidget* parent) : QWidget(parent) {
    // Qt's offscreen platform has no OpenGL: the view then paints itself.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        canvas_ = new VerifyGlCanvas(this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(canvas_);
    }
    setToolTip(tr("Verify Window"));
    repaintTimer_ = new QTimer(this);
    repaintTimer_->setInterval(kRepaintMs);
    connect(repaintTimer_, &QTimer::timeout, this, [this] {
        if (!dirty_.load() || SolidPaintResting()) return;
        dirty_.store(false);
        if (canvas_)
            canvas_->update();
        else
            update();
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
    options.axisCount = ctx ? ctl_live_status(ctx).axisCount : 3;
    session_ = std::make_unique<VerifySession>(options);
    session_->postReplayRequest = [this] { ui::post_window_message(this, UWM_VERIFY_REPLAY, 0, 0); };
    session_->isVisible = [this] { return isVisible(); };
    session_->showMessage = [](unsigned id) { shell::message_box_res(id, shell::MB_OK | shell::MB_ICONERROR); };
    session_->onThreadEnd = env_.threadEnded;
    PreviewBinding::Instance().showMessage = [](unsigned id) {
        shell::message_box_res(id, shell::MB_OK | shell::MB_ICONERROR);
    };
    width_ = width();
    height_ = height();
    return session_->Create(this);
}

void CVerifyView::Invalidate(int, int, int, int) { dirty_.store(true); }

// A big stock takes long to draw, and the engine changes it with every
// move: between two solid pictures the user-interface thread stays free
// for at least twice as long as the last one took.
bool CVerifyView::SolidPaintResting() const {
    if (!session_ || session_->CenterLine() || !sinceSolidPaint_.isValid()) return false;
    return sinceSolidPaint_.elapsed() < kSolidRestFactor * solidPaintMs_;
}

bool CVerifyView::event(QEvent* e) {
    if (auto* m = ui::WindowMessage::from(e)) {
        if (m->message() == UWM_VERIFY_REPLAY && session_) {
            session_->OnReplayRequest();
            m->setResult(1);
            return true;
        }
        if (m->message() == ui::UWM_LOAD_SAVE_SETTINGS && session_) {
            if (m->wParam() == 1)
                session_->SaveSettings();
            else
                session_->LoadSettings(env_.StartingNow());
            m->setResult(1);
            return true;
        }
    }
    return QWidget::event(e);
}

void CVerifyView::resizeEvent(QResizeEvent* e) {
    width_ = e->size().width();
    height_ = e->size().height();
    const bool emulation = env_.emulationOwnsWindow && env_.emulationOwnsWindow();
    if (session_) session_->OnSize(width_, height_, emulation && session_->Settings().playerType == PLAYER_CENTERLINE);
    QWidget::resizeEvent(e);
}

void CVerifyView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (session_) session_->OnShown();
}

void CVerifyView::mouseDoubleClickEvent(QMouseEvent*) {
    if (env_.showSettings && !(env_.runActive && env_.runActive())) env_.showSettings();
}

void CVerifyView::contextMenuEvent(QContextMenuEvent* e) {
    if (env_.contextMenu) env_.contextMenu(e->globalPos());
}

void CVerifyView::paintEvent(QPaintEvent*) {
    if (canvas_) return;
    QPainter painter(this);
    PaintPicture(painter, rect());
}

// The centre-line picture; the marker is drawn over it each time, in place
// of a pen that erased itself. The solid engine hands over its stock on
// Refresh (a copy taken under its lock), which is drawn here without it.
void CVerifyView::PaintPicture(QPainter& painter, const QRect& area) {
    CCenterLinePlayer* player = session_ ? session_->CenterLine() : nullptr;
    if (!player) {
        if (session_ && session_->Player() && isVisible()) session_->Player()->Refresh();
        if (solidImage_.size() != area.size()) solidImage_ = QImage(area.size(), QImage::Format_RGB32);
        QElapsedTimer took;
        took.start();
        render_solid(solidSurface_.Picture(), solidImage_, colour_of(session_ ? session_->CLine().bkColor : 8421440));
        solidPaintMs_ = took.elapsed();
        sinceSolidPaint_.start();
        painter.drawImage(area.topLeft(), solidImage_);
        return;
    }
    // What is left of a long picture is drawn by the next paints.
    if (picture_.Update(*player, area.size())) dirty_.store(true);
    picture_.Paint(painter, area.topLeft());
    drawnLines_ = picture_.DrawnLines();
}

}  // namespace verify
