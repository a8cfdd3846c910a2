/*
 * Turns mouse events into a held state and a click, and sends both to the button's owner.
 * CMomentaryButton forwards its events to a MomentaryTracker, which calls back into the virtual
 * SetPressed of the concrete button and, for a click, into the reporting functions. A press must
 * come first: moves and aborts without one do nothing. On release the click goes out before the
 * released state.
 */
#include "control/panels/buttons/momentary.h"

#include <QMouseEvent>
#include <QVariant>

#include "control/panels/dialogs/dialog_core.h"
#include "ui/controls/control_id.h"
#include "ui/messages/message_ids.h"
#include "ui/messages/window_message.h"

MomentaryTracker::MomentaryTracker(QWidget* button, std::function<void(int)> setPressed, std::function<void()> click)
    : button_(button), setPressed_(std::move(setPressed)), click_(std::move(click)) {}

void MomentaryTracker::Press() {
    // Set before the callback, because painting and handlers may ask Tracking() during it.
    tracking_ = true;
    inside_ = true;
    setPressed_(1);
}

void MomentaryTracker::Move(const QPoint& local) {
    if (!tracking_) return;
    // Edges count exactly: on a button 24 wide, x 23 is inside and x 24 is outside. The callback
    // runs on every move, so SetPressed has to ignore a state it already has.
    inside_ = button_->rect().contains(local);
    setPressed_(tracking_ && inside_ ? 1 : 0);
}

void MomentaryTracker::Release() {
    // The flags are cleared before the click because its handler may hide or disable the button,
    // and the Abort that follows must then find nothing to do. If the handler deletes the button,
    // this tracker goes with it, so only the local guard may be read afterwards.
    QPointer<QWidget> alive(button_);
    const bool clicked = tracking_ && inside_;
    tracking_ = false;
    inside_ = false;
    if (clicked) click_();
    // The owner may have closed the window that held the button.
    if (alive) setPressed_(0);
}

void MomentaryTracker::Abort() {
    if (!tracking_) return;
    tracking_ = false;
    inside_ = false;
    setPressed_(0);
}

namespace {
constexpr const char* kTargetProperty = "notifyTarget";
}

void set_notify_target(QWidget* button, QObject* target) {
    // The guarded pointer turns null when the target is destroyed, and notify_target then falls
    // back to the parent. Setting a null target has the same effect.
    button->setProperty(kTargetProperty, QVariant::fromValue(QPointer<QObject>(target)));
}

QObject* notify_target(const QWidget* button) {
    const QVariant target = button->property(kTargetProperty);
    if (target.isValid()) {
        if (QObject* object = target.value<QPointer<QObject>>()) return object;
    }
    return button->parent();
}

void report_button_pressed(QWidget* button, int pressed) {
    ui::send_window_message(notify_target(button), ui::UWM_BUTTON_PRESSED,
                            static_cast<ui::WParam>(ui::control_id(button)), pressed, button);
}

void report_button_click(QWidget* button) {
    ui::send_window_message(notify_target(button), ui::WM_COMMAND,
                            ui::make_wparam(static_cast<unsigned>(ui::control_id(button)), ui::BN_CLICKED), 0, button);
}

// The callbacks run only on later events, when the derived class that implements SetPressed
// exists. The clicked signal is emitted by hand because the mouse handlers below do not call those
// of QAbstractButton, which would otherwise emit it.
CMomentaryButton::CMomentaryButton(QWidget* parent)
    : QAbstractButton(parent),
      tracker_(
          this, [this](int state) { SetPressed(state); },
          [this] {
              report_button_click(this);
              emit clicked(false);
          }) {
    setFocusPolicy(Qt::NoFocus);
    mark_reports_own_commands(this);
    setCursor(Qt::PointingHandCursor);
}

void CMomentaryButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) tracker_.Press();
}

// Qt delivers the second press of a quick pair as a double click, so two fast taps must count as
// two presses.
void CMomentaryButton::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void CMomentaryButton::mouseMoveEvent(QMouseEvent* event) { tracker_.Move(event->position().toPoint()); }

void CMomentaryButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) tracker_.Release();
}

void CMomentaryButton::hideEvent(QHideEvent* event) {
    // A hidden button can miss its mouse release, which would leave it pressed.
    tracker_.Abort();
    QAbstractButton::hideEvent(event);
}

void CMomentaryButton::changeEvent(QEvent* event) {
    // This event comes for enabling as well, and also when a parent is disabled.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) tracker_.Abort();
    QAbstractButton::changeEvent(event);
}
