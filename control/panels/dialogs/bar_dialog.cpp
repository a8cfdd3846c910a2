/*
 * Places strips along a window's edges by cutting their rectangles out of a shared remaining area.
 * Create must come before LayoutInto, because a strip with BAR_NONE is not placed. Placed strips
 * shrink the area for those that follow, so the order of the calls decides which strip gets a
 * corner.
 */
#include "control/panels/dialogs/bar_dialog.h"

#include <QPainter>
#include <algorithm>

QRect take_bar_room(QRect& remaining, QSize recorded, int alignment) {
    const int w = std::min(recorded.width(), remaining.width());
    const int h = std::min(recorded.height(), remaining.height());
    QRect taken;
    switch (alignment) {
    case BAR_LEFT:
        taken = QRect(remaining.left(), remaining.top(), w, remaining.height());
        remaining.setLeft(remaining.left() + w);
        break;
    case BAR_TOP:
        taken = QRect(remaining.left(), remaining.top(), remaining.width(), h);
        remaining.setTop(remaining.top() + h);
        break;
    case BAR_RIGHT:
        taken = QRect(remaining.right() - w + 1, remaining.bottom() - h + 1, w, h);
        remaining.setRight(remaining.right() - w);
        break;
    case BAR_BOTTOM:
        // QRect::bottom() is top + height - 1, hence the + 1. In an area 600 high, a strip of 24
        // starts at 599 - 24 + 1 = 576, and the area's bottom becomes 575.
        taken = QRect(remaining.left(), remaining.bottom() - h + 1, remaining.width(), h);
        remaining.setBottom(remaining.bottom() - h);
        break;
    default: break;
    }
    return taken;
}

CBarDialog::CBarDialog(int templateId, QWidget* parent) : QDialog(parent), templateId_(templateId) {
    // QDialog is a separate window by default; Qt::Widget embeds it in its parent.
    setWindowFlags(Qt::Widget);
}

int CBarDialog::Create(int alignment) {
    alignment_ = alignment;
    // A strip without a usable size falls back to its layout's hint.
    recorded_ = size().isValid() && !size().isEmpty() ? size() : sizeHint();
    return 1;
}

void CBarDialog::LayoutInto(QRect& remaining) {
    if (!isVisible() || alignment_ == BAR_NONE) return;
    // Uses the recorded size, not the current one, so a strip squeezed in a small window regains
    // its size when there is room again.
    setGeometry(take_bar_room(remaining, recorded_, alignment_));
}

void CBarDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Shadow));
    const QRect r = rect();
    // The line goes on the edge that faces the rest of the window.
    switch (alignment_) {
    case BAR_LEFT: painter.drawLine(r.topRight(), r.bottomRight()); break;
    case BAR_TOP: painter.drawLine(r.bottomLeft(), r.bottomRight()); break;
    case BAR_RIGHT: painter.drawLine(r.topLeft(), r.bottomLeft()); break;
    case BAR_BOTTOM: painter.drawLine(r.topLeft(), r.topRight()); break;
    default: break;
    }
}
