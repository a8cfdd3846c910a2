/*
 * Looks up one of sixteen fixed colours by index.
 */
#include "Turnkit/drawing/palette.h"

namespace turnkit {

QColor palette_colour(int index) {
    static const QRgb kPalette[16] = {qRgb(0, 0, 0),       qRgb(0, 0, 128),   qRgb(0, 128, 0),   qRgb(0, 128, 128),
                                      qRgb(128, 0, 0),     qRgb(128, 0, 128), qRgb(128, 128, 0), qRgb(192, 192, 192),
                                      qRgb(128, 128, 128), qRgb(0, 0, 255),   qRgb(0, 255, 0),   qRgb(0, 255, 255),
                                      qRgb(255, 0, 0),     qRgb(255, 0, 255), qRgb(255, 255, 0), qRgb(255, 255, 255)};
    // The mask keeps the low four bits, so every int stays inside the table: 16 wraps to 0 and -1
    // gives 15.
    return QColor(kPalette[index & 15]);
}

}  // namespace turnkit
