/*
 * Draws two read-only panel widgets entirely in their own paint code. Setters store a value and
 * call update(), and Qt later runs paintEvent, which asks the small const helpers for widths,
 * colours and alignment before it draws. Both take their border from ui::draw_3d_frame and then
 * fill only the rectangle it returns.
 */
#include "control/panels/buttons/indicators.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/controls/control_id.h"
#include "ui/paint/frame_3d.h"

CDXNGauge::CDXNGauge(QWidget* parent) : QWidget(parent) {}

void CDXNGauge::SetPos(int position) {
    // The inner max keeps the upper limit at or above the lower one, which std::clamp requires: a
    // range of -5 gives the limits 0..0.
    position = std::clamp(position, 0, std::max(range_, 0));
    if (position == position_) return;
    position_ = position;
    update();
}

void CDXNGauge::SetRange(int range) {
    range_ = range;
    // Shrinking the range pulls the position down with it: at 80 of 100, a range of 50 leaves 50,
    // and going back to 100 does not restore 80. The repaint is unconditional because the filled
    // share changes even when the position does not.
    position_ = std::clamp(position_, 0, std::max(range_, 0));
    update();
}

void CDXNGauge::SetColors(const QColor& bar, const QColor& background) {
    bar_ = bar;
    background_ = background;
    update();
}

int CDXNGauge::FilledWidth(int innerWidth) const {
    if (range_ <= 0) return 0;
    // Working in double keeps width times position from overflowing an int. Halves round up: 97
    // pixels at 50 of 100 is 48.5, so 49 are filled.
    return static_cast<int>(std::lround(static_cast<double>(innerWidth) * position_ / range_));
}

void CDXNGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect inner =
        ui::draw_3d_frame(painter, rect(), palette().color(QPalette::Dark), palette().color(QPalette::Light));
    const int filled = FilledWidth(inner.width());
    painter.fillRect(QRect(inner.left(), inner.top(), filled, inner.height()), bar_);
    const QColor back = background_.isValid() ? background_ : palette().color(QPalette::Button);
    painter.fillRect(QRect(inner.left() + filled, inner.top(), inner.width() - filled, inner.height()), back);
}

CCustomLabel::CCustomLabel(QWidget* parent) : QLabel(parent) {}

int CCustomLabel::SubclassDlgItem(int id, unsigned style) {
    ui::set_control_id(this, id);
    SetStyleFlags(style);
    return 1;
}

void CCustomLabel::SetStyleFlags(unsigned style) {
    style_ = style;
    update();
}

void CCustomLabel::SetColors(const QColor& background, const QColor& text) {
    background_ = background;
    text_ = text;
    update();
}

QColor CCustomLabel::BackgroundColour() const {
    // The flag alone is not enough; with an invalid own colour the choice falls through to the
    // palette below.
    if ((style_ & CLS_OWN_COLOURS) && background_.isValid()) return background_;
    return palette().color((style_ & CLS_WINDOW_BACK) ? QPalette::Base : QPalette::Button);
}

QColor CCustomLabel::TextColour() const {
    if ((style_ & CLS_OWN_COLOURS) && text_.isValid()) return text_;
    return palette().color(QPalette::WindowText);
}

Qt::Alignment CCustomLabel::TextAlignment() const {
    // Alignment is a two-bit field, not separate flags: CLS_RIGHT (0x300) contains the bit of
    // CLS_CENTER (0x200), so the masked value must be compared whole.
    const unsigned align = style_ & 0x300;
    const Qt::Alignment horizontal = align == CLS_RIGHT    ? Qt::AlignRight
                                     : align == CLS_CENTER ? Qt::AlignHCenter
                                                           : Qt::AlignLeft;
    return horizontal | Qt::AlignVCenter;
}

void CCustomLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect inner = rect();
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    // With none of the three border bits set, the fill below covers the whole label.
    if (style_ & CLS_RAISED) {
        inner = ui::draw_3d_frame(painter, inner, light, dark);
    } else if (style_ & CLS_SUNKEN) {
        inner = ui::draw_3d_frame(painter, inner, dark, light);
    } else if (style_ & CLS_FRAME) {
        inner = ui::draw_3d_frame(painter, inner, Qt::black, Qt::black);
    }
    painter.fillRect(inner, BackgroundColour());
    painter.setPen(TextColour());
    // QLabel's own painting is not called, so its alignment setting has no effect here. "&Stop"
    // appears as Stop with an underlined S.
    painter.drawText(inner, static_cast<int>(TextAlignment() | Qt::TextSingleLine | Qt::TextShowMnemonic), text());
}
