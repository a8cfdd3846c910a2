#pragma once
// The pictures of the lathe's verification toolbar (12 x 12 pixels), drawn
// by code: one per command of toolbar 251.

#include <QImage>

namespace lathe_verify {

QImage turn_toolbar_image(unsigned command);

}  // namespace lathe_verify
