/*
 * Caps a copy of the sub-window's geometry to the viewport's size, then clamps its position, and
 * applies it only if changed.
 */
#include "ui/widgets/mdi_placement.h"

#include <QAbstractScrollArea>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

namespace ui {

void keep_inside_client(QWidget* window) {
    auto* sub = qobject_cast<QMdiSubWindow*>(window);
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area || sub->isMaximized() || sub->isMinimized()) return;
    const QRect visible = area->viewport()->rect();
    if (visible.isEmpty()) return;
    QRect r = sub->geometry();
    // Size goes first: std::clamp below needs its lower bound not above its upper.
    r.setWidth(std::min(r.width(), visible.width()));
    r.setHeight(std::min(r.height(), visible.height()));
    // QRect::right() is left + width - 1, hence the + 1: width 300 in 0..799 allows left 0 to 500.
    r.moveLeft(std::clamp(r.left(), visible.left(), visible.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), visible.top(), visible.bottom() + 1 - r.height()));
    if (r != sub->geometry()) sub->setGeometry(r);
}

}  // namespace ui
