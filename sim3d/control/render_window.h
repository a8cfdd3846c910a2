#pragma once
// A render window: the plain child window of the container that one
// Open3D makes. It owns its simulation context from creation to
// destruction, makes itself current for every message it handles, and
// hands copy-data, the timer, the mouse, Esc and painting to the engine.

#include <QString>
#include <QWidget>
#include <memory>

#include "sim3d/control/sim_timer.h"
#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

class RemoteCopyDataServer;

class RenderWindow : public QWidget {
public:
    // WM_CREATE happens here: context() is null when creation failed.
    RenderWindow(QWidget* container, const QString& windowClass, int mode);
    ~RenderWindow() override;

    SimWindowContext* context() const { return context_.get(); }
    WindowId id() const { return id_; }
    const QString& windowClass() const { return windowClass_; }
    // Starts timer id 3 every 55 ms.
    void startSimTimer();
    // WM_TIMER with that id (the timer calls it; so may a test).
    void onTimer(int timerId);
    void makeCurrent();

    // The render window of an id from the widget registry; null for others.
    static RenderWindow* of(WindowId id);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void mouseMessage(unsigned message, unsigned flags, int x, int y);

    QString windowClass_;
    WindowId id_ = 0;
    std::unique_ptr<SimWindowContext> context_;
    std::unique_ptr<SimTimer> timer_;
    RemoteCopyDataServer* remote_ = nullptr;
};

}  // namespace ko3d
