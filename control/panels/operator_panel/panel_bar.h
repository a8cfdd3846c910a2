#pragma once
// The docking bar of the operator panel (bar 59404, "Operator Panel"). At
// every idle refresh it brings the panel up to date with the machine.

#include "control/panels/docking/dock_float.h"
#include "control/panels/operator_panel/dlg_panel_ex.h"

struct ControlContext;
class CDlgPanel;

class CPanelBar : public CDockFloat {
    Q_OBJECT
public:
    CPanelBar(QMainWindow* frame, ControlContext* ctx);

    // Creates the panel inside the bar; 0 (and no panel) on failure.
    virtual int CreateInFrame();
    CDlgPanel* Panel() const { return panel_; }

protected:
    // Sets the panel up and hosts it; the panel is destroyed on failure.
    int Host(CDlgPanel* panel, bool translateCaption);
    bool event(QEvent* event) override;

    ControlContext* ctx_;

private:
    CDlgPanel* panel_ = nullptr;
};

class CPanelBarEx : public CPanelBar {
    Q_OBJECT
public:
    CPanelBarEx(QMainWindow* frame, ControlContext* ctx, ScreenScaleQuery scale = {});
    int CreateInFrame() override;

private:
    ScreenScaleQuery scale_;
};

// What the main frame calls once, when it creates its bars: the extended
// panel docked in `frame`. Null when it could not be made. The frame owns
// the bar; the panel resumes paused runs through the frame's message bar.
CPanelBarEx* install_operator_panel(QMainWindow* frame, ControlContext* ctx);
