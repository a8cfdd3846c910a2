/*
 * Turns the Qt events of one simulation window into numbered window messages and engine calls. The
 * constructor registers the window and creates the context that the handlers work on; the
 * destructor stops the timer and gives the context up. Since the engine works on one current
 * context, the mouse, key, timer, copy-data and paint handlers first make this window's context
 * current. All mouse handlers meet in mouseMessage, which passes them to a hook for the main view.
 * If no context could be made, the window still exists, paints itself black and drops mouse input.
 */
#include "sim3d/control/render_window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "sim3d/control/remote_copy_data.h"
#include "sim3d/control/render_views.h"
#include "sim3d/control/sim_hooks.h"
#include "sim3d/control/timer_step.h"
#include "sim3d/control/window_context.h"
#include "sim3d/engine/command_queue.h"
#include "sim3d/engine/engine_state.h"
#include "ui/messages/copy_data_receiver.h"
#include "ui/windows/window_registry.h"

namespace ko3d {
namespace {

// Marks a widget as a render window. RenderWindow::of relies on it before its static_cast, so no
// other widget class may set this property.
constexpr const char* kWindowClassProperty = "ko3d.windowClass";

// Window-message numbers of the mouse, as the navigation Parts read them.
constexpr unsigned WM_MOUSEMOVE = 0x200, WM_LBUTTONDOWN = 0x201, WM_LBUTTONUP = 0x202, WM_LBUTTONDBLCLK = 0x203,
                   WM_RBUTTONDOWN = 0x204, WM_RBUTTONUP = 0x205, WM_RBUTTONDBLCLK = 0x206, WM_MBUTTONDOWN = 0x207,
                   WM_MBUTTONUP = 0x208, WM_MBUTTONDBLCLK = 0x209, WM_MOUSEWHEEL = 0x20A;
constexpr unsigned MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10;

// Packs the held buttons and modifiers into one bit set; the left button held with Ctrl gives 0x1
// | 0x8 = 0x9.
unsigned key_flags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    unsigned flags = 0;
    if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
}

// Picks one of three message numbers by button. A button that is neither right nor middle, such as
// a side button, takes the left one.
unsigned button_message(Qt::MouseButton button, unsigned left, unsigned right, unsigned middle) {
    if (button == Qt::RightButton) return right;
    if (button == Qt::MiddleButton) return middle;
    return left;
}

}  // namespace

// The order matters: the window needs its size and its id before the context is created from them,
// and the property must be set before anyone looks the window up through of().
RenderWindow::RenderWindow(QWidget* container, const QString& windowClass, int mode)
    : QWidget(container), windowClass_(windowClass) {
    setProperty(kWindowClassProperty, windowClass);
    setWindowTitle(QString::fromUtf8(mode_name(mode)));
    setAttribute(Qt::WA_OpaquePaintEvent);  // no erase: the picture covers the window
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    if (container) setGeometry(0, 0, container->width(), container->height());
    id_ = ui::window_handle(this);
    // Read before CreateWindowContext, because afterwards the count can no longer tell whether
    // this window is the first one open.
    const bool engineWasOpen = engine().openWindows > 0;
    context_ = CreateWindowContext(id_, width(), height());
    makeCurrent();
    // Leaves remote_ null as well, so a window whose creation failed has no copy-data server.
    if (!context_) return;
    // The engine just opened: the whole top window is drawn anew at once.
    if (!engineWasOpen && window() != this) window()->repaint();
    remote_ = new RemoteCopyDataServer(this, windowClass.toStdString());
}

// The timer goes first, so that no tick can reach a context that is being torn down. The context
// is then made current and its ownership moves to OnRenderWindowDestroy.
RenderWindow::~RenderWindow() {
    timer_.reset();
    if (context_) {
        SetCurrentContext(context_.get());
        OnRenderWindowDestroy(std::move(context_));
    }
}

// Answers null both for an unknown id and for a registered widget of another class; the property
// check is what makes the downcast valid.
RenderWindow* RenderWindow::of(WindowId id) {
    QWidget* widget = ui::window_of(id);
    return widget && widget->property(kWindowClassProperty).isValid() ? static_cast<RenderWindow*>(widget) : nullptr;
}

