/*
 * Draws a one-pixel frame in two colours; the second pair of lines comes last, so the bottom-left
 * and top-right corner pixels end up in `bottomRight`.
 */
#include "ui/paint/frame_3d.h"

#include <QPainter>

namespace ui {

QRect draw_3d_frame(QPainter& painter, const QRect& area, const QColor& topLeft, const QColor& bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(area.topLeft(), area.topRight());
    painter.drawLine(area.topLeft(), area.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    painter.drawLine(area.topRight(), area.bottomRight());
    return area.adjusted(1, 1, -1, -1);
}

}  // namespace ui
