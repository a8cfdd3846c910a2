#pragma once
// A code colour (0x00BBGGRR, as the settings store it) as Qt's colour.

#include <QColor>

#include "control/editor/nc_code_colors.h"

inline QColor to_qcolor(ColorRef value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}
