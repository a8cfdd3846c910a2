#pragma once
// A key of the emulated panels: a face painted from its label (no outside
// pictures), pressed and lit faces, and the mouse tracking that reports a
// click, or with flag 0x02 every press and release, to the document's key
// dispatcher. Keys keep their place in their pane as it grows (message 1243).

#include <QAbstractButton>
#include <QRect>
#include <functional>

namespace emul {

class CEmulButton : public QAbstractButton {
    Q_OBJECT
public:
    // Where the key's reports go: key id, 1 pressed / 0 released or clicked.
    using Dispatch = std::function<void(int key, int pressed)>;

    CEmulButton(int id, QWidget* parent = nullptr);

    void SetDispatch(Dispatch dispatch) { dispatch_ = std::move(dispatch); }
    // Pictures normal, pressed, focus, lit (0 = none), flags, column.
    void SetBitmaps(int normal, int pressed, int focus, int lit, int flags, int column);
    // True when the state changed; with flag 0x02 the change is reported.
    bool SetPressed(bool state);
    void SetLit(bool state);

    int Id() const { return id_; }
    int Flags() const { return m_nFlags; }
    bool IsLit() const { return m_bLit; }
    bool IsPressedFace() const { return m_bPressed; }
    // The picture the face shows now.
    int FacePicture() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Relayout();
    void Report(int pressed);

    int id_;
    Dispatch dispatch_;
    bool m_bLayoutKnown = false;
    int m_nColumn = 0;
    QPoint m_ptOffset;
    QRect m_rcParentInitial;
    QRect m_rcKeyInitial;
    int m_nFlags = 0x10;
    bool m_bTracking = false;
    bool m_bInside = false;
    bool m_bPressed = false;
    bool m_bLit = false;
    int normal_ = 0, pressedFace_ = 0, lit_ = 0;
};

// The relayout broadcast of the panes to their keys and knobs.
inline constexpr unsigned UWM_EMUL_RELAYOUT = 1243;

// A pane's size at creation, recorded by the pane (its m_rcInitial).
QRect initial_rect_of(const QWidget* pane);

}  // namespace emul
