/*
 * Joins a view to a QPainter and keeps the drawing state around them. Drawing calls are bracketed
 * by begin_drawing and end_drawing, which may nest: the outermost pair sets up and takes down the
 * painter, pen and context, and inner pairs only count. The painter is either the caller's or one
 * opened on the attached image.
 */
#include "Turnkit/drawing/viewport.h"

namespace turnkit {

CViewport::CViewport() = default;

// Closes drawings still open, which sets the old pen back, so a caller's painter must still exist
// here.
CViewport::~CViewport() {
    while (nesting_ > 0) end_drawing();
}

bool CViewport::attach(QImage* window, QSize device_size, const Box& world, int background) {
    window_ = window;
    const QSize size = window ? window->size() : device_size;
    // These window numbers are provisional; the fit below replaces them with the world box.
    view_.reset(view_create(1.5, 1.0, 3.0, 2.0, size.width(), size.height()));
    background_ = background;
    colour_ = 0;
    if (!view_) return false;
    return view_fit_to_box(view_.get(), world);
}

QPen CViewport::pen_for(int index) const {
    QPen pen(palette_colour(monochrome_ ? 0 : index));
    pen.setWidth(1);
    pen.setStyle(dotted_ ? Qt::DotLine : Qt::SolidLine);
    return pen;
}

bool CViewport::begin_drawing() {
    if (nesting_ == 0) {
        if (!window_ || window_->isNull()) return false;
        own_painter_ = std::make_unique<QPainter>(window_);
        if (!own_painter_->isActive()) {
            own_painter_.reset();
            return false;
        }
        return begin_drawing(*own_painter_);
    }
    ++nesting_;
    return true;
}

bool CViewport::begin_drawing(QPainter& painter) {
    // Inside an open drawing the painter passed in is ignored and the first one stays in use.
    if (nesting_++ > 0) return true;
    painter_ = &painter;
    painter_->setBackground(palette_colour(monochrome_ ? 15 : background_));
    previous_pen_ = painter_->pen();
    painter_->setPen(pen_for(colour_));
    context_ = std::make_unique<PainterContext>(*painter_);
    view_set_context(view_.get(), context_.get());
    return true;
}

void CViewport::end_drawing() {
    if (nesting_ == 0 || --nesting_ > 0) return;
    // The pen goes back while the painter still exists, and the view lets go of the context before
    // it is destroyed.
    painter_->setPen(previous_pen_);
    view_set_context(view_.get(), nullptr);
    context_.reset();
    painter_ = nullptr;
    own_painter_.reset();
}

// Outside a drawing the index is just stored, and the next begin_drawing makes the pen from it.
int CViewport::set_colour(int index) {
    const int previous = colour_;
    colour_ = index;
    if (painter_) painter_->setPen(pen_for(index));
    return previous;
}

int CViewport::contrast_colour(int index, bool use) const {
    if (!use) return background_;
    // On background 4, index 4 becomes 11; on background 15 it stays 4.
    return index == background_ ? 15 - index : index;
}

// The position lives in the context, so a line_to that should start here needs both calls inside
// one open drawing.
void CViewport::move_to(Vec2 world) {
    if (!begin_drawing()) return;
    view_move_to_world(view_.get(), world);
    end_drawing();
}

void CViewport::line_to(Vec2 world) {
    if (!begin_drawing()) return;
    view_line_to_world(view_.get(), world);
    end_drawing();
}

void CViewport::draw_curve(const Curve* curve) {
    if (!begin_drawing()) return;
    view_draw_curve(curve, nullptr, nullptr, view_.get());
    end_drawing();
}

bool CViewport::set_device_rect_and_window(const Box& world, std::optional<QRect> rect) {
    if (!view_) return false;
    const QSize whole = window_ ? window_->size() : QSize(view_->width, view_->height);
    // QRect's right() is left + width - 1, so a rectangle 300 wide at 0 gives 300.
    const int width = rect ? rect->right() + 1 : whole.width();
    const int height = rect ? rect->bottom() + 1 : whole.height();
    // The size comes first, because the fit shapes the window by the new aspect.
    if (!view_set_device_size(view_.get(), width, height)) return false;
    return view_fit_to_box(view_.get(), world);
}

}  // namespace turnkit
