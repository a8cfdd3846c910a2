#pragma once
// Copying an image with one colour left out, so that the picture under it
// shows through (knob faces on panel backgrounds, buttons drawn on bitmaps).

#include <QColor>
#include <QImage>

class QPainter;

namespace ui {

// Copies the rectangle (sx, sy, width, height) of `source` to (x, y) of the
// painter, leaving out every source pixel of exactly the painter's current
// background colour (QPainter::setBackground), which the caller sets first.
// 1 when drawn; 0 when the source or the rectangle is empty (nothing drawn).
int draw_transparent_bitmap(QPainter& destination, int x, int y, int width, int height, const QImage& source, int sx,
                            int sy);

// The same with the transparent colour given.
int draw_transparent_bitmap(QPainter& destination, int x, int y, int width, int height, const QImage& source, int sx,
                            int sy, QColor transparent);

// A copy of `source` in which the pixels of `transparent` have no alpha.
QImage mask_colour(const QImage& source, QColor transparent);

}  // namespace ui
