#pragma once
// The one-pixel 3D edge of buttons, gauges, labels and list rows: raised
// with the light colour above and left, sunken with it below and right.

#include <QColor>
#include <QRect>

class QPainter;

namespace ui {

// Draws the edge just inside `area`: `topLeft` along the top and left,
// `bottomRight` along the bottom and right. Returns the rectangle inside it.
QRect draw_3d_frame(QPainter& painter, const QRect& area, const QColor& topLeft, const QColor& bottomRight);

}  // namespace ui
