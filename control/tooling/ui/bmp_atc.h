#pragma once
// The changer's station picture (bitmap 250): a strip of 22 x 26 images,
// 0 an empty station, 1 a station with a tool, 6 an empty spindle, 7 a
// spindle with a tool; and the tool number drawn over an image.

#include <QImage>
#include <QPainter>
#include <QRect>

constexpr int kAtcImageWidth = 22;
constexpr int kAtcImageHeight = 26;
enum AtcImage : int {
    ATC_IMG_STATION_EMPTY = 0,
    ATC_IMG_STATION_TOOL = 1,
    ATC_IMG_SPINDLE_EMPTY = 6,
    ATC_IMG_SPINDLE_TOOL = 7
};

class CBmpATC {
public:
    // The strip (drawn once).
    static const QImage& Load();
    // Draws image `index` with its top left at `at`.
    static void Draw(QPainter& p, QPoint at, int index);
};

// The small font of the tool numbers (height 9 pixels, Swiss family).
QFont atc_number_font();
// The tool number in white, centred in (4, 6)-(17, 14) of the image at `at`.
void draw_tool_number(QPainter& p, QPoint at, int tool);
