/*
 * Shows a colour on a push-button face and offers a popup grid of fixed colours with a way to the
 * full dialog. A click opens the popup, and both of its paths end in choose(), which stores the
 * colour, emits the signal and then sends the window message. Setting the colour from code goes
 * through setColour() alone and notifies nobody.
 */
#include "ui/widgets/colour_well_button.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QToolButton>

#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

namespace ui {

// QColor(0x12, 0x34, 0x56) becomes 0x563412: red in the lowest byte. Alpha is dropped.
std::uint32_t colour_to_colorref(const QColor& colour) {
    return static_cast<std::uint32_t>(colour.red()) | (static_cast<std::uint32_t>(colour.green()) << 8) |
           (static_cast<std::uint32_t>(colour.blue()) << 16);
}

// Bits above the lower 24 are ignored, and the result is opaque.
QColor colour_from_colorref(std::uint32_t value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

ColourWellButton::ColourWellButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, &ColourWellButton::openWell);
}

void ColourWellButton::setColour(const QColor& colour) {
    if (colour == colour_) return;
    colour_ = colour;
    update();
}

void ColourWellButton::choose(const QColor& colour) {
    // A cancelled colour dialog returns an invalid colour, which ends here without any report.
    if (!colour.isValid()) return;
    // Stored before anyone is told, so a handler that reads colour() sees the new value. Picking
    // the current colour again skips the repaint but is still reported.
    setColour(colour);
    emit colourChosen(colour_);
    // The QPointer turns null when the target is destroyed, and the parent then takes over. With
    // neither, the send does nothing.
    QObject* target = target_ ? target_.data() : parent();
    send_window_message(target, UWM_COLOUR_CHOSEN, static_cast<WParam>(control_id(this)),
                        static_cast<LParam>(colour_to_colorref(colour_)), this);
}

const QList<QColor>& ColourWellButton::wellColours() {
    static const QList<QColor> colours = {
        QColor(0, 0, 0),       QColor(128, 0, 0),   QColor(0, 128, 0),   QColor(128, 128, 0),
        QColor(0, 0, 128),     QColor(128, 0, 128), QColor(0, 128, 128), QColor(192, 192, 192),
        QColor(128, 128, 128), QColor(255, 0, 0),   QColor(0, 255, 0),   QColor(255, 255, 0),
        QColor(0, 0, 255),     QColor(255, 0, 255), QColor(0, 255, 255), QColor(255, 255, 255)};
    return colours;
}

QSize ColourWellButton::sizeHint() const { return {48, 24}; }

void ColourWellButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    const QRect swatch = rect().adjusted(5, 5, -5, -5);
    // A disabled button hides its colour behind the button face colour.
    painter.fillRect(swatch, isEnabled() ? colour_ : palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Shadow));
    // drawRect with a one-pixel pen reaches one pixel beyond the width and height, so the
    // rectangle is shrunk to keep the outline on the swatch.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

void ColourWellButton::openWell() {
    auto* popup = new QWidget(this, Qt::Popup);
    // The popup is made anew for each click and deletes itself once closed, together with its
    // cells and layout.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout(popup);
    grid->setSpacing(2);
    const auto& colours = wellColours();
    for (int i = 0; i < colours.size(); ++i) {
        auto* cell = new QToolButton(popup);
        cell->setFixedSize(18, 18);
        cell->setStyleSheet(QStringLiteral("background-color: %1").arg(colours[i].name()));
        // `colour` is captured by value for each cell. With `popup` as context, the connection
        // ends when the popup is destroyed.
        connect(cell, &QToolButton::clicked, popup, [this, popup, colour = colours[i]] {
            popup->close();
            choose(colour);
        });
        // Eight cells to a row: i = 9 lands in row 1, column 1.
        grid->addWidget(cell, i / 8, i % 8);
    }
    auto* more = new QPushButton(tr("Other..."), popup);
    connect(more, &QPushButton::clicked, popup, [this, popup] {
        // Closed first, so that the popup is not left open while the modal dialog runs.
        popup->close();
        choose(QColorDialog::getColor(colour_, this));
    });
    // The 16 colours fill rows 0 and 1, so this button takes row 2 across all eight columns. A
    // longer colour list would need a later row.
    grid->addWidget(more, 2, 0, 1, 8);
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
}

}  // namespace ui
