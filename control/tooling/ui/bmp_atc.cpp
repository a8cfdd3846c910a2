/*
 * Paints the changer's station pictures in code, once, into a single transparent strip, and copies
 * one image out of it for each draw. Load builds the strip on its first call and returns that same
 * image afterwards, while Draw finds its slice from the index. The tool number is drawn separately
 * over the result, so the strip holds no tool data.
 */
#include "control/tooling/ui/bmp_atc.h"

#include <QPainterPath>

namespace {

constexpr int kImages = 8;

void draw_holder(QPainter& p, int x, bool tool) {
    p.setPen(QColor(60, 60, 60));
    p.setBrush(QColor(150, 150, 160));
    p.drawRect(x + 2, 18, 17, 6);  // the station's fork
    if (!tool) return;
    p.setBrush(QColor(70, 90, 160));
    p.drawRect(x + 3, 4, 15, 12);  // the holder, where the number goes
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(x + 9, 16, 3, 8);  // the cutter
}

void draw_spindle(QPainter& p, int x, bool tool) {
    p.setPen(QColor(40, 40, 40));
    p.setBrush(QColor(120, 120, 130));
    p.drawRect(x + 5, 0, 11, 4);  // the spindle nose
    if (!tool) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(120, 120, 130), 1, Qt::DashLine));
        p.drawRect(x + 3, 4, 15, 12);
        return;
    }
    p.setBrush(QColor(180, 60, 60));
    p.drawRect(x + 3, 4, 15, 12);
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(x + 9, 16, 3, 9);
}

// The strip is 8 x 22 = 176 pixels wide. Images 2 to 5 are not painted and stay transparent; that
// needs the fill, since a new QImage holds undefined pixels.
QImage make_strip() {
    QImage strip(kAtcImageWidth * kImages, kAtcImageHeight, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    draw_holder(p, ATC_IMG_STATION_EMPTY * kAtcImageWidth, false);
    draw_holder(p, ATC_IMG_STATION_TOOL * kAtcImageWidth, true);
    draw_spindle(p, ATC_IMG_SPINDLE_EMPTY * kAtcImageWidth, false);
    draw_spindle(p, ATC_IMG_SPINDLE_TOOL * kAtcImageWidth, true);
    return strip;
}

}  // namespace

const QImage& CBmpATC::Load() {
    static const QImage strip = make_strip();
    return strip;
}

void CBmpATC::Draw(QPainter& p, QPoint at, int index) {
    p.drawImage(at, Load(), QRect(index * kAtcImageWidth, 0, kAtcImageWidth, kAtcImageHeight));
}

QFont atc_number_font() {
    QFont font("Helvetica");
    font.setStyleHint(QFont::SansSerif, QFont::PreferQuality);
    font.setPixelSize(9);
    return font;
}

void draw_tool_number(QPainter& p, QPoint at, int tool) {
    p.save();
    p.setFont(atc_number_font());
    p.setPen(Qt::white);
    // The rectangle includes both corners, so it is 14 x 9 pixels; a number too wide for it still
    // shows whole because clipping is off.
    p.drawText(QRect(at + QPoint(4, 6), at + QPoint(17, 14)), Qt::AlignCenter | Qt::TextDontClip,
               QString::number(tool));
    p.restore();
}
