#pragma once
// Buttons that act while they are held (jog arrows, panel keys).
//
// Pressing captures the mouse and presses the button; sliding off while
// holding releases it and coming back presses it again; letting go releases
// it, and counts as a click only when the pointer was on the button. Each
// change of the pressed state is reported to the owner at once with
// UWM_BUTTON_PRESSED (wParam control id, lParam 1 pressed / 0 released), a
// click with WM_COMMAND (BN_CLICKED).

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>

class MomentaryTracker {
public:
    // setPressed(0 or 1) changes the button's state; click reports a click.
    MomentaryTracker(QWidget* button, std::function<void(int)> setPressed, std::function<void()> click);

    void Press();                    // left button down (or a double click)
    void Move(const QPoint& local);  // pointer move, button coordinates
    void Release();                  // left button up
    // The mouse was taken away (window hidden or disabled, capture lost):
    // the button is released without a click.
    void Abort();

    bool Tracking() const { return tracking_; }
    bool Inside() const { return inside_; }

private:
    QWidget* button_;
    std::function<void(int)> setPressed_;
    std::function<void()> click_;
    bool tracking_ = false;
    bool inside_ = false;
};

// Where a button's notifications go: the target set on it, else its parent.
void set_notify_target(QWidget* button, QObject* target);
QObject* notify_target(const QWidget* button);

// UWM_BUTTON_PRESSED / WM_COMMAND(BN_CLICKED) for `button`.
void report_button_pressed(QWidget* button, int pressed);
void report_button_click(QWidget* button);

// A button pressed while it is held: the mouse drives a MomentaryTracker,
// and hiding or disabling the button releases it without a click.
class CMomentaryButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CMomentaryButton(QWidget* parent = nullptr);

    // 1 when the state changed.
    virtual int SetPressed(int state) = 0;
    bool Tracking() const { return tracker_.Tracking(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    MomentaryTracker tracker_;
};
