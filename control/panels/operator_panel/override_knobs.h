#pragma once
// The two override knobs of the operator panel: turning one changes the
// controller's feed rate (0 to 200 %) or spindle speed (50 to 150 %)
// override.
//
// A knob also shows the override as it is (the panel's update). Showing is
// not turning: while the panel shows a value, or while the knob is greyed,
// nothing is given to the controller - otherwise an override outside the
// knob's range, or one that is not a whole percent, would be changed merely
// by being displayed.

#include "control/panels/knobs/rotary_wnd.h"

struct ControlContext;

class COverrideRotary : public CRotaryWnd {
    Q_OBJECT
public:
    COverrideRotary(ControlContext* ctx, int minimum, int maximum, QObject* parent = nullptr);

    void SetQuiet(bool quiet) { quiet_ = quiet; }
    bool Quiet() const { return quiet_; }
    void OnValueChanged(int value) override;

protected:
    virtual void Apply(ControlContext* ctx, double factor) = 0;

private:
    ControlContext* ctx_;
    bool quiet_ = true;  // until the panel is set up
};

class CFeedrateRotary : public COverrideRotary {
    Q_OBJECT
public:
    explicit CFeedrateRotary(ControlContext* ctx, QObject* parent = nullptr);

protected:
    void Apply(ControlContext* ctx, double factor) override;
};

class CSpindleRotary : public COverrideRotary {
    Q_OBJECT
public:
    explicit CSpindleRotary(ControlContext* ctx, QObject* parent = nullptr);

protected:
    void Apply(ControlContext* ctx, double factor) override;
};
