/*
 * The application font is copied and made bold once, at the first call.
 */
#include "Kitwright/common/bold_font.h"

#include <QApplication>
#include <QFont>

const QFont& get_bold_gui_font() {
    static const QFont bold = [] {
        QFont font = QApplication::font();
        font.setBold(true);
        return font;
    }();
    return bold;
}
