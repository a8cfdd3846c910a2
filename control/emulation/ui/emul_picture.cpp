/*
 * Turns a picture id into a pixmap: the face looked up for the id decides between a bold label
 * shrunk to fit and a filled arrow, painted on a transparent ground.
 */
#include "control/emulation/ui/emul_picture.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>

#include "control/emulation/core/emul_pictures.h"

namespace emul {
namespace {

// The arrow reaches 35 % of the shorter side from the centre: a 21 x 21 picture gives a box of 20
// x 20, r = 7 and a left tip at (3.5, 10.5). A shape without a case of its own points down.
QPolygonF arrow_of(PictureShape shape, QRectF box) {
    const QPointF c = box.center();
    const double r = std::min(box.width(), box.height()) * 0.35;
    switch (shape) {
    case PictureShape::ArrowLeft: return QPolygonF({c + QPointF(-r, 0), c + QPointF(r, -r), c + QPointF(r, r)});
    case PictureShape::ArrowRight: return QPolygonF({c + QPointF(r, 0), c + QPointF(-r, -r), c + QPointF(-r, r)});
    case PictureShape::ArrowUp: return QPolygonF({c + QPointF(0, -r), c + QPointF(-r, r), c + QPointF(r, r)});
    default: return QPolygonF({c + QPointF(0, r), c + QPointF(-r, -r), c + QPointF(r, -r)});
    }
}

}  // namespace

QPixmap emul_picture(int id, QSize size, QColor ink) {
    const PictureFace face = picture_face(id);
    if (face.shape == PictureShape::None || size.isEmpty()) return {};
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = face.dimmed ? QColor(150, 150, 150) : ink;
    const QRectF box(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    if (face.shape == PictureShape::Label) {
        QFont font = p.font();
        font.setBold(true);
        // The largest size up to 60 % of the height at which the label fits.
        const QString text = QString::fromStdString(face.label);
        // A box 19 high starts at 11 pixels (19 * 0.6 = 11.4) and steps down to 6. If even 6 is
        // too wide the loop ends with that size set, so a long label is still drawn.
        for (int px = std::max(6, static_cast<int>(box.height() * 0.6)); px >= 6; --px) {
            font.setPixelSize(px);
            if (QFontMetrics(font).horizontalAdvance(text) <= box.width() - 2) break;
        }
        p.setFont(font);
        p.setPen(colour);
        p.drawText(box, Qt::AlignCenter, text);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPolygon(arrow_of(face.shape, box));
    }
    return pixmap;
}

}  // namespace emul
