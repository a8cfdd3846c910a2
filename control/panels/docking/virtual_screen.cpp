/*
 * Brings window rectangles back when they have left the screen too far. keep_rect_on_screen does
 * the arithmetic on plain rectangles, and keep_on_virtual_screen feeds it the area of all
 * monitors. The margin is the caller's choice; floatbar_overlap supplies the configured one.
 */
#include "control/panels/docking/virtual_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <mutex>

#include "platform/profile/profile.h"

namespace {
constexpr int kLeastOverlap = 5;
}  // namespace

int clamp_floatbar_overlap(int value) { return std::max(value, kLeastOverlap); }

int floatbar_overlap(const std::filesystem::path& profile) {
    static std::once_flag once;
    static int overlap = kDefaultFloatbarOverlap;
    // Threads that arrive together wait here until the first has stored the value.
    std::call_once(once, [&] {
        overlap = clamp_floatbar_overlap(
            platform::get_private_profile_int("Settings", "FloatbarOverlap", kDefaultFloatbarOverlap, profile));
    });
    return overlap;
}

int keep_rect_on_screen(QRect& rect, const QRect& screen, int margin, bool strictTop) {
    // Edges as the window system counts them: right and bottom exclusive.
    const int screenRight = screen.x() + screen.width();
    const int screenBottom = screen.y() + screen.height();
    // Both axes are judged from the unmoved rectangle and applied together, so a window past a
    // corner comes back in one step.
    QPoint to = rect.topLeft();
    if (rect.top() >= screenBottom - margin)
        to.setY(screenBottom - rect.height());
    else if (rect.top() < screen.top() - (strictTop ? 0 : margin))
        to.setY(screen.top());
    if (rect.left() >= screenRight - margin)
        to.setX(screenRight - rect.width());
    else if (rect.x() + rect.width() <= screen.left() + margin)
        to.setX(screen.left());
    if (to == rect.topLeft()) return 0;
    rect.moveTopLeft(to);
    return 1;
}

int keep_on_virtual_screen(QRect& rect, bool strictTop, int margin) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    // Without a screen there is nothing to measure against, so the rectangle stays as it is.
    if (!primary) return 0;
    return keep_rect_on_screen(rect, primary->virtualGeometry(), margin, strictTop);
}
