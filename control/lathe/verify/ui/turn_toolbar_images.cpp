/*
 * Paints each toolbar button's picture with QPainter on a small transparent image, chosen by
 * command id. The caller's painter starts with a black pen and black brush; a case changes the
 * brush where it needs another colour or an outline only. The helpers draw the shapes that several
 * commands share.
 */
#include "control/lathe/verify/ui/turn_toolbar_images.h"

#include <QPainter>
#include <QPolygon>

#include "control/lathe/verify/ui/turn_verify_commands.h"

namespace lathe_verify {
namespace {

constexpr int kSize = verify::kVerifyButtonSize;

// An arrow pointing at `angle` quarter turns clockwise from the right.
void arrow(QPainter& p, int quarterTurns) {
    // QPainter applies the last transform first, so the points, given about (0, 0), are turned and
    // then moved to the middle. In the other order the shift would be turned too: two quarter
    // turns would put the arrow about (-6, -6), outside the picture.
    p.translate(kSize / 2.0, kSize / 2.0);
    p.rotate(90.0 * quarterTurns);
    p.drawPolygon(QPolygon(
        {QPoint(5, 0), QPoint(0, -4), QPoint(0, -2), QPoint(-5, -2), QPoint(-5, 2), QPoint(0, 2), QPoint(0, 4)}));
}

void magnifier(QPainter& p, bool plus) {
    // The caller's brush is black; a filled lens would hide the sign drawn inside it.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRect(1, 1, 7, 7));
    p.drawLine(7, 7, 11, 11);
    p.drawLine(3, 4, 6, 4);
    if (plus) p.drawLine(4, 3, 4, 6);
}

}  // namespace

// An id without a case gives a fully transparent picture, not a null one.
QImage turn_toolbar_image(unsigned command) {
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::black);
    switch (command) {
    case verify::ID_VERIFY_REDRAW:
        p.setBrush(QColor(0, 128, 0));
        p.drawPolygon(QPolygon({QPoint(3, 1), QPoint(10, 6), QPoint(3, 11)}));
        break;
    case verify::ID_VERIFY_STOP_REDRAW:
        p.setBrush(QColor(192, 0, 0));
        p.drawRect(2, 2, 7, 7);
        break;
    case verify::ID_VERIFY_ZOOM_IN: magnifier(p, true); break;
    case verify::ID_VERIFY_ZOOM_OUT: magnifier(p, false); break;
    case ID_TURN_PAN_RIGHT: arrow(p, 0); break;
    case ID_TURN_PAN_DOWN: arrow(p, 1); break;
    case ID_TURN_PAN_LEFT: arrow(p, 2); break;
    case ID_TURN_PAN_UP: arrow(p, 3); break;
    case ID_TURN_CENTER_STOCK:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(2, 2, 7, 7));
        p.drawPoint(6, 6);
        break;
    case verify::ID_VERIFY_SETTINGS:
        p.setBrush(Qt::NoBrush);
        p.drawRect(1, 1, 9, 9);
        p.drawLine(3, 4, 8, 4);
        p.drawLine(3, 7, 8, 7);
        break;
    case verify::ID_VERIFY_RESET:
        // The colour is packed with red in the low byte: 6345465 gives red 249, green 210, blue
        // 96.
        p.setBrush(QColor(6345465 & 0xFF, (6345465 >> 8) & 0xFF, (6345465 >> 16) & 0xFF));
        p.drawRect(1, 3, 9, 5);
        break;
    case verify::ID_VERIFY_FASTER:
        p.drawPolygon(QPolygon({QPoint(1, 2), QPoint(6, 6), QPoint(1, 10)}));
        p.drawPolygon(QPolygon({QPoint(6, 2), QPoint(11, 6), QPoint(6, 10)}));
        break;
    case verify::ID_VERIFY_SLOWER: p.drawPolygon(QPolygon({QPoint(3, 2), QPoint(8, 6), QPoint(3, 10)})); break;
    default: break;
    }
    return image;
}

}  // namespace lathe_verify
