#pragma once
// What the 3D set-up dialogs share: Windows colour values to and from
// QColor, and English texts through the language file.

#include <QColor>
#include <string>

#include "control/services/language/translate.h"

namespace machine3d {

inline QColor windows_colour(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline int colour_value(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

inline std::string translated(const char* english) {
    std::string text = english;
    shell::translate_app_string(text);
    return text;
}

}  // namespace machine3d
