/*
 * Shows a picture, looked up by its id, inside a drawn frame two pixels wide. SetBitmap calls
 * ChangeBitmap first because the fixed size is worked out from the picture just loaded.
 */
#include "control/tooling/ui/btn_tool_preview.h"

#include <QPainter>

#include "control/tooling/ui/tool_outline.h"

namespace {
constexpr int kFrame = 2;
}

CBtnToolPreview::CBtnToolPreview(QWidget* parent) : QAbstractButton(parent) { setFocusPolicy(Qt::NoFocus); }

void CBtnToolPreview::SetBitmap(int bitmapId) {
    ChangeBitmap(bitmapId);
    setFixedSize(sizeHint());
}

// Keeps the size from the last SetBitmap; the picture is painted unscaled from the top left corner
// inside the frame.
void CBtnToolPreview::ChangeBitmap(int bitmapId) {
    bitmapId_ = bitmapId;
    bitmap_ = tool_picture(bitmapId);
    update();
}

QSize CBtnToolPreview::sizeHint() const { return bitmap_.size() + QSize(2 * kFrame, 2 * kFrame); }

void CBtnToolPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    // Sunken: shadow at the top and left, highlight at the bottom and right.
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawPixmap(r.topLeft() + QPoint(kFrame, kFrame), bitmap_);
}
