/*
 * Shows the changer's stations in a popup grid and reports a single outcome to the owning button.
 * Painting asks the owner for each station's tool, and mouse moves tell it which station is
 * hovered; both use station numbers from 1, whereas the chosen station is reported as an index
 * from 0. A release on a station, a press outside, Escape and hiding all end in CloseWith, which
 * lets only the first of them reach the owner.
 */
#include "control/tooling/ui/popup_palette.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <qdrawutil.h>

#include "control/tooling/ui/atc_pop_down_button.h"
#include "control/tooling/ui/bmp_atc.h"

namespace {

QRect rect_of(const PaletteRect& r) { return QRect(r.left, r.top, r.width, r.height); }

}  // namespace

CPopupPalette::CPopupPalette(CATCPopDownButton* owner, int stations) : QWidget(nullptr, Qt::Popup), owner_(owner) {
    setWindowTitle("ToolPalette");
    // Qt deletes the palette after it closes, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, moves would arrive only while a mouse button is held.
    setMouseTracking(true);
    setFont(atc_number_font());
    // Measured after setFont, because the caption height depends on that font.
    layout_ = palette_layout(stations, QFontMetrics(font()).height());
    // Stations count from 1 here; a displayed station of 0 becomes -1 and highlights no cell.
    highlighted_ = owner->DisplayedStation() - 1;
    caption_ = atc_palette_caption(0, 0, 0, {});
}

void CPopupPalette::ShowAt(QPoint at, bool below) {
    QRect r(0, 0, layout_.Width(), layout_.Height());
    r.moveTopLeft(below ? at : at - QPoint(0, r.height()));
    r.translate(-2, 0);
    if (const QScreen* screen = QGuiApplication::screenAt(at)) {
        const QRect desk = screen->availableGeometry();
        // Right and bottom are corrected before left and top, so a palette larger than the screen
        // keeps its top left corner visible.
        if (r.right() > desk.right()) r.moveRight(desk.right());
        if (r.bottom() > desk.bottom()) r.moveBottom(desk.bottom());
        if (r.left() < desk.left()) r.moveLeft(desk.left());
        if (r.top() < desk.top()) r.moveTop(desk.top());
    }
    setGeometry(r);
    show();
    setFocus();
}

void CPopupPalette::SetCaption(const QString& text) {
    caption_ = text;
    update(0, 32 * layout_.rows + 2, width(), height());
}

void CPopupPalette::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.button());
    qDrawShadePanel(&p, rect(), pal, false, 1);
    for (int cell = 0; cell < layout_.columns * layout_.rows; ++cell) {
        const QRect r = rect_of(layout_.Cell(cell));
        // The last row may be partly used: 40 stations in 6 x 7 cells leave two blank.
        if (cell >= layout_.stations) {
            p.fillRect(r, pal.button());
            continue;
        }
        const bool inverted = cell == highlighted_ || cell == hovered_;
        p.fillRect(r, inverted ? pal.highlight() : pal.button());
        qDrawShadePanel(&p, r, pal, true, 1);
        const int tool = owner_->OnGetStationTool(cell + 1);
        const QPoint at = r.topLeft() + QPoint((r.width() - kAtcImageWidth) / 2, (r.height() - kAtcImageHeight) / 2);
        CBmpATC::Draw(p, at, tool ? ATC_IMG_STATION_TOOL : ATC_IMG_STATION_EMPTY);
        if (tool) draw_tool_number(p, at, tool);
    }
    const QRect caption(0, 2 + 32 * layout_.rows, width(), height() - 2 - 32 * layout_.rows);
    p.setPen(pal.buttonText().color());
    // TextSingleLine would turn the line break of a two-line caption into a space.
    p.drawText(caption, Qt::AlignCenter | (caption_.contains('\n') ? 0 : Qt::TextSingleLine), caption_);
}

void CPopupPalette::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int station = rect().contains(at) ? layout_.StationAt(at.x(), at.y()) : -1;
    // hovered_ starts at -2, so even a first move that hits no station (-1) differs from it and is
    // reported, as station 0.
    if (station == hovered_) return;
    hovered_ = station;
    update();
    owner_->OnHoverStation(station + 1);
}

void CPopupPalette::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (!rect().contains(at)) return;
    const int station = layout_.StationAt(at.x(), at.y());
    // A release on a border or on the caption leaves the palette open.
    if (station >= 0) CloseWith(station);
}

void CPopupPalette::mousePressEvent(QMouseEvent* event) {
    // A popup also receives presses outside its own rectangle; they close it without a choice.
    if (!rect().contains(event->position().toPoint())) CloseWith(-1);
}

void CPopupPalette::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        CloseWith(-1);
    else
        QWidget::keyPressEvent(event);
}

void CPopupPalette::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    CloseWith(-1);  // lost the focus, or Qt closed the popup
}

void CPopupPalette::CloseWith(int station) {
    if (closed_) return;
    // Must be set before close(): closing hides the widget, and hideEvent calls CloseWith(-1),
    // which would otherwise report no choice ahead of the chosen station.
    closed_ = true;
    close();
    // The members are still valid after close(), since Qt defers the deletion to the event loop.
    if (station >= 0)
        owner_->OnStationChosen(station);
    else
        owner_->OnPaletteClosed();
}
