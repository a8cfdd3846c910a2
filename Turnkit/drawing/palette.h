#pragma once
// The 16 colours drawings name by index, as the first colour displays had them.

#include <QColor>

namespace turnkit {

QColor palette_colour(int index);

}  // namespace turnkit
