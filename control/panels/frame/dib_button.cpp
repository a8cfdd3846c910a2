/*
 * Paints a resource picture over the whole button; LoadBitmap fills it and asks for a repaint, and
 * until then nothing is painted.
 */
#include "control/panels/frame/dib_button.h"

#include <QPainter>

CDIBButton::CDIBButton(QWidget* parent) : QAbstractButton(parent) {}

int CDIBButton::LoadBitmap(int resourceId) {
    const int loaded = image_.Load(resourceId);
    if (loaded) update();
    return loaded;
}

void CDIBButton::paintEvent(QPaintEvent*) {
    if (!image_.IsLoaded()) return;
    QPainter painter(this);
    image_.Draw(painter, rect(), QRect(QPoint(0, 0), image_.Image().size()));
}
