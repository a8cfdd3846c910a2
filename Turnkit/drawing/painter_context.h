#pragma once
// A view's device context over a QPainter: the current position and the
// line calls the curve library's views make.

#include <QPainter>

#include "Turnkit/curves/view.h"

namespace turnkit {

class PainterContext : public DeviceContext {
public:
    explicit PainterContext(QPainter& painter) : painter_(painter) {}
    void move_to(DevicePoint p) override;
    void line_to(DevicePoint p) override;
    void polyline(const DevicePoint* points, int count) override;
    QPainter& painter() { return painter_; }

private:
    QPainter& painter_;
    QPoint position_;
};

}  // namespace turnkit
