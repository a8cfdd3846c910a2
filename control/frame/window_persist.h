#pragma once
// Saving and restoring one window's placement under [FloatWindow] in the
// application profile, in the placement text the frame uses for itself.

#include <string>

class QWidget;

// Saves (`save` true) or restores the placement of `window` under `name`.
// A restored placement also restores whether the window shows. Either way a
// window left without client height is hidden.
void persist_window_placement(QWidget* window, bool save, const std::string& name, const std::string& profilePath);

class CMainFrame;
class CDlgLogo;
// The logo window of the frame, made hidden; its placement is kept with the
// layout as "LogoMain".
CDlgLogo* create_logo_window(CMainFrame& frame, const std::string& profilePath);
