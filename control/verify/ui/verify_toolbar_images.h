#pragma once
// Bitmap 852: the pictures of the verification toolbar's 14 buttons, 12 x 12
// pixels each in one strip, drawn by code.

#include <QImage>

namespace verify {

QImage verify_toolbar_bitmap();
QImage toolbar_button_image(const QImage& strip, int index);

}  // namespace verify
