/*
 * Draws the user coordinate systems as crosshairs in a top view and as marks in a side view, draws
 * the rulers, and lets the operator drag a system in X and Y. The positions belong to CDlgSetupCS:
 * both views read its records at each paint, and the top view writes a dragged position back
 * through SetDraggedXY. CsMapping converts between machine units and pixels and has to be set
 * again whenever the size or the travel changes. A left press picks a system and starts a drag,
 * moves update it at once, and release or Escape ends it through EndDrag.
 */
#include "control/panels/setup_dialogs/cs_views.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/panels/setup_dialogs/dlg_setup_cs.h"
#include "control/panels/setup_dialogs/setup_rules.h"

namespace {

constexpr int kInset = 2;
constexpr int kCross = 5;
const QColor kGrey(128, 128, 128);

// Light top and left edges against dark bottom and right ones give a raised border. The white area
// is inset by the same kInset as the mapping, so a system at the end of its travel is still drawn
// at the edge of the white.
void draw_frames(QPainter& p, const QWidget& w) {
    const QRect r = w.rect();
    p.fillRect(r, w.palette().color(QPalette::Button));
    p.setPen(w.palette().color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(w.palette().color(QPalette::Dark));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.fillRect(r.adjusted(kInset, kInset, -kInset, -kInset), Qt::white);
}

}  // namespace

// A travel of zero or less becomes 1, which keeps the scales finite. With a width of 204 and a
// travel of 10, xScale is 200 / 20 = 10 pixels per unit, so X -10 falls on column 2, 0 on 102 and
// 10 on 202.
void CsMapping::Set(int width, int height, double tx, double ty) {
    travelX = tx > 0 ? tx : 1;
    travelY = ty > 0 ? ty : 1;
    xScale = (width - 2 * kInset) / (2 * travelX);
    yScale = (height - 2 * kInset) / (2 * travelY);
    bottom = height - kInset;
}
int CsMapping::Column(double x) const { return static_cast<int>((x + travelX) * xScale + kInset); }
// Rows grow downwards while Y grows upwards, hence the subtraction from bottom. With a height of
// 204 and a travel of 10, Y -10 is row 202 and Y 10 is row 2.
int CsMapping::Row(double y) const { return static_cast<int>(bottom - (y + travelY) * yScale); }
double CsMapping::X(int column) const { return (column - kInset) / xScale - travelX; }
double CsMapping::Y(int row) const { return (bottom - row) / yScale - travelY; }

// ---- top view -------------------------------------------------------------

CBtnCSXY::CBtnCSXY(CDlgSetupCS& dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {
    // The view needs keyboard focus during a drag, or Escape would not reach keyPressEvent.
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(180, 180);
}

void CBtnCSXY::SetMapping(double travelX, double travelY, double resolution) {
    mapping_.Set(width(), height(), travelX, travelY);
    resolution_ = resolution;
}

void CBtnCSXY::resizeEvent(QResizeEvent* event) {
    mapping_.Set(width(), height(), mapping_.travelX, mapping_.travelY);
    QWidget::resizeEvent(event);
}

void CBtnCSXY::paintEvent(QPaintEvent*) {
    QPainter p(this);
    draw_frames(p, *this);
    const int selected = dialog_.SelectedRow();
    for (int i = 0; i < dialog_.UserSystemCount(); ++i) {
        const auto& r = dialog_.Record(i);
        const QPoint at(mapping_.Column(r[0]), mapping_.Row(r[1]));
        p.setPen(Qt::black);
        p.drawLine(at.x() - kCross, at.y(), at.x() + kCross, at.y());
        p.drawLine(at.x(), at.y() - kCross, at.x(), at.y() + kCross);
        p.drawEllipse(QRect(QPoint(at.x() - kCross, at.y() - kCross), QPoint(at.x() + kCross, at.y() + kCross)));
        p.setPen(i == selected ? Qt::black : kGrey);
        const QString name = QString::fromStdString(ctl_coord_system_name(i));
        // The box ends kCross above the centre and the text is aligned to its bottom, so the name
        // sits just over the crosshair.
        const QRect text(at.x() - 40, at.y() - kCross - 40, 80, 40);
        p.drawText(text, Qt::AlignHCenter | Qt::AlignBottom, name);
    }
}

void CBtnCSXY::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    int hit = -1;
    // Starting at kReach with a strict comparison means a press must be closer than 5 pixels: 3
    // across and 4 down is exactly 5 and picks nothing. Of two systems equally near, the one with
    // the lower index wins.
    double nearest = kReach;
    for (int i = 0; i < dialog_.UserSystemCount(); ++i) {
        const auto& r = dialog_.Record(i);
        const double d = std::hypot(at.x() - mapping_.Column(r[0]), at.y() - mapping_.Row(r[1]));
        if (d < nearest) {
            nearest = d;
            hit = i;
        }
    }
    if (hit < 0) return;
    dialog_.SelectCoordSys(hit);
    dragging_ = true;
    // Kept for the whole drag: Escape restores it, and Shift takes the held coordinate from it.
    saved_ = dialog_.Record(hit);
    // With the mouse grabbed, moves and the release arrive even outside the view. Each grab needs
    // the release in EndDrag.
    grabMouse();
    setFocus();
    pressed_ = at;
}

void CBtnCSXY::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    const QPoint at = event->position().toPoint();
    double x = mapping_.X(at.x()), y = mapping_.Y(at.y());
    // Shift limits the drag to the direction moved further since the press: 30 pixels across and
    // 10 down keep Y at its saved value. On a tie X is the one held.
    if (event->modifiers() & Qt::ShiftModifier) {
        const int dx = std::abs(at.x() - pressed_.x()), dy = std::abs(at.y() - pressed_.y());
        if (dy < dx)
            y = saved_[1];
        else
            x = saved_[0];
    }
    // Snapping follows the Shift choice, so the held coordinate passes through it as well.
    x = cs_drag_snap(x, -mapping_.travelX, resolution_);
    y = cs_drag_snap(y, -mapping_.travelY, resolution_);
    dialog_.SetDraggedXY(x, y);
    update();
}

