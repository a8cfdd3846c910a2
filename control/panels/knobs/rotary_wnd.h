#pragma once
// A knob bound to the controls around it: an edit that shows (and takes) the
// value and two auto-repeat buttons that step it. Derived classes act on the
// value (OnValueChanged) and may refuse values (FilterValue).

#include <QLineEdit>
#include <QObject>
#include <QTimer>

#include "control/panels/buttons/od_check_box.h"
#include "control/panels/knobs/rotary_knob.h"

class CRotaryWnd;

// Steps the knob by its own step (its text, "5" or "-5") at once and every
// 100 ms while held with the pointer on it.
class CRotaryBtn : public CODCheckBox {
    Q_OBJECT
public:
    static constexpr int kRepeatMs = 100;

    explicit CRotaryBtn(QWidget* parent = nullptr);
    void Bind(CRotaryWnd* knob);
    int Step() const { return step_; }
    // One repeat tick (the timer's work).
    void RepeatTick();
    bool Repeating() const { return timer_.isActive(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CRotaryWnd* knob_ = nullptr;
    int step_ = 1;
    bool inside_ = false;
    QTimer timer_;
};

// The value's edit: Enter (or leaving after typing) sets the typed number;
// "+" and "-" step by one at once; letters are ignored.
class CRotaryEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CRotaryEdit(QWidget* parent = nullptr);
    void Bind(CRotaryWnd* knob) { knob_ = knob; }
    bool Typed() const { return typed_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Commit();
    bool KnobEnabled() const;

    CRotaryWnd* knob_ = nullptr;
    bool typed_ = false;
};

class CRotaryWnd : public QObject, public RotaryOwner {
    Q_OBJECT
public:
    // Pictures of the enabled and disabled knob and buttons.
    static constexpr int kKnobEnabled = 162, kKnobDisabled = 301;
    static constexpr int kUpNormal = 166, kUpDown = 165, kUpNormalOff = 300, kUpDownOff = 299;
    static constexpr int kDownNormal = 164, kDownDown = 163, kDownNormalOff = 297, kDownDownOff = 298;

    CRotaryWnd(int minimum, int maximum, QObject* parent = nullptr);

    // Takes over the knob (its range becomes this object's).
    void Subclass(RotaryKnob* knob);
    // Binds the edit and the two buttons among the knob's sibling controls
    // and gives the knob its picture.
    virtual void Attach(int editId, int firstButtonId, int secondButtonId, int bitmapId);
    virtual void OnValueChanged(int value) {}
    int FilterValue(int current, int proposed) override { return proposed; }
    void OnSetValue(int value) override;
    // The edit shows the knob's value, fully selected.
    void ShowValue();

    // Nonzero when the state already was `enable`.
    int Enable(bool enable);
    bool Enabled() const { return enabled_; }
    // value + step through the knob's range; the value taken.
    int AddToValue(int step);
    int SetValue(int value);
    int Value() const;
    RotaryKnob* Knob() const { return knob_; }
    CRotaryEdit* Edit() const { return edit_; }

private:
    void Picture(int knobBitmap, int up, int upDown, int down, int downDown);

    RotaryKnob* knob_ = nullptr;
    CRotaryBtn* first_ = nullptr;
    CRotaryBtn* second_ = nullptr;
    CRotaryEdit* edit_ = nullptr;
    int minimum_;
    int maximum_;
    bool enabled_ = true;
};
