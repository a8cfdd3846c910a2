// Toolbar images and the first input and output symbols: simple glyphs
// drawn into strips of square cells.

#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <map>

#include "control/panels/frame/frame_art.h"

namespace panels {
namespace {

using Glyph = std::function<void(QPainter&, const QRectF&)>;

const QColor kInk(0x30, 0x30, 0x30);
const QColor kPaper(0xfb, 0xfb, 0xf6);
const QColor kBlue(0x2f, 0x6f, 0xb0);
const QColor kGreen(0x2e, 0x9a, 0x3e);
const QColor kRed(0xc8, 0x2a, 0x2a);
const QColor kAmber(0xe0, 0x9a, 0x1e);

// Maps fractions of a cell to a point: (0, 0) is its top left corner and (1, 1) its bottom right.
// In a cell 22 wide, x = 0.5 lies 11 to the right of its left edge.
QPointF at(const QRectF& r, double x, double y) { return {r.left() + x * r.width(), r.top() + y * r.height()}; }
// Takes two opposite corners, not a corner and a size, so x1 and y1 are positions in the cell.
QRectF box(const QRectF& r, double x0, double y0, double x1, double y1) { return {at(r, x0, y0), at(r, x1, y1)}; }

// Leaves the ink pen and the paper brush set in the painter. A glyph that goes on with another
// colour must set its brush again, as Print does for the printer's body.
void page(QPainter& p, const QRectF& r, double x0, double y0, double x1, double y1) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(box(r, x0, y0, x1, y1));
}

// Sets the fill but draws the outline with whatever pen is current, so callers choose the pen
// first. The last point is joined to the first by drawPolygon.
void polygon(QPainter& p, const QColor& fill, std::initializer_list<QPointF> points) {
    p.setBrush(fill);
    p.drawPolygon(QPolygonF(QList<QPointF>(points)));
}

const std::map<int, Glyph>& standard_glyphs() {
    // Built on the first call and shared afterwards. The key is the image's index in the strip, so
    // a changed key moves the picture to another place and the users of that index with it.
    static const std::map<int, Glyph> glyphs = {
        {0, [](QPainter& p, const QRectF& r) { page(p, r, 0.25, 0.15, 0.75, 0.85); }},  // New
        {1,
         [](QPainter& p, const QRectF& r) {  // Open
             p.setPen(QPen(kInk, 1));
             polygon(p, kAmber,
                     {at(r, 0.15, 0.3), at(r, 0.4, 0.3), at(r, 0.45, 0.38), at(r, 0.85, 0.38), at(r, 0.85, 0.8),
                      at(r, 0.15, 0.8)});
         }},
        {2,
         [](QPainter& p, const QRectF& r) {  // Save
             p.setPen(QPen(kInk, 1));
             p.setBrush(kBlue);
             p.drawRect(box(r, 0.18, 0.18, 0.82, 0.82));
             p.setBrush(kPaper);
             // Painted over the blue body, sharing its top edge, so it has to follow it.
             p.drawRect(box(r, 0.3, 0.18, 0.7, 0.42));
         }},
        {3,
         [](QPainter& p, const QRectF& r) {  // Cut
             p.setPen(QPen(kInk, 1.5));
             p.drawLine(at(r, 0.35, 0.15), at(r, 0.6, 0.6));
             p.drawLine(at(r, 0.65, 0.15), at(r, 0.4, 0.6));
             // The painter still holds the brush of the shape drawn before, here Save's paper
             // colour from the previous cell. Without this the two finger rings would be filled
             // instead of open.
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(box(r, 0.22, 0.6, 0.42, 0.82));
             p.drawEllipse(box(r, 0.58, 0.6, 0.78, 0.82));
         }},
        {4,
         [](QPainter& p, const QRectF& r) {  // Copy
             page(p, r, 0.18, 0.15, 0.58, 0.65);
             // The second sheet overlaps the first and hides its lower right corner, which makes
             // the order matter.
             page(p, r, 0.42, 0.35, 0.82, 0.85);
         }},
        {5,
         [](QPainter& p, const QRectF& r) {  // Paste
             p.setPen(QPen(kInk, 1));
             p.setBrush(kAmber);
             p.drawRect(box(r, 0.2, 0.2, 0.65, 0.82));
             page(p, r, 0.45, 0.4, 0.82, 0.88);
         }},
        {6,
         [](QPainter& p, const QRectF& r) {  // Print
             page(p, r, 0.3, 0.12, 0.7, 0.45);
             p.setBrush(QColor(0x9a, 0x9a, 0x9a));
             p.drawRect(box(r, 0.15, 0.45, 0.85, 0.75));
             // The lower sheet starts at 0.65, above the body's bottom edge at 0.75, and is drawn
             // last so that it seems to come out of the printer.
             page(p, r, 0.3, 0.65, 0.7, 0.88);
         }},
        {11,
         [](QPainter& p, const QRectF& r) {  // Verify: a tool path with a check mark
             p.setPen(QPen(kBlue, 1.5, Qt::DashLine));
             p.drawLine(at(r, 0.15, 0.8), at(r, 0.45, 0.2));
             // A new pen also ends the dashes, since QPen draws a solid line unless told
             // otherwise. The check mark comes second so that it lies over the path.
             p.setPen(QPen(kGreen, 2.5));
             p.drawPolyline(QPolygonF({at(r, 0.4, 0.6), at(r, 0.55, 0.78), at(r, 0.85, 0.3)}));
         }},
        {12,
         [](QPainter& p, const QRectF& r) {  // Run
             p.setPen(QPen(kInk, 1));
             polygon(p, kGreen, {at(r, 0.3, 0.18), at(r, 0.8, 0.5), at(r, 0.3, 0.82)});
         }},
        {13,
         [](QPainter& p, const QRectF& r) {  // Pause
             p.setPen(QPen(kInk, 1));
             p.setBrush(kAmber);
             p.drawRect(box(r, 0.25, 0.2, 0.42, 0.8));
             p.drawRect(box(r, 0.58, 0.2, 0.75, 0.8));
         }},
        {14,
         [](QPainter& p, const QRectF& r) {  // Stop
             p.setPen(QPen(kInk, 1));
             p.setBrush(kRed);
             p.drawRect(box(r, 0.22, 0.22, 0.78, 0.78));
         }},
        {17,
         [](QPainter& p, const QRectF& r) {  // Home
             p.setPen(QPen(kInk, 1));
             polygon(p, kBlue, {at(r, 0.5, 0.12), at(r, 0.88, 0.48), at(r, 0.12, 0.48)});
             p.setBrush(kPaper);
             p.drawRect(box(r, 0.22, 0.48, 0.78, 0.86));
             p.setBrush(kAmber);
             p.drawRect(box(r, 0.43, 0.6, 0.57, 0.86));
         }},
        {32,
         [](QPainter& p, const QRectF& r) {  // Feedhold: an open hand
             p.setPen(QPen(kInk, 1));
             p.setBrush(kAmber);
             // Each finger is 0.09 wide and starts 0.13 after the one before, so the last, f = 3,
             // runs from 0.64 to 0.73. They reach down to 0.5, and the palm, which starts at 0.45
             // and is drawn afterwards, hides their lower ends.
             for (int f = 0; f < 4; ++f) p.drawRect(box(r, 0.25 + f * 0.13, 0.15, 0.34 + f * 0.13, 0.5));
             p.drawRoundedRect(box(r, 0.22, 0.45, 0.78, 0.85), 3, 3);
         }},
    };
    return glyphs;
}

// The 3D view commands share one glyph, a cube, marked by a letter.
void cube(QPainter& p, const QRectF& r, const char* mark) {
    p.setPen(QPen(kInk, 1));
    // The top, left and right faces meet at (0.5, 0.52) and go from light to dark, which gives the
    // flat shapes their depth. Moving that corner means changing it in all three.
    polygon(p, QColor(0x9c, 0xc0, 0xe4), {at(r, 0.15, 0.35), at(r, 0.5, 0.18), at(r, 0.85, 0.35), at(r, 0.5, 0.52)});
    polygon(p, kBlue, {at(r, 0.15, 0.35), at(r, 0.5, 0.52), at(r, 0.5, 0.88), at(r, 0.15, 0.7)});
    polygon(p, QColor(0x1f, 0x4f, 0x80), {at(r, 0.5, 0.52), at(r, 0.85, 0.35), at(r, 0.85, 0.7), at(r, 0.5, 0.88)});
    QFont font("Sans");
    // In the Standard toolbar a cell is 22 high inside its margin, so 22 * 0.38 = 8.36 is cut to 8
    // pixels.
    font.setPixelSize(static_cast<int>(r.height() * 0.38));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The mark is centred in the box around the right face, the darkest one, where white reads
    // best.
    p.drawText(box(r, 0.5, 0.5, 0.85, 0.88), Qt::AlignCenter, mark);
}

// Draws `count` square cells side by side in one image and calls `drawCell` with the index and
// area of each. One painter serves them all and its state is not restored in between, so a cell
// must set each pen and brush it relies on. Nothing clips a cell either: drawing outside its area
// would land in its neighbour.
QImage strip(int count, int size, const QColor& background,
             const std::function<void(QPainter&, int, const QRectF&)>& drawCell) {
    QImage image(count * size, size, QImage::Format_ARGB32);
    image.fill(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Each cell is inset by one pixel on every side to keep neighbours apart. With a size of 24,
    // cell 2 starts at 48 and its glyph gets the area from 49 to 71, which is 22 wide.
    for (int i = 0; i < count; ++i) drawCell(p, i, QRectF(i * size, 0, size, size).adjusted(1, 1, -1, -1));
    return image;
}

}  // namespace

QImage draw_standard_toolbar_strip() {
    // The marks of the cube cells by image index. None of these indices has a glyph of its own,
    // and an index in neither map, such as 7 to 10, stays an empty transparent cell. The map is
    // static, so the lambda below can use it without capturing it.
    static const std::map<int, const char*> cubeMarks = {{18, "3D"}, {19, "C"}, {20, "F"}, {21, "D"},
                                                         {22, "S"},  {23, "K"}, {24, "P"}, {29, "R"}};
    return strip(kStandardToolbarImages, kStandardToolbarImageSize, Qt::transparent,
                 [](QPainter& p, int i, const QRectF& r) {
                     const auto& glyphs = standard_glyphs();
                     // A glyph of its own wins and ends the cell, so an index added to both maps
                     // would never show its cube.
                     if (auto g = glyphs.find(i); g != glyphs.end()) return g->second(p, r);
                     if (auto c = cubeMarks.find(i); c != cubeMarks.end()) cube(p, r, c->second);
                 });
}

QImage draw_atc_toolbar_strip() {
    return strip(kAtcToolbarImages, kAtcToolbarImageSize, Qt::transparent, [](QPainter& p, int i, const QRectF& r) {
        // The common pen for the cases below; the spanner replaces it for its thick handle.
        // Indices without a case stay transparent but still take up their place, which keeps the
        // later images at their numbers.
        p.setPen(QPen(kInk, 1));
        switch (i) {
        case 2:  // Configure: a spanner
            p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(at(r, 0.25, 0.75), at(r, 0.62, 0.38));
            p.setPen(QPen(kInk, 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(box(r, 0.5, 0.12, 0.88, 0.5));
            break;
        case 3:  // Drawbar: up and down
            polygon(p, kBlue, {at(r, 0.5, 0.1), at(r, 0.75, 0.4), at(r, 0.25, 0.4)});
            polygon(p, kBlue, {at(r, 0.5, 0.9), at(r, 0.75, 0.6), at(r, 0.25, 0.6)});
            break;
        case 4:  // Operate: the changer's carousel
            p.setBrush(QColor(0xc8, 0xd4, 0xe0));
            p.drawEllipse(box(r, 0.1, 0.1, 0.9, 0.9));
            p.setBrush(kAmber);
            p.drawEllipse(box(r, 0.38, 0.38, 0.62, 0.62));
            break;
        case 7:  // Station palette: numbered pockets
            p.setBrush(kPaper);
            // k % 2 is the column and k / 2 the row. For k = 3 both are 1, so the pocket runs from
            // 0.52 to 0.90 each way; the pockets are 0.38 wide with a gap of 0.04 between them.
            for (int k = 0; k < 4; ++k)
                p.drawRect(
                    box(r, 0.1 + (k % 2) * 0.42, 0.1 + (k / 2) * 0.42, 0.48 + (k % 2) * 0.42, 0.48 + (k / 2) * 0.42));
            break;
        default: break;
        }
    });
}

QImage draw_symbol_strip(bool outputs) {
    // A strip of a single cell, filled with opaque grey instead of transparency, because the
    // caches recognise the background by this exact colour.
    return strip(1, kSymbolImageSize, QColor(0xc0, 0xc0, 0xc0), [outputs](QPainter& p, int, const QRectF& r) {
        p.setPen(QPen(kInk, 1));
        if (outputs) {  // a switch
            p.setBrush(kPaper);
            p.drawRoundedRect(box(r, 0.15, 0.3, 0.85, 0.7), 3, 3);
            p.setBrush(kBlue);
            // Drawn after the paper-coloured slot and inside its right half, so the knob stays
            // visible on top.
            p.drawEllipse(box(r, 0.5, 0.32, 0.83, 0.68));
        } else {  // a lamp
            p.setBrush(kGreen);
            p.drawEllipse(box(r, 0.2, 0.2, 0.8, 0.8));
        }
    });
}

}  // namespace panels
