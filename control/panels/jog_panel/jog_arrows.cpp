/*
 * Draws the jog arrow pictures in code. jog_arrow_for_position works out axis, direction and
 * letter from the context's tables, and jog_arrow_image paints them as a triangle on a transparent
 * square.
 */
#include "control/panels/jog_panel/jog_arrows.h"

#include <QPainter>
#include <QPolygonF>

#include "control/kernel/core/control_context.h"
#include "control/panels/buttons/jog_btn.h"

QImage jog_arrow_image(ArrowWay way, char axisLetter) {
    const int size = CJogBtn::kImageSize;
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the background must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    const double s = size;
    QPolygonF arrow;
    switch (way) {
    case ArrowWay::Up: arrow << QPointF(s / 2, 2) << QPointF(s - 3, s - 4) << QPointF(3, s - 4); break;
    case ArrowWay::Down: arrow << QPointF(s / 2, s - 2) << QPointF(3, 4) << QPointF(s - 3, 4); break;
    case ArrowWay::Left: arrow << QPointF(2, s / 2) << QPointF(s - 4, 3) << QPointF(s - 4, s - 3); break;
    case ArrowWay::Right: arrow << QPointF(s - 2, s / 2) << QPointF(4, s - 3) << QPointF(4, 3); break;
    }
    p.drawPolygon(arrow);
    QFont font = p.font();
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QString(QChar(axisLetter)));
    return image;
}

QImage jog_arrow_for_position(const ControlContext* ctx, int position) {
    if (!ctx || position < 0 || position >= 32) return {};
    // The lowest set bit decides when a position moves several axes: 0x6 gives axis 1, drawn up or
    // down. No bit among the first four gives an empty image.
    const uint8_t axes = ctx->quadrantAxes[position];
    int axis = 0;
    while (axis < 4 && !(axes & (1u << axis))) ++axis;
    if (axis == 4) return {};
    const bool negative = (ctx->quadrantNeg[position] & (1u << axis)) != 0;
    // A zero entry in the context's letters falls back to X, Y, Z or A by axis index.
    const char letter = ctx->axisLetters[axis] ? ctx->axisLetters[axis] : "XYZA"[axis];
    if (axis == 0) return jog_arrow_image(negative ? ArrowWay::Left : ArrowWay::Right, letter);
    return jog_arrow_image(negative ? ArrowWay::Down : ArrowWay::Up, letter);
}
