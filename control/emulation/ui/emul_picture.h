#pragma once
// Paints the emulation's tool-bar and grid-cell pictures from their faces
// (control/emulation/core/emul_pictures.h): a label or an arrow in the
// given colour, dimmed faces greyed.

#include <QColor>
#include <QPixmap>

namespace emul {

// A transparent picture of `size`; a null pixmap for an id without a face.
QPixmap emul_picture(int id, QSize size, QColor ink = QColor(20, 30, 40));

}  // namespace emul