void RenderWindow::makeCurrent() { SetCurrentContext(context_.get()); }

void RenderWindow::startSimTimer() {
    // The callback captures this, which holds because the destructor resets timer_ before anything
    // else. On a second call the new timer starts before the assignment destroys the old one.
    timer_ = start_sim_timer(this, kSimTimerId, kSimTimerIntervalMs, [this](int timerId) { onTimer(timerId); });
}

void RenderWindow::onTimer(int timerId) {
    makeCurrent();
    SimTimerStep(context_.get(), timerId);
}

bool RenderWindow::event(QEvent* event) {
    if (auto* message = ui::WindowMessage::from(event); message && message->message() == ui::WM_COPYDATA) {
        makeCurrent();
        const ui::CopyData* data = ui::CopyData::of(*message);
        // Without a context or readable data the message gets QWidget's default treatment instead
        // of a result.
        if (!context_ || !data) return QWidget::event(event);
        const SimCopyData copy{data->dwData, static_cast<std::int32_t>(data->cbData), data->lpData};
        // The sender reads 1 or 0 as the engine's answer, while the event counts as handled either
        // way.
        message->setResult(SimHandleCopyData(*context_, copy) ? 1 : 0);
        return true;
    }
    return QWidget::event(event);
}

void RenderWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The widget is declared opaque, so Qt does not erase it; without this fill its pixels would
    // be undefined.
    if (!context_) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    makeCurrent();
    PaintCameraView(*context_, context_->mainView, painter);
}

void RenderWindow::resizeEvent(QResizeEvent*) {
    // Resizes without a context are ignored; the context got its first size from the constructor.
    if (context_) SetViewViewport(context_->mainView.camera, width(), height());
}

void RenderWindow::mouseMessage(unsigned message, unsigned flags, int x, int y) {
    makeCurrent();
    // An empty std::function throws when called, so the hook is tested along with the context.
    if (context_ && sim_hooks().mouseMessage)
        sim_hooks().mouseMessage(*context_, context_->mainView, message, flags, x, y);
}

void RenderWindow::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    mouseMessage(button_message(e->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN),
                 key_flags(e->buttons(), e->modifiers()), p.x(), p.y());
}

void RenderWindow::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // On a release Qt's buttons() no longer holds the released button, so letting go of the left
    // one alone sends 0x202 with flags 0.
    mouseMessage(button_message(e->button(), WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP),
                 key_flags(e->buttons(), e->modifiers()), p.x(), p.y());
}

// Qt delivers the second press of a double click here and not to mousePressEvent, so the hook gets
// one double-click message in place of a second button-down.
void RenderWindow::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    mouseMessage(button_message(e->button(), WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK),
                 key_flags(e->buttons(), e->modifiers()), p.x(), p.y());
}

void RenderWindow::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    mouseMessage(WM_MOUSEMOVE, key_flags(e->buttons(), e->modifiers()), p.x(), p.y());
}

void RenderWindow::wheelEvent(QWheelEvent* e) {
    const QPoint p = e->position().toPoint();
    // The wheel's distance rides in the flags' high word, as the message carried it.
    const unsigned delta = static_cast<unsigned>(static_cast<std::uint16_t>(e->angleDelta().y())) << 16;
    // One notch towards the user is -120, which is 0xFF88 as 16 bits and 0xFF880000 after the
    // shift; with Ctrl held the flags become 0xFF880008. The receiver must read the high word as
    // signed.
    mouseMessage(WM_MOUSEWHEEL, delta | key_flags(e->buttons(), e->modifiers()), p.x(), p.y());
}

void RenderWindow::keyPressEvent(QKeyEvent* e) {
    makeCurrent();
    if (e->key() == Qt::Key_Escape && context_ && sim_hooks().escapeAll) sim_hooks().escapeAll(*context_);
    // Esc is passed on too, so QWidget can leave the key unaccepted and the parent still gets to
    // see it.
    QWidget::keyPressEvent(e);
}

}  // namespace ko3d
