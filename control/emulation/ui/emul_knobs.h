#pragma once
// The operator panel's feed-override knob (control 1249, 0..200) and hand
// wheel (control 1248, 0..36, endless). Both keep their place in the pane
// as it grows (message 1243) and act only after their first relayout, so
// building the panel changes nothing on the machine.

#include <QPoint>
#include <QRect>

#include "control/panels/knobs/rotary_wnd.h"

struct ControlContext;

namespace emul {

class CEmulDoc;

// What the knobs share: the relayout of their knob window.
class EmulKnobPlace : public QObject {
    Q_OBJECT
public:
    explicit EmulKnobPlace(QWidget* knob);
    bool Relaid() const { return m_bLayoutKnown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* knob_;
    bool m_bLayoutKnown = false;
    QRect m_rcParentInitial;
    QRect m_rcKnobInitial;
    QPoint m_ptOffset;
};

class CEmulRotary : public CRotaryWnd {
    Q_OBJECT
public:
    static constexpr int kControl = 1249, kEdit = 1252, kUp = 1250, kDown = 1251;
    CEmulRotary(ControlContext* ctx, QObject* parent = nullptr);
    // Binds the knob window and its controls in the pane, the value from
    // the context's feed override.
    void Attach(RotaryKnob* knob);
    void OnValueChanged(int value) override;

private:
    ControlContext* ctx_;
    EmulKnobPlace* place_ = nullptr;
};

class CEmulMpg : public CRotaryWnd {
    Q_OBJECT
public:
    static constexpr int kControl = 1248, kEdit = 1255, kUp = 1253, kDown = 1254;
    CEmulMpg(CEmulDoc& doc, QObject* parent = nullptr);
    void Attach(RotaryKnob* knob);
    void OnValueChanged(int value) override;
    static int MapJogKey(int key, int direction);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CEmulDoc& doc_;
    EmulKnobPlace* place_ = nullptr;
};

// Makes a knob window with its hidden edit and step buttons in `pane`.
RotaryKnob* make_emul_knob(QWidget* pane, int control, int edit, int up, int down, const QRect& place);

}  // namespace emul
