// What cameras and navigation ask of the views' windows: the scroll bar
// that stands for the pitch, the cursors of the next-click modes and drags,
// mouse capture during drags, the window's place and size.
#include <QApplication>
#include <QCursor>
#include <QPixmap>
#include <QScrollBar>
#include <QWidget>

#include "sim3d/control/render_views.h"
#include "sim3d/control/sim_hooks.h"
#include "sim3d/engine/engine_state.h"
#include "ui/windows/window_registry.h"

namespace ko3d {
namespace {

constexpr int kViewCursorHotSpot = 16;
constexpr int kScrollBarWidth = 16;
constexpr int kThumbTrack = 5;
const char* const kScrollBarName = "ko3d.vscroll";

QWidget* view_window(const CameraView& view) { return ui::window_of(view.window); }

// The view window's vertical scroll bar, made when first shown; moving its
// thumb reaches the window's scroll handling as a thumb-track message.
QScrollBar* scroll_bar(QWidget* window, WindowId key) {
    // The bar is found by its object name instead of a stored pointer. The window is its Qt parent
    // and deletes it, so no pointer can outlive it here.
    auto* bar = window->findChild<QScrollBar*>(kScrollBarName, Qt::FindDirectChildrenOnly);
    if (bar) return bar;
    bar = new QScrollBar(Qt::Vertical, window);
    bar->setObjectName(kScrollBarName);
    bar->setRange(0, 100);
    bar->setPageStep(5);
    // The lambda keeps the window's key, not the view, and looks the view up at each move: the
    // view may have been closed since the bar was made. With no current context, hook or matching
    // view the move is dropped.
    QObject::connect(bar, &QScrollBar::sliderMoved, bar, [key](int position) {
        SimWindowContext* context = CurrentContext();
        if (!context || !sim_hooks().verticalScroll) return;
        CameraView* view = FindViewByWindow(*context, key);
        if (view) sim_hooks().verticalScroll(*context, *view, kThumbTrack, position);
    });
    return bar;
}

}  // namespace

void WindowSceneViews::render_view(SimWindowContext& context, CameraView& view) { RenderCameraView(context, view); }

void WindowSceneViews::update_camera(SimWindowContext& context, CameraView& view) { UpdateViewCamera(context, view); }

void WindowSceneViews::show_scroll_bar(CameraView& view, int position) {
    QWidget* window = view_window(view);
    if (!window) return;
    QScrollBar* bar = scroll_bar(window, view.window);
    bar->setGeometry(window->width() - kScrollBarWidth, 0, kScrollBarWidth, window->height());
    // Signals are held back while the program sets the value, so that it isn't taken for the
    // user's input. The earlier blocking state is put back, which keeps a block set by a caller in
    // force.
    const bool blocked = bar->blockSignals(true);
    bar->setValue(position);
    bar->blockSignals(blocked);
    bar->show();
}

void WindowSceneViews::set_cursor(CameraView& view, const char* name) {
    QWidget* window = view_window(view);
    if (!window) return;
    if (!name) {
        window->unsetCursor();
        return;
    }
    const QPixmap picture(QStringLiteral(":/ko3dsim/%1.xpm").arg(QString::fromUtf8(name)));
    // An unknown picture leaves the present cursor as it is; a null name, above, returns to the
    // inherited one.
    if (picture.isNull()) return;
    window->setCursor(QCursor(picture, kViewCursorHotSpot, kViewCursorHotSpot));
}

void WindowSceneViews::capture_mouse(CameraView& view, bool on) {
    QWidget* window = view_window(view);
    if (!window) return;
    // The mouse is released only if this very window holds it, so ending a drag in one view can't
    // take the capture from another.
    if (on)
        window->grabMouse();
    else if (QWidget::mouseGrabber() == window)
        window->releaseMouse();
}

bool WindowSceneViews::screen_rect(const CameraView& view, int rect[4]) {
    QWidget* window = view_window(view);
    if (!window) return false;
    // The client area's corner in screen coordinates. The last two elements of rect are a width
    // and a height, not a right and bottom edge; rect is left untouched when there is no window.
    const QPoint at = window->mapToGlobal(QPoint(0, 0));
    rect[0] = at.x();
    rect[1] = at.y();
    rect[2] = window->width();
    rect[3] = window->height();
    return true;
}

void WindowSceneViews::resize_view(SimWindowContext&, CameraView& view, int width, int height) {
    if (QWidget* window = view_window(view); window && width > 0 && height > 0) window->resize(width, height);
}

void WindowSceneViews::set_viewport(CameraView& view, int width, int height) {
    SetViewViewport(view.camera, width, height);
    // The scroll bar stays at the right edge of a window that was resized.
    if (QWidget* window = view_window(view)) {
        // Looks for an existing bar and makes none, so a view that never showed one stays without.
        // In a window 400 wide the bar starts at x = 384.
        auto* bar = window->findChild<QScrollBar*>(kScrollBarName, Qt::FindDirectChildrenOnly);
        if (bar) bar->setGeometry(window->width() - kScrollBarWidth, 0, kScrollBarWidth, window->height());
    }
}

bool WindowSceneViews::create_view_camera(CameraView& view) {
    QWidget* window = view_window(view);
    if (!window) return false;
    bool failed = false;
    // The camera field is assigned whatever the outcome; the returned flag, not the handle, tells
    // whether creation succeeded.
    view.camera = CreateViewCamera(window->width(), window->height(), &failed);
    return !failed;
}

void WindowSceneViews::release_view(CameraView& view) {
    if (QWidget* window = view_window(view)) {
        // Deleting null is harmless when no bar was made. Deleting the bar also ends its
        // connection, and a later show_scroll_bar builds a new one.
        delete window->findChild<QScrollBar*>(kScrollBarName, Qt::FindDirectChildrenOnly);
        window->unsetCursor();
    }
#if KO3D_SCENE_CAMERAS
    if (view.camera) RwDestroyCamera(view.camera);
#endif
    // Cleared so that a second release finds no camera to destroy.
    view.camera = 0;
}

void WindowSceneViews::beep() { QApplication::beep(); }

}  // namespace ko3d
