/*
 * Passes move, line and polyline calls on to a QPainter, keeping the current position between
 * them.
 */
#include "Turnkit/drawing/painter_context.h"

#include <QPolygon>

namespace turnkit {

void PainterContext::move_to(DevicePoint p) { position_ = QPoint(p.x, p.y); }

void PainterContext::line_to(DevicePoint p) {
    const QPoint to(p.x, p.y);
    painter_.drawLine(position_, to);
    position_ = to;
}

void PainterContext::polyline(const DevicePoint* points, int count) {
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i) polygon[i] = QPoint(points[i].x, points[i].y);
    painter_.drawPolyline(polygon);
    // A following line_to goes on from here; last() needs at least one point.
    position_ = polygon.last();
}

}  // namespace turnkit
