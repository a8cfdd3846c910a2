/*
 * Paints stand-by pictures for the panel's buttons and backgrounds and registers them under the
 * numbers the panel attaches. register_panel_bitmaps walks both button tables and draws only what
 * the registry lacks, so existing pictures win. Since text is drawn, a QGuiApplication must exist
 * before it is called.
 */
#include "control/panels/operator_panel/panel_art.h"

#include <QFontMetricsF>
#include <QPainter>
#include <span>

#include "control/panels/operator_panel/operator_panel_ids.h"
#include "control/panels/operator_panel/panel_layout.h"
#include "ui/resources/bitmap_registry.h"

namespace operator_panel {

namespace {

struct ButtonLook {
    int id;
    const char* text;
    QColor colour;
};
const ButtonLook kLooks[] = {
    {IDC_CYCLE_START, "Cycle Start", QColor(0, 150, 0)},
    {IDC_FEED_HOLD, "Feed Hold", QColor(220, 150, 0)},
    {IDC_ESTOP, "STOP", QColor(200, 0, 0)},
    {IDC_PAUSE, "Pause", QColor(220, 150, 0)},
    {IDC_OPT_SKIP, "Opt Skip", QColor(40, 90, 170)},
    {IDC_OPT_STOP, "Opt Stop", QColor(40, 90, 170)},
    {IDC_SING_STEP, "Single Step", QColor(40, 90, 170)},
};

// An unknown number gets the first entry, Cycle Start, so the reference is always valid.
const ButtonLook& look_of(int id) {
    for (const ButtonLook& look : kLooks)
        if (look.id == id) return look;
    return kLooks[0];
}

// Shared by background and buttons, so the corners outside a button's rounded body blend into the
// panel.
const QColor kPanelColour(64, 68, 76);

}  // namespace

QImage draw_panel_button(int controlId, ButtonFace face) {
    const ButtonLook& look = look_of(controlId);
    QImage image(button_size(controlId), QImage::Format_RGB32);
    image.fill(kPanelColour);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The 1.5 pixel border is centred on this edge and reaches 0.75 outwards, so the inset keeps
    // it inside the image.
    const QRectF body = QRectF(image.rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QColor fill =
        face == ButtonFace::Lit ? look.colour.lighter(170) : look.colour.darker(face == ButtonFace::Down ? 160 : 110);
    p.setPen(QPen(face == ButtonFace::Down ? Qt::black : QColor(220, 220, 220), 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(body, 5, 5);
    QFont font = p.font();
    font.setBold(true);
    // The largest size up to 11 pixels at which the caption fits the face.
    for (int pixels = 11; pixels >= 7; --pixels) {
        font.setPixelSize(pixels);
        // Leaves 2 pixels free on each side. If no size fits, the loop ends with 7 still set.
        if (QFontMetricsF(font).horizontalAdvance(look.text) <= body.width() - 4) break;
    }
    p.setFont(font);
    p.setPen(face == ButtonFace::Lit ? Qt::black : Qt::white);
    // A pressed button's caption moves one pixel right and down with the face.
    const QPointF shift = face == ButtonFace::Down ? QPointF(1, 1) : QPointF(0, 0);
    p.drawText(body.translated(shift), Qt::AlignCenter, look.text);
    return image;
}

QImage draw_panel_background() {
    QImage image(kPanelSize, QImage::Format_RGB32);
    image.fill(kPanelColour);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 155, 165), 1));
    p.setBrush(Qt::NoBrush);
    // The half pixel inset puts the 1 pixel line on pixel centres.
    for (const QRect& group : kGroups) p.drawRoundedRect(QRectF(group).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    p.setPen(Qt::white);
    for (const ScaleLabel& label : kScaleLabels) p.drawText(label.place, Qt::AlignCenter, label.text);
    return image;
}

void register_panel_bitmaps() {
    {
        // Number 0 means no picture, as for the lit face of Stop. The drawing is passed as a
        // callable so that it runs only when the picture is missing.
        auto provide = [](int id, auto draw) {
            if (id != 0 && ui::load_bitmap(id).isNull()) ui::register_bitmap(id, draw());
        };
        for (const auto& table :
             {std::span<const ButtonPictures>(kButtons), std::span<const ButtonPictures>(kButtonsEx)}) {
            for (const ButtonPictures& b : table) {
                provide(b.normal, [&] { return draw_panel_button(b.id, ButtonFace::Normal); });
                provide(b.down, [&] { return draw_panel_button(b.id, ButtonFace::Down); });
                provide(b.lit, [&] { return draw_panel_button(b.id, ButtonFace::Lit); });
            }
        }
        provide(kBackground, draw_panel_background);
        provide(kBackgroundEx, draw_panel_background);
    }
}

}  // namespace operator_panel
