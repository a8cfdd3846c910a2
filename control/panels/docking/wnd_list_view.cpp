/*
 * Lays out and paints a column of rows whose heights are multiples of a common unit. The unit is
 * derived from the current height each time it is needed, so resizing needs no stored layout.
 * paintEvent calls PaintStart, then DrawRow for the rows touched, then PaintEnd, and it must step
 * through the rows as GetRowRect does.
 */
#include "control/panels/docking/wnd_list_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <numeric>

#include "ui/paint/frame_3d.h"

CWndListView::CWndListView(int rowCount, unsigned flags, QWidget* parent)
    : QWidget(parent),
      rowCount_(rowCount),
      totalUnits_(rowCount),
      framed_(flags & LV_FRAME_ROWS),
      erase_(!(flags & LV_NO_ERASE)) {
    setAttribute(Qt::WA_DeleteOnClose, (flags & LV_DELETE_ON_DESTROY) != 0);
    // Qt no longer clears the background, so with LV_NO_ERASE the derived view has to cover the
    // gaps too.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool CWndListView::Create(const std::string& title, const QRect& rect, QWidget* parent) {
    setParent(parent);
    setWindowTitle(QString::fromStdString(title));
    setGeometry(rect);
    show();
    return true;
}

void CWndListView::SetRowUnits(const std::vector<std::uint8_t>& units) {
    units_ = units;
    totalUnits_ = 0;
    // Counts the view's own rows: surplus entries are ignored and missing ones count as 1.
    for (int r = 0; r < rowCount_; ++r) totalUnits_ += RowUnits(r);
}

int CWndListView::UnitHeight() const { return totalUnits_ > 0 ? (height() - Gaps()) / totalUnits_ : 0; }

int CWndListView::RowUnits(int row) const { return row < static_cast<int>(units_.size()) ? units_[row] : 1; }

int CWndListView::SnappedHeight(int h) const {
    if (totalUnits_ <= 0) return h;
    // For 6 units and 6 pixels of gaps, 185 gives 6 * 29 + 6 = 180.
    return totalUnits_ * ((h - Gaps()) / totalUnits_) + Gaps();
}

QRect CWndListView::GetRowRect(int row) const {
    int top = 0;
    for (int r = 0; r < row; ++r) top += RowUnits(r) * UnitHeight() + 2;
    QRect rect(0, top, width(), RowUnits(row) * UnitHeight());
    return framed_ ? rect.adjusted(2, 2, -2, -2) : rect;
}

void CWndListView::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

void CWndListView::DrawRow(QPainter& p, const QRect& rect, int) { p.fillRect(rect, palette().color(QPalette::Button)); }

void CWndListView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    if (erase_) p.fillRect(rect(), palette().color(QPalette::Button));
    PaintStart(p);
    int top = 0;
    for (int row = 0; row < rowCount_; ++row) {
        QRect r(0, top, width(), RowUnits(row) * UnitHeight());
        // QRect::bottom() is the last row inside, so 1 leads past it and 2 is the gap. This must
        // precede the skip below, or later rows would move up.
        top = r.bottom() + 1 + 2;
        if (!event->region().intersects(r)) continue;
        if (framed_) {
            ui::draw_3d_frame(p, r, palette().color(QPalette::Dark), palette().color(QPalette::Light));
            r.adjust(2, 2, -2, -2);
        }
        DrawRow(p, r, row);
    }
    PaintEnd(p);
}
