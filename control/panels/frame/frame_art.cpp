// The icon, backgrounds and start-up pictures: a stylised milling machine or
// lathe, as the edition is, with the product's name.

#include "control/panels/frame/frame_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "control/panels/frame/frame_ids.h"
#include "ui/resources/bitmap_registry.h"

namespace panels {
namespace {

const QColor kSteel(0x2f, 0x4f, 0x6f);
const QColor kAccent(0xe0, 0x8a, 0x1e);

// One block of a machine's picture: its corners as fractions of the
// picture's box, and its fill.
enum class Fill { body, tool, work };
struct Block {
    double left, top, right, bottom;
    Fill fill;
};

// A column mill seen from the front.
constexpr Block kMill[] = {
    {0.15, 0.88, 0.85, 1.00, Fill::body},    // base
    {0.60, 0.10, 0.78, 0.88, Fill::body},    // column
    {0.22, 0.05, 0.70, 0.26, Fill::body},    // head
    {0.36, 0.26, 0.46, 0.46, Fill::body},    // spindle housing
    {0.395, 0.46, 0.425, 0.58, Fill::tool},  // tool
    {0.05, 0.66, 0.70, 0.74, Fill::body},    // table
    {0.20, 0.74, 0.58, 0.88, Fill::body},    // saddle
    {0.30, 0.60, 0.52, 0.66, Fill::work},    // workpiece
};

// A bench lathe seen from the front: the spindle runs left to right at two
// thirds of the height.
constexpr Block kLathe[] = {
    {0.00, 0.80, 1.00, 0.90, Fill::body},    // bed
    {0.05, 0.90, 0.17, 1.00, Fill::body},    // left foot
    {0.83, 0.90, 0.95, 1.00, Fill::body},    // right foot
    {0.00, 0.30, 0.26, 0.80, Fill::body},    // headstock
    {0.26, 0.42, 0.34, 0.68, Fill::body},    // chuck
    {0.80, 0.46, 0.98, 0.80, Fill::body},    // tailstock
    {0.72, 0.52, 0.80, 0.60, Fill::body},    // quill
    {0.46, 0.68, 0.68, 0.80, Fill::body},    // carriage
    {0.52, 0.62, 0.62, 0.68, Fill::body},    // tool post
    {0.555, 0.58, 0.585, 0.62, Fill::tool},  // tool
    {0.34, 0.49, 0.72, 0.61, Fill::work},    // workpiece
};

// The edition's machine fitted into `box`, outlined in `light`.
void draw_machine(MachinePicture machine, QPainter& p, const QRectF& box, const QColor& body, const QColor& light) {
    const double w = box.width(), h = box.height();
    // Turns fractions into picture coordinates. In the frame background's box (10, 30, 150 x 190)
    // the mill's base runs from x = 10 + 0.15 * 150 = 32.5 to 137.5 and from y = 30 + 0.88 * 190 =
    // 197.2 to 220.
    auto at = [&](double x, double y) { return QPointF(box.left() + x * w, box.top() + y * h); };
    // The outline grows with the box but stays at least one pixel wide: the icon's 22 / 120 is
    // raised to 1, the background's 150 gives 1.25 and the start-up picture's 230 about 1.9.
    p.setPen(QPen(light, std::max(1.0, w / 120.0)));
    // Generic because the two tables differ in length and so in type; taking them by reference
    // keeps them arrays that the loop can walk.
    auto draw = [&](const auto& blocks) {
        // Table order is painting order, and a later block covers an earlier one. The mill's head
        // hides the top of the column, and the lathe's workpiece, which comes last, hides the part
        // of the tool between 0.58 and 0.61. Moving a row can change the picture.
        for (const Block& block : blocks) {
            // A workpiece is filled with the outline's own colour, so it shows as one solid patch
            // without a visible edge.
            p.setBrush(block.fill == Fill::tool ? kAccent : block.fill == Fill::work ? light : body);
            p.drawRect(QRectF(at(block.left, block.top), at(block.right, block.bottom)));
        }
    };
    if (machine == MachinePicture::lathe)
        draw(kLathe);
    else
        draw(kMill);
}

// The size is in pixels, not points, so that the text keeps its proportion to the fixed pixel
// rectangles it is drawn into whatever the screen's resolution. Drawing text needs a running
// QGuiApplication, so the backgrounds and start-up pictures can only be made after it exists.
QFont font_of(int pixelSize, bool bold) {
    QFont font("Sans");
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

const char* edition_name(bool motionEdition) { return motionEdition ? "Skarvel" : "Brennic"; }

}  // namespace

QImage draw_app_icon(MachinePicture machine) {
    // The format has an alpha channel so that the corners outside the rounded plate stay
    // see-through.
    QImage image(32, 32, QImage::Format_ARGB32);
    // A QImage made from a size alone holds undefined pixels, so it must be filled before anything
    // is drawn over it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kSteel);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    // The outline has the plate's colour, so the pale blocks look separated by gaps through which
    // the plate shows. The box lies inside the plate, which spans 1 to 31 both ways.
    draw_machine(machine, p, QRectF(5, 4, 22, 24), QColor(0xdd, 0xe6, 0xee), kSteel);
    return image;
}

QImage draw_frame_background(bool motionEdition, MachinePicture machine) {
    QImage image(420, 250, QImage::Format_RGB32);
    // White matches the background CFrameClient sets for itself, so the picture's edge does not
    // show in the window. Change both together.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw_machine(machine, p, QRectF(10, 30, 150, 190), QColor(0xe4, 0xea, 0xf0), QColor(0xa8, 0xb8, 0xc8));
    // Text takes its colour from the pen, and draw_machine leaves its own outline pen set, so a
    // pen is chosen again before the lettering.
    p.setPen(kSteel);
    p.setFont(font_of(40, true));
    p.drawText(QRectF(175, 70, 240, 50), Qt::AlignLeft | Qt::AlignVCenter, "Corvane");
    p.setPen(kAccent);
    p.setFont(font_of(28, true));
    p.drawText(QRectF(177, 118, 240, 36), Qt::AlignLeft | Qt::AlignVCenter, "CNC");
    p.setPen(QColor(0x70, 0x80, 0x90));
    p.setFont(font_of(18, false));
    p.drawText(QRectF(177, 160, 240, 28), Qt::AlignLeft | Qt::AlignVCenter, edition_name(motionEdition));
    return image;
}

QImage draw_splash_picture(bool motionEdition, MachinePicture machine) {
    // Three bytes per pixel without alpha: the tests expect a depth of 24 for both start-up
    // pictures.
    QImage image(600, 460, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 460);
    sky.setColorAt(0, QColor(0x1c, 0x34, 0x52));
    sky.setColorAt(1, QColor(0x47, 0x6f, 0x96));
    // The gradient covers the whole image and so stands in for a fill; the pixels are undefined
    // until this line, which must come before the other drawing.
    p.fillRect(image.rect(), sky);
    draw_machine(machine, p, QRectF(330, 110, 230, 300), QColor(0x5a, 0x7d, 0xa0), QColor(0xdd, 0xe6, 0xee));
    p.setPen(Qt::white);
    p.setFont(font_of(56, true));
    p.drawText(QRectF(40, 120, 300, 70), Qt::AlignLeft | Qt::AlignVCenter, "Corvane");
    p.setPen(kAccent);
    p.setFont(font_of(40, true));
    p.drawText(QRectF(42, 188, 300, 50), Qt::AlignLeft | Qt::AlignVCenter, "CNC");
    p.setPen(QColor(0xdd, 0xe6, 0xee));
    p.setFont(font_of(24, false));
    p.drawText(QRectF(42, 250, 300, 36), Qt::AlignLeft | Qt::AlignVCenter, edition_name(motionEdition));
    // Only the font changes here: the last line keeps the pale pen set for the edition's name.
    p.setFont(font_of(14, false));
    p.drawText(QRectF(42, 400, 300, 24), Qt::AlignLeft | Qt::AlignVCenter, "Starting the machine control...");
    return image;
}

// Fills gaps only, so the first picture under a number stays. A second call with the other machine
// changes nothing unless the registered pictures are removed first, as the tests do.
void register_frame_bitmaps(MachinePicture machine) {
    struct Picture {
        int id;
        // A plain function pointer, so the lambdas in the table cannot capture anything. Each one
        // therefore spells out its edition or direction as a constant and receives only the
        // machine.
        QImage (*draw)(MachinePicture);
    };
    static const Picture pictures[] = {
        {IDB_APP_ICON, [](MachinePicture m) { return draw_app_icon(m); }},
        {IDB_BACKGROUND_MOTION, [](MachinePicture m) { return draw_frame_background(true, m); }},
        {IDB_BACKGROUND_BASE, [](MachinePicture m) { return draw_frame_background(false, m); }},
        {IDB_SPLASH_MOTION, [](MachinePicture m) { return draw_splash_picture(true, m); }},
        {IDB_SPLASH_BASE, [](MachinePicture m) { return draw_splash_picture(false, m); }},
        {IDB_STANDARD_TOOLBAR, [](MachinePicture) { return draw_standard_toolbar_strip(); }},
        {IDB_ATC_TOOLBAR, [](MachinePicture) { return draw_atc_toolbar_strip(); }},
        {IDB_INPUT_SYMBOLS, [](MachinePicture) { return draw_symbol_strip(false); }},
        {IDB_OUTPUT_SYMBOLS, [](MachinePicture) { return draw_symbol_strip(true); }},
    };
    for (const Picture& picture : pictures) {
        // A picture is drawn only after the lookup for its number came back null, so one that is
        // already provided costs no drawing.
        if (ui::load_bitmap(picture.id).isNull()) ui::register_bitmap(picture.id, picture.draw(machine));
    }
}

}  // namespace panels
