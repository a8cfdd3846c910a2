/*
 * Supplies the strip of toolbar pictures and cuts single buttons out of it. A bitmap already
 * registered under the toolbar's id is used as it is; otherwise the strip is painted from a table
 * of small drawing functions, one square cell each, and then registered. Each function draws in
 * coordinates local to its cell, and its place in the table decides which button index shows it.
 */
#include "control/verify/ui/verify_toolbar_images.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "control/verify/ui/verify_commands.h"
#include "ui/resources/bitmap_registry.h"

namespace verify {
namespace {

// The glyph coordinates are plain numbers and do not scale with this size.
constexpr int kSize = kVerifyButtonSize;
using Glyph = std::function<void(QPainter&)>;

// Each barb runs from the tip 3 back along the direction d and 2 sideways along its normal n. From
// (6, 10) to (6, 2), d is (0, -1) and n is (1, 0), so the barbs end at (8, 5) and (4, 5).
void arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    // The divisor is at least 1, so equal end points cause no division by zero.
    const QPointF d = (to - from) / std::max(1.0, std::hypot((to - from).x(), (to - from).y()));
    const QPointF n(-d.y(), d.x());
    p.drawLine(to, to - 3 * d + 2 * n);
    p.drawLine(to, to - 3 * d - 2 * n);
}

void magnifier(QPainter& p, bool plus) {
    p.drawEllipse(QRectF(1, 1, 7, 7));
    p.drawLine(QPointF(7, 7), QPointF(11, 11));
    p.drawLine(QPointF(3, 4.5), QPointF(6, 4.5));
    if (plus) p.drawLine(QPointF(4.5, 3), QPointF(4.5, 6));
}

const std::vector<Glyph>& glyphs() {
    static const std::vector<Glyph> g = {
        [](QPainter& p) {
            p.fillRect(QRectF(2, 4, 8, 6), QColor(0, 128, 128));
            p.drawRect(QRectF(2, 4, 8, 6));
        },
        [](QPainter& p) {
            p.drawPolyline(QPolygonF({{1, 10}, {4, 3}, {8, 8}, {11, 2}}));
        },
        [](QPainter& p) {
            p.drawPolygon(QPolygonF({{9, 2}, {3, 6}, {9, 10}}));
        },  // slower
        [](QPainter& p) {
            p.drawPolygon(QPolygonF({{3, 2}, {9, 6}, {3, 10}}));
        },  // faster
        [](QPainter& p) { magnifier(p, false); },
        [](QPainter& p) { magnifier(p, true); },
        [](QPainter& p) {
            // QPainter takes angles in sixteenths of a degree, counter-clockwise from three
            // o'clock; the negative span therefore runs clockwise from the top to the left.
            p.drawArc(QRectF(2, 2, 8, 8), 90 * 16, -270 * 16);
            arrow(p, {6, 2}, {9, 3});
        },
        [](QPainter& p) {
            arrow(p, {6, 10}, {6, 2});
        },
        [](QPainter& p) {
            arrow(p, {6, 2}, {6, 10});
        },
        [](QPainter& p) {
            p.drawArc(QRectF(2, 2, 8, 8), 90 * 16, 270 * 16);
            arrow(p, {6, 2}, {3, 3});
        },
        [](QPainter& p) {
            p.drawRect(QRectF(2, 2, 8, 8));
            p.drawLine(QPointF(4, 5), QPointF(8, 5));
            p.drawLine(QPointF(4, 7), QPointF(8, 7));
        },
        [](QPainter& p) {
            // Spanning 300 degrees from 30 leaves a gap of 60 degrees on the right.
            p.drawArc(QRectF(2, 2, 8, 8), 30 * 16, 300 * 16);
            arrow(p, {9, 4}, {10, 2});
        },
        [](QPainter& p) { p.fillRect(QRectF(3, 3, 6, 6), Qt::darkRed); },
        [](QPainter& p) {
            p.drawRect(QRectF(2, 5, 8, 5));
            p.drawLine(QPointF(2, 5), QPointF(4, 3));
            p.drawLine(QPointF(4, 3), QPointF(11, 3));
        },
    };
    return g;
}

}  // namespace

QImage verify_toolbar_bitmap() {
    QImage registered = ui::load_bitmap(IDB_VERIFY_TOOLBAR);
    if (!registered.isNull()) return registered;
    const auto& g = glyphs();
    QImage strip(kSize * static_cast<int>(g.size()), kSize, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared before painting.
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (std::size_t i = 0; i < g.size(); ++i) {
        // Restoring after each glyph keeps the shifts from adding up and one glyph's pen from
        // reaching the next.
        p.save();
        p.translate(static_cast<double>(i) * kSize, 0);
        p.setPen(QPen(Qt::black, 1));
        g[i](p);
        p.restore();
    }
    p.end();
    ui::register_bitmap(IDB_VERIFY_TOOLBAR, strip);
    return strip;
}

QImage toolbar_button_image(const QImage& strip, int index) { return strip.copy(index * kSize, 0, kSize, kSize); }

}  // namespace verify
