#pragma once
// The strip's error indicator ("Errors"): blinks while machine errors are
// present; a click opens the error window with the report.

#include <QPointer>
#include <QWidget>

#include "control/panels/buttons/indicators.h"
#include "control/panels/status_strip/error_blink.h"

inline constexpr int IDC_ERROR_INDICATOR = 1298;

class CErrorIndicator : public CCustomLabel {
    Q_OBJECT
public:
    explicit CErrorIndicator(QWidget* parent = nullptr);

    // On the user-interface thread, at every refresh.
    void ShowFlags(uint32_t flags, uint32_t now);
    // Opens the error window (acknowledging the errors); returns it.
    QWidget* OpenErrorWindow();
    const ErrorBlink& Blink() const { return blink_; }
    void SetAxisLetters(const char* letters);
    QWidget* ErrorWindow() const { return errorWindow_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ApplyLook();

    ErrorBlink blink_;
    char letters_[5] = {'X', 'Y', 'Z', 'A', 0};
    QPointer<QWidget> errorWindow_;
};

// The pop-up that lists the errors; it closes when it loses the focus, on
// Escape or on a click outside it, and then tells its owner.
class CErrorWnd : public QWidget {
    Q_OBJECT
public:
    CErrorWnd(QWidget* owner, const std::string& text);
    QString Text() const { return text_; }
    // Places the window above the owner, 2 pixels to its left.
    void PlaceAbove(const QWidget& owner);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> owner_;
    QString text_;
    QRect textRect_;
};
