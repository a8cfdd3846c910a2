/*
 * Runs the knob widget: value requests from the mouse, the timer and messages go through SetValue,
 * which clamps, asks the owner's filter, stores, tells the owner and marks the dot for redrawing.
 * During a drag, the press, mouse moves, timer ticks and re-posted moves lead to DragTo, which
 * converts the pointer position with the geometry functions and takes one limited step. The
 * dragging flag in data_ decides whether DragTo does anything. Painting records in lastDot_ where
 * the dot went, which the next partial redraw needs.
 */
#include "control/panels/knobs/rotary_knob.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include "control/panels/buttons/momentary.h"
#include "control/panels/knobs/rotary_geometry.h"
#include "ui/controls/control_id.h"
#include "ui/paint/transparent_blit.h"
#include "ui/resources/bitmap_registry.h"

namespace {

// A move is driven again until the knob reaches the pointer (the filter may
// have held the value back); carries the move's serial number.
class RepeatMove : public QEvent {
public:
    static QEvent::Type Type() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    RepeatMove(QPoint point, int serial) : QEvent(Type()), point(point), serial(serial) {}
    QPoint point;
    int serial;
};

const QColor kFaceKey(0, 0, 255);

}  // namespace

RotaryKnob::RotaryKnob(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background, so paintEvent has to fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    dragTimer_.setInterval(kDragIntervalMs);
    connect(&dragTimer_, &QTimer::timeout, this, [this] { DragTick(mapFromGlobal(QCursor::pos())); });
}

QSize RotaryKnob::sizeHint() const { return face_.isNull() ? QSize(48, 48) : face_.size(); }

QPoint RotaryKnob::DotCentre() const {
    return rotary_point_from_value(data_.minimum, data_.maximum, data_.value, rect().center(), data_.radius,
                                   data_.sweep);
}

void RotaryKnob::SetMinimum(int minimum) {
    data_.minimum = static_cast<std::uint16_t>(minimum);
    SetValue(data_.value);
}

void RotaryKnob::SetMaximum(int maximum) {
    data_.maximum = static_cast<std::uint16_t>(maximum);
    SetValue(data_.value);
}

void RotaryKnob::SetRadius(int radius) {
    data_.radius = radius;
    SetValue(data_.value);
    // SetValue returns early for an unchanged value in range, so update() is what gets the new
    // radius painted.
    update();
}

void RotaryKnob::SetDotSize(int size) {
    data_.dotSize = size;
    SetValue(data_.value);
    update();
}

void RotaryKnob::SetSweep(int sweep) {
    data_.sweep = sweep;
    SetValue(data_.value);
    update();
}

void RotaryKnob::SetBitmap(int bitmapId, const QImage& face) {
    bitmapId_ = bitmapId;
    face_ = face;
    update();
}

int RotaryKnob::SetValue(int requested) {
    std::uint16_t v = static_cast<std::uint16_t>(requested);
    // Bit 15 marks a negative request: -1 becomes 0xFFFF and gives the minimum, and so does
    // anything from 32768 to 65535.
    if ((v & 0x8000) || v < data_.minimum) {
        v = data_.minimum;
    } else if (v > data_.maximum) {
        v = data_.maximum;
    } else if (v == data_.value) {
        // An unchanged value in range ends here without filter or report; a request outside the
        // range goes on even when the clamped result equals the current value.
        return v;
    }
    // The filter's answer is stored without a second clamp, so an owner must return a value within
    // the range.
    const int taken = owner_ != nullptr ? owner_->FilterValue(data_.value, v) : v;
    data_.value = static_cast<std::uint16_t>(taken);
    if (owner_ != nullptr) owner_->OnSetValue(data_.value);
    RedrawDot();
    return data_.value;
}

void RotaryKnob::Notify(unsigned message, int value) {
    const ui::LParam param = ui::make_lparam(0, static_cast<unsigned>(value));
    ui::send_window_message(notify_target(this), message, static_cast<ui::WParam>(ui::control_id(this)), param, this);
}

void RotaryKnob::BeginDrag(QPoint point) {
    if (data_.dragging) return;
    // Set before the first move, because DragTo ignores calls outside a drag.
    data_.dragging = 1;
    data_.timerId = kDragTimerId;
    // The timer keeps the knob moving under a still mouse: with no filter holding it back, a dial
    // at 100 with the pointer on 200 goes to 105 on the press and reaches 200 after 19 more ticks.
    dragTimer_.start();
    RedrawDot();  // the dot lights up while dragging
    DragTo(point);
}

void RotaryKnob::DragTo(QPoint point) {
    if (!data_.dragging) return;
    // Each new move takes a number, which makes an older RepeatMove still in the queue stale.
    const int serial = ++moveSerial_;
    int target = 0;
    if (data_.sweep == 360) {
        const int pointed = rotary_value_from_angle360(data_.minimum, data_.maximum, rect().center(), point);
        const RotaryStep step = rotary_endless_step(data_.minimum, data_.maximum, data_.value, pointed);
        target = step.target;
        data_.lastStep = step.lastStep;
    } else {
        const int pointed = rotary_value_from_angle270(data_.minimum, data_.maximum, rect().center(), point);
        target = rotary_dial_step(data_.value, pointed);
    }
    const int before = data_.value;
    const int taken = SetValue(target);
    // Reports the step asked for, which may differ from the value the filter let through; EndDrag
    // reports the stored value.
    Notify(RKN_CHANGING, target);
    // Drive the move again while the knob still moves towards a reachable
    // target; a value that stands still (held by the filter) is not driven
    // again, so a refusing filter cannot keep the loop spinning.
    if (taken != target && taken != before && target >= data_.minimum && target <= data_.maximum) {
        // If the filter turns a step from 100 to 105 into 102, the next pass starts from 102.
        // Posting rather than looping lets the event loop run in between, and Qt deletes the
        // event.
        QCoreApplication::postEvent(this, new RepeatMove(point, serial));
    }
}

