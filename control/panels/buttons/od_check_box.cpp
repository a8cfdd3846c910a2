/*
 * Shows a momentary button through up to three pictures and keeps a lit state beside the pressed
 * one. The base class drives SetPressed from the mouse, while SetChecked is for the owner; a click
 * does not change the lit state here. Painting picks a picture from both states and draws it as
 * the style flags say.
 */
#include "control/panels/buttons/od_check_box.h"

#include <QPainter>
#include <QStyleOptionButton>

#include "ui/controls/control_id.h"
#include "ui/paint/transparent_blit.h"
#include "ui/resources/bitmap_registry.h"

namespace {
const QColor kNavy(0, 0, 128);
}

CODCheckBox::CODCheckBox(QWidget* parent) : CMomentaryButton(parent) {}

int CODCheckBox::AttachBitmaps(int id, const QImage& normal, const QImage& down, const QImage& lit, unsigned style) {
    style_ = style;
    ui::set_control_id(this, id);
    normal_ = normal;
    down_ = down;
    lit_image_ = lit;
    // Only the normal picture sets the size; the pressed and lit ones are expected to match it,
    // since unstretched pictures are drawn at their own size.
    if (!(style_ & ODS_STRETCH) && !normal_.isNull()) setFixedSize(normal_.size());
    setCursor((style_ & ODS_NORMAL_CURSOR) ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
    return 1;
}

int CODCheckBox::AttachBitmaps(int id, int normalId, int downId, int litId, unsigned style) {
    // Number 0 gives a null image, which CurrentImage skips.
    auto picture = [](int bitmap) { return bitmap != 0 ? ui::load_bitmap(bitmap) : QImage(); };
    return AttachBitmaps(id, picture(normalId), picture(downId), picture(litId), style);
}

void CODCheckBox::SetChecked(int lit) {
    // Compares on or off rather than the numbers, so going from 1 to 5 is no change.
    if ((lit != 0) == (lit_ != 0)) return;
    lit_ = lit != 0;
    update();
}

int CODCheckBox::SetPressed(int state) {
    state = state != 0;
    if (state == pressed_) return 0;
    pressed_ = state;
    setDown(state != 0);
    // Without the flag the owner hears only of clicks. The report comes last, when the new state
    // is already in place.
    if (style_ & ODS_REPORT_PRESS) report_button_pressed(this, state);
    return 1;
}

const QImage& CODCheckBox::CurrentImage() const {
    // Pressed wins over lit, and lit over normal. A missing picture falls through: a lit button
    // without a pressed picture keeps showing the lit one while held. The result can still be
    // null, and it refers to a member that the next AttachBitmaps replaces.
    if (isDown() && !down_.isNull()) return down_;
    if (lit_ && !lit_image_.isNull()) return lit_image_;
    return normal_;
}

QSize CODCheckBox::sizeHint() const { return normal_.isNull() ? QSize(24, 24) : normal_.size(); }

void CODCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage& image = CurrentImage();
    if (image.isNull()) {
        // Without pictures the button still shows its state and its text.
        QStyleOptionButton option;
        option.initFrom(this);
        option.text = text();
        option.state |= (isDown() || lit_) ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
        return;
    }
    if (style_ & ODS_STRETCH) {
        // Navy is masked out before the picture is stretched, so the comparison sees the original
        // pixels and not scaled ones.
        const QImage shown = (style_ & ODS_TRANSPARENT) ? ui::mask_colour(image, kNavy) : image;
        painter.drawImage(rect(), shown);
    } else if (style_ & ODS_TRANSPARENT) {
        ui::draw_transparent_bitmap(painter, 0, 0, image.width(), image.height(), image, 0, 0, kNavy);
    } else {
        painter.drawImage(QPoint(0, 0), image);
    }
}
