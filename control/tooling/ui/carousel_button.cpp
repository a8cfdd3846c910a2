/*
 * Draws the changer's stations as equal cells and turns mouse clicks into a choice of position.
 * PositionOfCell maps cells to positions around the current one, and painting and clicking both
 * use it, so the cell shown is the one picked. A press remembers its cell, moves track whether the
 * pointer is still on it, and a release over the same cell makes the position current before
 * calling the owner's callback. The changer may be null.
 */
#include "control/tooling/ui/carousel_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include "control/kernel/machine/atc.h"

CCarouselButton::CCarouselButton(CATC* changer, std::function<void(int)> picked, QWidget* parent)
    : QWidget(parent), changer_(changer), picked_(std::move(picked)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setMinimumHeight(kCellHeight + 8);
}

// At least 1, even with no changer or no stations, because the other methods divide by it.
int CCarouselButton::Count() const { return changer_ && changer_->stationCount > 0 ? changer_->stationCount : 1; }

void CCarouselButton::SetCurrent(int position) {
    const int n = Count();
    // A C++ remainder keeps the sign, so n is added before the second one: with 8 stations -1
    // gives 7 and 10 gives 2.
    const int wrapped = ((position % n) + n) % n;
    if (wrapped == current_) return;
    current_ = wrapped;
    update();
}

void CCarouselButton::SetMode(int mode) {
    if (mode == mode_) return;
    mode_ = mode;
    update();
}

// Adding n keeps the sum from going negative. With 8 stations and position 2 current, cell 4 shows
// (4 + 8 + 2 - 4) % 8 = 2 and cell 0 shows 6.
int CCarouselButton::PositionOfCell(int k) const {
    const int n = Count();
    return (k + n + current_ - n / 2) % n;
}

// Cells are whole pixels wide: at width 100 with 8 cells each has 12, and x = 97 falls in the
// remainder and gives -1. A slightly negative x truncates to cell 0, so the move and release
// handlers also test the rectangle.
int CCarouselButton::CellAt(int x) const {
    const int width = std::max(1, this->width() / Count());
    const int k = x / width;
    return k >= 0 && k < Count() ? k : -1;
}

QSize CCarouselButton::sizeHint() const { return {Count() * (kCellWidth + 8), kCellHeight + 8}; }

void CCarouselButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int n = Count();
    const int w = width() / n;
    QFont font("Sans Serif");
    font.setPixelSize(9);
    p.setFont(font);
    for (int k = 0; k < n; ++k) {
        const int d = PositionOfCell(k);
        const QRect cell(k * w, 0, w, height());
        p.fillRect(cell, palette().button());
        const bool sunken = d == current_ || (k == pressedCell_ && inside_);
        // A 3D frame: light above and left when raised, dark when sunken.
        p.setPen(sunken ? palette().dark().color() : palette().light().color());
        p.drawLine(cell.topLeft(), cell.topRight());
        p.drawLine(cell.topLeft(), cell.bottomLeft());
        p.setPen(sunken ? palette().light().color() : palette().dark().color());
        p.drawLine(cell.bottomLeft(), cell.bottomRight());
        p.drawLine(cell.topRight(), cell.bottomRight());
        const int tool = changer_ ? changer_->GetStationTool(d) : 0;
        const QRect picture(cell.center().x() - kCellWidth / 2, cell.center().y() - kCellHeight / 2, kCellWidth,
                            kCellHeight);
        // The holder, and the tool in it when the station holds one.
        p.setPen(palette().windowText().color());
        p.setBrush(palette().mid());
        p.drawRect(picture.adjusted(2, 16, -2, -2));
        if (tool != 0) {
            p.setBrush(QColor(40, 60, 140));
            p.drawRect(picture.adjusted(3, 4, -3, -10));
            p.setPen(Qt::white);
            // An empty station gets no number in either mode. Station numbers count from 1,
            // positions from 0.
            const QString label = QString::number(mode_ == MODE_TOOLS ? tool : d + 1);
            p.drawText(QRect(picture.left() + 4, picture.top() + 6, 13, 8), Qt::AlignCenter, label);
        }
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void CCarouselButton::Press(int x) {
    pressedCell_ = CellAt(x);
    inside_ = pressedCell_ >= 0;
    update();
}

void CCarouselButton::mousePressEvent(QMouseEvent* event) { Press(event->position().toPoint().x()); }

// Qt delivers the second press of a quick pair here, so it is treated as a press and both clicks
// count.
void CCarouselButton::mouseDoubleClickEvent(QMouseEvent* event) { Press(event->position().toPoint().x()); }

void CCarouselButton::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const bool inside = rect().contains(at) && CellAt(at.x()) == pressedCell_;
    if (inside == inside_) return;
    inside_ = inside;
    update();
}

void CCarouselButton::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // A press on the remainder at the right leaves pressedCell_ at -1, which CellAt would match
    // there again; the first test rules that out.
    const bool inside = pressedCell_ >= 0 && rect().contains(at) && CellAt(at.x()) == pressedCell_;
    const int cell = pressedCell_;
    pressedCell_ = -1;
    inside_ = false;
    update();
    if (!inside) return;
    // Worked out before SetCurrent, which shifts what the cells show: with 8 stations and position
    // 0 current, cell 5 is position 1, but it is position 2 once 1 is current.
    const int position = PositionOfCell(cell);
    SetCurrent(position);
    if (picked_) picked_(position);
}
