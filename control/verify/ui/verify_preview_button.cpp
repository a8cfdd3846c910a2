/*
 * Paints the centre-line player's picture in a widget of fixed size and turns mouse input into
 * drag steps and zoom requests. A left press starts a drag, each move reports the distance since
 * the move before, and the left release ends it. What a step or zoom does is up to the callbacks,
 * which may be empty.
 */
#include "control/verify/ui/verify_preview_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "control/verify/ui/picture_render.h"
#include "ui/controls/control_id.h"

namespace verify {

// The player is used without a null test and must outlive the widget.
CVerPreviewButton::CVerPreviewButton(CCenterLinePlayer* player, QWidget* parent) : QWidget(parent), player_(player) {
    ui::set_control_id(this, kControlId);
    setFixedSize(176, 144);
}

void CVerPreviewButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (player_->IsOpened())
        paint_picture(*player_, painter, rect());
    else
        painter.fillRect(rect(), Qt::white);
}

void CVerPreviewButton::Press(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        dragging_ = true;
        last_ = e->position().toPoint();
        grabMouse();
    } else if (e->button() == Qt::RightButton && onZoom) {
        onZoom((e->modifiers() & Qt::ShiftModifier) != 0);
    }
}

void CVerPreviewButton::mousePressEvent(QMouseEvent* e) { Press(e); }
// Qt sends this in place of the second press of a quick pair, so without it that press would start
// no drag.
void CVerPreviewButton::mouseDoubleClickEvent(QMouseEvent* e) { Press(e); }

void CVerPreviewButton::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_) return;
    const QPoint at = e->position().toPoint();
    const QPoint step = at - last_;
    last_ = at;
    if (onDrag && !step.isNull()) onDrag(step.x(), step.y());
}

void CVerPreviewButton::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !dragging_) return;
    dragging_ = false;
    releaseMouse();
}

}  // namespace verify
