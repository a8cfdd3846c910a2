/*
 * Copies part of an image by clearing the key colour to zero alpha in a converted copy, which the
 * painter then blends over the destination.
 */
#include "ui/paint/transparent_blit.h"

#include <QPainter>

namespace ui {

QImage mask_colour(const QImage& source, QColor transparent) {
    QImage out = source.convertToFormat(QImage::Format_ARGB32);
    // Alpha is masked off on both sides, so a pixel matches by red, green and blue alone.
    const QRgb key = transparent.rgb() & RGB_MASK;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if ((line[x] & RGB_MASK) == key) line[x] = 0;
        }
    }
    return out;
}

int draw_transparent_bitmap(QPainter& destination, int x, int y, int width, int height, const QImage& source, int sx,
                            int sy, QColor transparent) {
    const QRect wanted = QRect(sx, sy, width, height).intersected(source.rect());
    if (source.isNull() || wanted.isEmpty()) return 0;
    const QImage piece = mask_colour(source.copy(wanted), transparent);
    // Clipping must not shift the picture: with x = 10 and sx = -2, `wanted` starts at 0 and is
    // drawn at 12.
    destination.drawImage(QPoint(x + wanted.x() - sx, y + wanted.y() - sy), piece);
    return 1;
}

int draw_transparent_bitmap(QPainter& destination, int x, int y, int width, int height, const QImage& source, int sx,
                            int sy) {
    return draw_transparent_bitmap(destination, x, y, width, height, source, sx, sy, destination.background().color());
}

}  // namespace ui
