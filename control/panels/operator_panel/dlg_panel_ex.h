#pragma once
// The extended operator panel: the Pause button (hidden), group captions
// translated through "DlgOperatorPanel", and a background picture that
// carries the "%" signs and scale labels - used only on a display at
// exactly 100 %, where the picture fits; on any other scaling the panel is
// plain and the labels show.

#include <QPointF>
#include <functional>

#include "control/panels/operator_panel/dlg_panel.h"

// The display's logical pixels per inch over 96, in x and y.
using ScreenScaleQuery = std::function<QPointF()>;
// That of the screen `window` is on (the primary screen without one);
// (1, 1) when no screen can be asked.
QPointF screen_dpi_scale(const QWidget* window);

class CDlgPanelEx : public CDlgPanel {
    Q_OBJECT
public:
    // Without a query the panel asks the screen of `mainWindow`.
    CDlgPanelEx(ControlContext* ctx, QWidget* mainWindow, QWidget* parent = nullptr, ScreenScaleQuery scale = {});

protected:
    void AttachFace() override;

private:
    ScreenScaleQuery scale_;
};
