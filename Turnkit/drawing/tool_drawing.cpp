/*
 * Paints a tool's outline and an arrow for its cut direction into a rectangle of a painter.
 * draw_tool sizes a world window around the outline from the scale, sets the viewport to it, and
 * draws between begin_drawing and end_drawing. The viewport is changed by each drawing, so
 * drawings that share one must run one after another.
 */
#include "Turnkit/drawing/tool_drawing.h"

#include <QGuiApplication>

#include "Turnkit/tools/outline.h"

namespace turnkit {

namespace {

const QColor kWindowColour = Qt::white;
const QColor kWindowTextColour = Qt::black;
constexpr int kArrowColour = 4;

struct CurveDeleter {
    void operator()(Curve* curve) const { curve_free(curve); }
};

// Doubles the part of p along the direction and takes p away: (4, 1) in the line along (5, 0)
// gives (4, -1). A direction without length returns p unchanged.
Vec2 mirror_in_line(Vec2 p, Vec2 direction) {
    Vec2 unit;
    if (!vec2_normalize(direction, unit)) return p;
    const double along = p.x * unit.x + p.y * unit.y;
    return {2 * along * unit.x - p.x, 2 * along * unit.y - p.y};
}

// The shaft runs from the world origin halfway to the window's edge coordinate. With w 4, h 2 and
// max_x 3 the tip is at (1.5, 0) and the barbs at (1.1, 0.2) and (1.1, -0.2).
void draw_cut_arrow(const ToolRecord& tool, CViewport& viewport, double w, double h) {
    const int previous = viewport.set_colour(viewport.contrast_colour(kArrowColour, true));
    const Box window = view_window_box(viewport.view());
    const bool f = tool.cut_right_to_left == 0;
    const double m = h / 10, n = w / 10;
    Vec2 shaft_end, barb;
    if (tool.orientation >= kFacing) {
        const double o = (f ? window.max_y : window.min_y) / 2;
        shaft_end = {0, o};
        barb = {m, f ? o - n : o + n};
    } else {
        const double o = (f ? window.max_x : window.min_x) / 2;
        shaft_end = {o, 0};
        barb = {f ? o - n : o + n, tool.orientation == kInside ? m : -m};
    }
    viewport.move_to({0, 0});
    viewport.line_to(shaft_end);
    viewport.line_to(barb);
    viewport.move_to(shaft_end);
    viewport.line_to(mirror_in_line(barb, shaft_end));
    viewport.set_colour(previous);
}

}  // namespace

CViewport& shared_viewport() {
    // Made on first use and not destroyed at exit. It has no window, so drawing through it needs a
    // painter passed to begin_drawing.
    static CViewport* viewport = [] {
        auto* made = new CViewport;
        made->attach(nullptr, QSize(400, 400), {0.0, 0.0, 1.0, 1.0}, 15);
        return made;
    }();
    return *viewport;
}

void draw_tool(const ToolRecord& tool, QPainter& painter, const QRect& rect, double scale, CViewport& viewport) {
    painter.fillRect(rect, kWindowColour);
    if (!tool.defined()) return;
    const std::unique_ptr<Curve, CurveDeleter> outline(create_tool_outline(tool, false));
    // For a rectangle 300 pixels wide, 0.5 becomes 150 pixels per inch, and w below is then 2.
    if (scale < 2.0) scale *= rect.width();
    if (!outline) {
        // Text needs the application's fonts; without an application only the fill shows.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            painter.save();
            painter.setPen(kWindowTextColour);
            painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, "Error");
            painter.restore();
        }
        return;
    }
    // Written as a negated test so that NaN is turned away along with zero and negative scales.
    if (!(scale > 0.0) || !viewport.view()) return;
    const double w = rect.width() / scale, h = rect.height() / scale;
    const Vec2 centre = box_centre(outline->box);
    const Box window{centre.x - w / 2, centre.y - h / 2, centre.x + w / 2, centre.y + h / 2};
    // The rectangle starts at (0, 0) because the painter itself is moved to the corner below.
    if (!viewport.set_device_rect_and_window(window, QRect(0, 0, rect.width(), rect.height()))) return;
    painter.save();
    painter.translate(rect.topLeft());
    // Keeps one drawing open around the calls below, so that the position set by a move_to is
    // still there for the next line_to.
    viewport.begin_drawing(painter);
    const QPen saved = painter.pen();
    // Must follow begin_drawing, which sets the viewport's own pen.
    painter.setPen(QPen(kWindowTextColour, 1));
    viewport.draw_curve(outline.get());
    draw_cut_arrow(tool, viewport, w, h);
    painter.setPen(saved);
    viewport.end_drawing();
    painter.restore();
}

}  // namespace turnkit