void CBtnCSXY::EndDrag() {
    dragging_ = false;
    releaseMouse();
    dialog_.setFocus();
}

void CBtnCSXY::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragging_) EndDrag();
}

void CBtnCSXY::keyPressEvent(QKeyEvent* event) {
    if (dragging_ && event->key() == Qt::Key_Escape) {
        EndDrag();
        // The drag has been changing the record all along, so cancelling has to write the saved
        // position back.
        dialog_.SetDraggedXY(saved_[0], saved_[1]);
        update();
        return;
    }
    // Escape without a drag is passed on, so the dialog can still handle it.
    QWidget::keyPressEvent(event);
}

// ---- side view ----------------------------------------------------------------

CBtnCSZ::CBtnCSZ(CDlgSetupCS& dialog, QWidget* parent) : QWidget(parent), dialog_(dialog) {
    setMinimumSize(60, 180);
    setEnabled(false);
}

void CBtnCSZ::paintEvent(QPaintEvent*) {
    QPainter p(this);
    draw_frames(p, *this);
    const double travel = dialog_.TravelZ() > 0 ? dialog_.TravelZ() : 1;
    const int selected = dialog_.SelectedRow();
    for (int i = 0; i < dialog_.UserSystemCount(); ++i) {
        // Z 0 lies at half the height and positive Z above it. With a height of 200 and a travel
        // of 10, Z -4 gives 100 + 4 * 10 = row 140.
        const int row = static_cast<int>(height() / 2 - dialog_.Record(i)[2] * (height() / (2 * travel)));
        p.setPen(Qt::black);
        p.drawLine(1, row, 6, row);
        p.setPen(i == selected ? Qt::black : kGrey);
        p.drawText(QRect(8, row - 40, width() - 8, 40 + 5), Qt::AlignLeft | Qt::AlignBottom,
                   QString::fromStdString(ctl_coord_system_name(i)));
    }
}

// ---- rulers ---------------------------------------------------------------------

CBtnCSLabel::CBtnCSLabel(QWidget* parent) : QWidget(parent) {
    setEnabled(false);
    setMinimumSize(12, 12);
}

void CBtnCSLabel::SetRange(double minimum, double maximum, double tickSpacing, bool vertical) {
    minimum_ = minimum;
    maximum_ = maximum;
    // The paint loop advances by this spacing and would never end with zero.
    tick_ = tickSpacing > 0 ? tickSpacing : 1;
    vertical_ = vertical;
    update();
}

void CBtnCSLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    const QRect r = rect().adjusted(1, 1, -1, -1);
    const double span = maximum_ - minimum_ > 0 ? maximum_ - minimum_ : 1;
    const int length = vertical_ ? r.height() : r.width();
    // Scaled to length - 1 so that the maximum lands on the last pixel and not one beyond it.
    auto place = [&](double v) { return static_cast<int>((v - minimum_) / span * (length - 1)); };
    auto tick = [&](double v) {
        const int at = place(v);
        if (vertical_)
            p.drawLine(r.left() + 2, r.bottom() - at, r.right() - 2, r.bottom() - at);
        else
            p.drawLine(r.left() + at, r.top() + 2, r.left() + at, r.bottom() - 2);
    };
    if (vertical_)
        p.drawLine(r.center().x(), r.top(), r.center().x(), r.bottom());
    else
        p.drawLine(r.left(), r.center().y(), r.right(), r.center().y());
    tick(minimum_);
    // Starts at the first multiple of the spacing above the minimum, since both ends get their own
    // ticks. From -10 to 10 with spacing 4, floor(-2.5 + 1) is -2, so the ticks fall at -8, -4, 0,
    // 4 and 8.
    for (double v = std::floor(minimum_ / tick_ + 1) * tick_; v < maximum_; v += tick_) tick(v);
    tick(maximum_);
}
