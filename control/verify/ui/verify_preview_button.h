#pragma once
// The preview of the settings sheet's pages: shows the sheet's centre-line
// player, turns and tilts it by a left drag and zooms it by a right click
// (Shift: out).

#include <QWidget>
#include <functional>

#include "control/verify/centerline_player.h"

namespace verify {

class CVerPreviewButton : public QWidget, public PlayerWindow {
    Q_OBJECT
public:
    static constexpr int kControlId = 1048;

    CVerPreviewButton(CCenterLinePlayer* player, QWidget* parent);

    // Drag steps in pixels, and a zoom (true: out).
    std::function<void(int dx, int dy)> onDrag;
    std::function<void(bool out)> onZoom;

    int ClientWidth() const override { return width(); }
    int ClientHeight() const override { return height(); }
    void Invalidate(int, int, int, int) override { update(); }
    bool Dragging() const { return dragging_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Press(QMouseEvent* event);

    CCenterLinePlayer* player_;
    QPoint last_;
    bool dragging_ = false;
};

}  // namespace verify
