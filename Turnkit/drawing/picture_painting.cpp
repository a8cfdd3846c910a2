// The drawing module's entry points: a tool picture painted on a QPainter.

#include "Turnkit/drawing/picture_painting.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "Turnkit/drawing/painter_context.h"
#include "Turnkit/drawing/palette.h"

namespace {

using turnkit::PictureStep;
using turnkit::ToolPicture;

const QColor kWindowColour = Qt::white;
const QColor kWindowTextColour = Qt::black;

// The window text pen is tested first, because palette_colour would wrap its value to some palette
// entry.
QPen pen_for(int pen) {
    if (pen == turnkit::kWindowTextPen) return QPen(kWindowTextColour, 1);
    QPen solid(turnkit::palette_colour(pen));
    solid.setWidth(1);
    solid.setStyle(Qt::SolidLine);
    return solid;
}

// Replays the steps in order. A pen holds until the next Pen step, and a LineTo starts where the
// step before it left the position, so the steps cannot be reordered.
void paint_steps(QPainter& painter, const ToolPicture& picture) {
    turnkit::PainterContext context(painter);
    for (const PictureStep& step : picture.steps) {
        switch (step.kind) {
        case PictureStep::Kind::Pen: painter.setPen(pen_for(step.pen)); break;
        case PictureStep::Kind::MoveTo: context.move_to(step.point); break;
        case PictureStep::Kind::LineTo: context.line_to(step.point); break;
        // Polylines share one points array; first and count pick out the step's own stretch, which
        // must lie inside it and not be empty.
        case PictureStep::Kind::Polyline: context.polyline(&picture.points[step.first], step.count); break;
        }
    }
}

// The background is filled in every case, so an error or an empty picture still leaves a clean
// rectangle.
void paint(QPainter& painter, int left, int top, const ToolPicture& picture) {
    const QRect rect(left, top, picture.width, picture.height);
    painter.fillRect(rect, kWindowColour);
    if (picture.error_text) {
        // Text needs the application's fonts; without an application only the fill shows.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
        painter.save();
        painter.setPen(kWindowTextColour);
        painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, "Error");
        painter.restore();
        return;
    }
    if (picture.steps.empty()) return;
    // The caller may go on using this painter, so its pen, background and translation are put back
    // by restore.
    painter.save();
    // Steps hold coordinates from the picture's own corner; the shift moves them to (left, top).
    painter.translate(rect.topLeft());
    painter.setBackground(turnkit::palette_colour(turnkit::kPictureBackground));
    paint_steps(painter, picture);
    painter.restore();
}

}  // namespace

// Keeps the entry points exported even when the module is built with hidden symbols.
#define TURNKIT_DRAW_API __attribute__((visibility("default")))

extern "C" {

// Any kind other than Painter is taken as an image, so the target must really be a QImage then. A
// caller's painter stays open, while the one made for an image ends when this function returns.
TURNKIT_DRAW_API bool TurnkitPaintPicture(void* target, int kind, int left, int top, const ToolPicture* picture) {
    if (!target || !picture) return false;
    if (kind == static_cast<int>(turnkit::PaintTarget::Painter)) {
        auto* painter = static_cast<QPainter*>(target);
        if (!painter->isActive()) return false;
        paint(*painter, left, top, *picture);
        return true;
    }
    auto* image = static_cast<QImage*>(target);
    if (image->isNull()) return false;
    QPainter painter(image);
    if (!painter.isActive()) return false;
    paint(painter, left, top, *picture);
    return true;
}

TURNKIT_DRAW_API bool TurnkitTargetPaintable(void* target, int kind) {
    if (!target) return false;
    if (kind == static_cast<int>(turnkit::PaintTarget::Painter)) return static_cast<QPainter*>(target)->isActive();
    auto* image = static_cast<QImage*>(target);
    if (image->isNull()) return false;
    // Some formats take no painter (an indexed image, for one).
    const QPainter probe(image);
    return probe.isActive();
}
}