void RotaryKnob::DragTick(QPoint point) {
    if (!data_.dragging) {
        dragTimer_.stop();
        return;
    }
    DragTo(point);
}

void RotaryKnob::EndDrag() {
    dragTimer_.stop();
    data_.timerId = 0;
    // A release after a Ctrl-click, or hiding an idle knob, gets here with no drag running and
    // must not send RKN_CHANGED.
    if (!data_.dragging) return;
    data_.dragging = 0;
    RedrawDot();
    Notify(RKN_CHANGED, data_.value);
}

bool RotaryKnob::event(QEvent* event) {
    if (event->type() == RepeatMove::Type()) {
        auto* repeat = static_cast<RepeatMove*>(event);
        if (repeat->serial == moveSerial_) DragTo(repeat->point);
        return true;
    }
    if (auto* message = ui::WindowMessage::from(event)) {
        if (HandleMessage(*message)) return true;
    }
    return QWidget::event(event);
}

bool RotaryKnob::HandleMessage(ui::WindowMessage& message) {
    const int w = static_cast<int>(message.wParam() & 0xFFFF);
    switch (message.message()) {
    case RKM_SETMIN: SetMinimum(w); break;
    case RKM_SETMAX: SetMaximum(w); break;
    case RKM_SETVALUE: message.setResult(SetValue(w)); return true;
    case RKM_GETVALUE: message.setResult(data_.value); return true;
    case RKM_SETRADIUS: SetRadius(w); break;
    case RKM_SETDOTSIZE: SetDotSize(w); break;
    case RKM_SETSWEEP: SetSweep(w); break;
    default: return false;
    }
    message.setResult(0);
    return true;
}

void RotaryKnob::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (event->modifiers() & Qt::ControlModifier) {
        // Starts no drag and sends no RKN_ message; the owner learns of a new value through
        // OnSetValue, and the range still applies.
        SetValue(kCtrlClickValue);
        return;
    }
    BeginDrag(event->position().toPoint());
}

void RotaryKnob::mouseMoveEvent(QMouseEvent* event) { DragTo(event->position().toPoint()); }

void RotaryKnob::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) EndDrag();
}

void RotaryKnob::hideEvent(QHideEvent* event) {
    EndDrag();  // a hidden knob has lost the mouse
    QWidget::hideEvent(event);
}

void RotaryKnob::RedrawDot() {
    // Only the squares of the old and the new dot change.
    const int side = data_.dotSize + 4 + 2;
    auto square = [side](QPoint centre) { return QRect(centre.x() - side / 2, centre.y() - side / 2, side, side); };
    const QPoint next = DotCentre();
    if (bitmapId_ == kHandWheelBitmap) {
        update();  // the wheel shows another face picture
    } else {
        // lastDot_ is where the last paint put the dot, so several value changes before a repaint
        // still erase the one on screen.
        update(square(lastDot_));
        update(square(next));
    }
}

void RotaryKnob::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    DrawFace(painter);
    DrawDot(painter);
}

void RotaryKnob::DrawFace(QPainter& painter) {
    if (bitmapId_ == kHandWheelBitmap) {
        const int value = data_.value;
        // Values 1 to 36 pick pictures 701 to 736 and any other value 736, so 0 and 36 look the
        // same, as on a wheel where both share the bottom.
        const QImage wheel = ui::load_bitmap(value >= 1 && value <= 36 ? 700 + value : 736);
        if (!wheel.isNull()) {
            painter.drawImage(rect().center() - QPoint(wheel.width() / 2, wheel.height() / 2), wheel);
            return;
        }
    }
    if (!face_.isNull()) {
        ui::draw_transparent_bitmap(painter, 0, 0, face_.width(), face_.height(), face_, 0, 0, kFaceKey);
        return;
    }
    // No picture: a plain disc, so that the knob stays usable.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(palette().color(QPalette::Dark));
    painter.setBrush(palette().color(QPalette::Button));
    const int side = std::min(width(), height()) - 2;
    painter.drawEllipse(QRect(rect().center() - QPoint(side / 2, side / 2), QSize(side, side)));
}

void RotaryKnob::DrawDot(QPainter& painter) {
    const QPoint centre = DotCentre();
    lastDot_ = centre;
    painter.setRenderHint(QPainter::Antialiasing);
    // These two faces brighten the dot during a drag; others keep one red, and dotSize widens the
    // pen around a small disc instead of setting the diameter.
    if (bitmapId_ == kOverrideKnobBitmap || bitmapId_ == kHandWheelBitmap) {
        painter.setPen(QPen(QColor(64, 0, 0), 1));
        painter.setBrush(data_.dragging ? QColor(210, 0, 0) : QColor(128, 0, 0));
        const int d = data_.dotSize;
        painter.drawEllipse(QRect(centre.x() - d / 2, centre.y() - d / 2, d, d));
    } else {
        painter.setPen(QPen(QColor(255, 0, 0), data_.dotSize));
        painter.setBrush(QColor(255, 0, 0));
        painter.drawEllipse(centre, 2, 2);
    }
}
