// The display's scale for the screen layouts.

#include <QGuiApplication>
#include <QScreen>

#include "control/frame/screen_layout.h"

namespace {

// A function-local static exists from its first use, whatever order other statics are set up in.
// While it is empty, the primary screen is asked.
std::function<std::pair<double, double>()>& dpi_source() {
    static std::function<std::pair<double, double>()> source;
    return source;
}

}  // namespace

std::pair<double, double> get_screen_dpi_scale() {
    if (dpi_source()) return dpi_source()();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->logicalDotsPerInchX() <= 0 || screen->logicalDotsPerInchY() <= 0) return {1.0, 1.0};
    // 96 dots per inch is scale 1, so 144 gives 1.5.
    return {screen->logicalDotsPerInchX() / 96.0, screen->logicalDotsPerInchY() / 96.0};
}

// Passing an empty function brings back the screen's own values.
void set_screen_dpi_scale_source(std::function<std::pair<double, double>()> source) {
    dpi_source() = std::move(source);
}
