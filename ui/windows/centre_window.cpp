#include "ui/windows/centre_window.h"

#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace ui {

QRect centred_within(const QRect& window, const QRect& owner, const QRect& screen) {
    QRect placed = window;
    placed.moveCenter(owner.center());
    // Right and bottom first, so that a window larger than the screen keeps
    // its title and top-left corner in view.
    placed.moveRight(std::min(placed.right(), screen.right()));
    placed.moveBottom(std::min(placed.bottom(), screen.bottom()));
    placed.moveLeft(std::max(placed.left(), screen.left()));
    placed.moveTop(std::max(placed.top(), screen.top()));
    return placed;
}

void centre_over_owner(QWidget* window, const QWidget* owner) {
    if (!window || !owner) return;
    const QWidget* top = owner->window();
    const QScreen* screen = top->screen();
    const QRect area = screen ? screen->availableGeometry() : top->frameGeometry();
    window->move(centred_within(window->frameGeometry(), top->frameGeometry(), area).topLeft());
}

QWidget* shown_owner(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (w->isVisible()) return w;
    return nullptr;
}

}  // namespace ui
