#pragma once
// The program keeps its texts as UTF-8 std::string; Qt shows QString.

#include <QString>
#include <string>
#include <string_view>

namespace ui {

inline QString qt_text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string std_text(const QString& text) { return text.toStdString(); }

}  // namespace ui
