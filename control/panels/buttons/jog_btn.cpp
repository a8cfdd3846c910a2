/*
 * Composes the face of a held-down jog button in an off-screen image and copies it to the screen
 * on each paint. The mouse handling in the base class calls SetPressed, which stores the state,
 * has Qt repaint through setDown and tells the owner. Render reads that state, the highlight and
 * the picture, and can also be called without painting.
 */
#include "control/panels/buttons/jog_btn.h"

#include <QPainter>

#include "ui/controls/control_id.h"
#include "ui/paint/frame_3d.h"
#include "ui/resources/bitmap_registry.h"

namespace {

const QColor kFace(192, 192, 192);
const QColor kShadow(128, 128, 128);

// A one-pixel black outline without the four corner pixels.
void draw_outline(QPainter& painter, int right, int bottom) {
    // Each line stops one pixel short of its corners: for a 24 x 24 button, right and bottom are
    // 23 and the top line covers x 1 to 22.
    painter.setPen(Qt::black);
    painter.drawLine(1, 0, right - 1, 0);
    painter.drawLine(right, 1, right, bottom - 1);
    painter.drawLine(right - 1, bottom, 1, bottom);
    painter.drawLine(0, bottom - 1, 0, 1);
}

// A 3D frame just inside `area`; returns the area inside the frame.
QRect draw_frame(QPainter& painter, QRect area, bool pressed) {
    const QColor light(Qt::white);
    // Swapping the two colours turns the raised edge into a sunken one. Both states then give up
    // one column and one row, on opposite sides, so the face keeps its size and only shifts.
    const QRect inner =
        pressed ? ui::draw_3d_frame(painter, area, kShadow, light) : ui::draw_3d_frame(painter, area, light, kShadow);
    // Pressed, the face moves one pixel down and right.
    return pressed ? inner.adjusted(1, 1, 0, 0) : inner.adjusted(0, 0, -1, -1);
}

}  // namespace

CJogBtn::CJogBtn(QWidget* parent) : CMomentaryButton(parent) {}

int CJogBtn::Attach(int id, const QImage& image) {
    ui::set_control_id(this, id);
    image_ = image;
    update();
    return 1;
}

int CJogBtn::Attach(int id, int bitmapId) { return Attach(id, ui::load_bitmap(bitmapId)); }

int CJogBtn::SetPressed(int state) {
    // Any nonzero state becomes 1, so the comparison also drops repeats such as those sent for
    // every mouse move. The new state is stored before the report, so a handler that asks already
    // sees it.
    state = state != 0;
    if (state == pressed_) return 0;
    pressed_ = state;
    setDown(state != 0);
    report_button_pressed(this, state);
    return 1;
}

void CJogBtn::SetHighlight(int state) {
    state = state != 0;
    if (state == highlighted_) return;
    highlighted_ = state;
    update();
}

QImage CJogBtn::Render() const {
    QImage face(size(), QImage::Format_RGB32);
    face.fill(kFace);
    // A button without width or height gives a null image, on which no painter can work.
    if (face.isNull()) return face;
    QPainter painter(&face);
    const int right = width() - 1;
    const int bottom = height() - 1;
    draw_outline(painter, right, bottom);
    const QRect area = draw_frame(painter, QRect(1, 1, width() - 2, height() - 2), pressed_ != 0);
    if (!image_.isNull()) {
        // A face under 18 pixels either way gets the picture scaled to fit; otherwise the top-left
        // 18 x 18 pixels are centred, so a face 21 wide starts them 1 pixel in.
        if (area.width() < kImageSize || area.height() < kImageSize) {
            painter.drawImage(area.adjusted(0, 0, -1, -1), image_);
        } else {
            const QPoint corner(area.left() + (area.width() - kImageSize) / 2,
                                area.top() + (area.height() - kImageSize) / 2);
            painter.drawImage(corner, image_, QRect(0, 0, kImageSize, kImageSize));
        }
    }
    // The image accepts one active painter at a time, so this one must end before the highlight
    // opens another.
    painter.end();
    // The highlight inverts only the face inside the frame, and is left out while the mouse holds
    // the button, even after sliding off it.
    if (highlighted_ && !Tracking()) {
        QImage inverted = face.copy(area);
        inverted.invertPixels();
        QPainter over(&face);
        over.drawImage(area.topLeft(), inverted);
    }
    return face;
}

void CJogBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), Render());
}
