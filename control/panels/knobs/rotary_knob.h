#pragma once
// The rotary knob: a value the operator turns with the mouse (feed and
// spindle overrides, the emulated hand wheel).
//
// The knob keeps its value within its range, turns pointer positions into
// values while dragging (at most 5 per move or per 100 ms on a dial, one
// step at a time the shorter way round on an endless wheel), draws its face
// and pointer dot, and reports to its parent: RKN_CHANGING during a drag and
// RKN_CHANGED when it ends (wParam the control id, lParam the value in the
// high 16 bits; the knob is the message's source). Ctrl-click sets 100.
// The RKM_* messages may also be sent to it (ui::send_window_message).

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "ui/messages/window_message.h"

inline constexpr unsigned RKM_SETMIN = 1025;
inline constexpr unsigned RKM_SETMAX = 1026;
inline constexpr unsigned RKM_SETVALUE = 1027;
inline constexpr unsigned RKM_GETVALUE = 1028;
inline constexpr unsigned RKM_SETRADIUS = 1029;
inline constexpr unsigned RKM_SETDOTSIZE = 1030;
inline constexpr unsigned RKM_SETSWEEP = 1031;
inline constexpr unsigned RKN_CHANGING = 1033;
inline constexpr unsigned RKN_CHANGED = 1034;

// The knob's face picture numbers that change its drawing.
inline constexpr int kHandWheelBitmap = 672;  // 36 face pictures 701..736
inline constexpr int kOverrideKnobBitmap = 631;

struct RotaryData {
    std::uint16_t minimum = 0;
    std::uint16_t maximum = 255;
    std::uint16_t value = 100;
    int dragging = 0;
    int timerId = 0;
    int radius = 8;
    int dotSize = 1;
    int sweep = 0;
    int lastStep = 0;  // endless wheels: the last step made; owners may clear it
};

// What the object bound to a knob decides (CRotaryWnd).
class RotaryOwner {
public:
    virtual ~RotaryOwner() = default;
    // The value taken when `proposed` is about to replace `current`.
    virtual int FilterValue(int current, int proposed) = 0;
    // After the value changed.
    virtual void OnSetValue(int value) = 0;
};

class RotaryKnob : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDragTimerId = 273;
    static constexpr int kDragIntervalMs = 100;
    static constexpr int kCtrlClickValue = 100;

    explicit RotaryKnob(QWidget* parent = nullptr);

    RotaryData& Data() { return data_; }
    const RotaryData& Data() const { return data_; }
    int Value() const { return data_.value; }

    void SetMinimum(int minimum);
    void SetMaximum(int maximum);
    // Clamps (a value below 0 gives the minimum), filters, stores, reports;
    // returns the value taken.
    int SetValue(int value);
    void SetRadius(int radius);
    void SetDotSize(int size);
    void SetSweep(int sweep);
    // The face picture and its number (the number chooses the drawing).
    void SetBitmap(int bitmapId, const QImage& face);
    int BitmapId() const { return bitmapId_; }
    void SetOwner(RotaryOwner* owner) { owner_ = owner; }

    // The drag, as the mouse drives it.
    void BeginDrag(QPoint point);
    void DragTo(QPoint point);
    void EndDrag();
    // A drag-timer tick at the pointer position.
    void DragTick(QPoint point);
    bool Dragging() const { return data_.dragging != 0; }

    // Where the pointer dot was last drawn.
    QPoint LastDot() const { return lastDot_; }
    QPoint DotCentre() const;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool HandleMessage(ui::WindowMessage& message);
    void Notify(unsigned message, int value);
    void RedrawDot();
    void DrawFace(QPainter& painter);
    void DrawDot(QPainter& painter);

    RotaryData data_;
    int bitmapId_ = 0;
    QImage face_;
    RotaryOwner* owner_ = nullptr;
    QPoint lastDot_;
    QTimer dragTimer_;
    int moveSerial_ = 0;  // drops re-driven moves once a newer one came
};
