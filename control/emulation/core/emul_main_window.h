#pragma once
// What the CUSTOM and GRAPH screens use of the program's main window: the
// position and machine information bars, the logo window, the verify bar
// with its view and the emulation's verify toolbar laid over the CRT. The
// CRT pane gives it (EmulScreenPane::MainWindow); the windows implement it
// in control/emulation/ui, the tests with a recording fake. Rectangles are
// in screen coordinates.

#include "control/emulation/core/emul_screen_pane.h"

namespace emul {

enum MainWindowPart { PART_INFO_BAR, PART_POSITION_BAR, PART_LOGO, PART_VERIFY_BAR, PART_VERIFY_TOOLBAR, PART_COUNT };

// The verify view's geometry as the GRAPH screen writes it.
struct VerifyGeometry {
    double theta = 60, phi = 60;  // rotation and tilt, degrees
    double origin[3] = {0, 0, 0};
    double scale = 48;
    int playerType = 1;  // 1 solid, 2 centre line
    int speedIndex = 5;
};

class EmulMainWindow {
public:
    virtual ~EmulMainWindow() = default;

    // The CRT pane's rectangle, and the pane hidden while CUSTOM covers it.
    virtual PaneRect ScreenPaneRect() const = 0;
    virtual void ShowScreenPane(bool show) = 0;
    // The two bars shown (ShowBar), the logo window shown.
    virtual void ShowMainBars() = 0;
    virtual void ShowLogo() = 0;
    // The verify bar shown or hidden without the four-axis rule.
    virtual void ShowVerifyBar(bool show) = 0;
    // Moves a part on top of the others without activating it; a docked
    // bar floats for it and goes back to its dock on ReturnBarsToDocks.
    virtual void Place(MainWindowPart part, const PaneRect& rect) = 0;
    virtual void ReturnBarsToDocks() = 0;

    // The emulation's verify toolbar (dialog 5105) over the verify bar.
    virtual void CreateVerifyToolbar() = 0;
    virtual void DestroyVerifyToolbar() = 0;
    virtual int VerifyToolbarWidth() const = 0;
    // Message 1237 to the verify view: 0 loads its settings, 1 saves them.
    virtual void LoadSaveVerifySettings(int wParam) = 0;

    // The verify view, for GRAPH.
    virtual bool HasVerifyView() const = 0;
    virtual VerifyGeometry ViewGeometry() const = 0;
    virtual void SetViewGeometry(const VerifyGeometry& geometry) = 0;
    // The view's and both players' settings to or from "EmulVerify",
    // "EmulVerifyCLine", "EmulVerifySolid"; loading sets the speed index 12,
    // switches the player when the loaded type differs and replays.
    virtual void SaveEmulVerifySections() = 0;
    virtual void LoadEmulVerifySections() = 0;
    virtual void ResetStock() = 0;
    virtual void RequestReplay() = 0;
    // WM_SIZE with the view's own window size.
    virtual void SizeVerifyView() = 0;
    // Verify Setup in its automatic mode; false when it was not accepted.
    virtual bool RunVerifySetup() = 0;
    // Whether the emulation's frame exists and is not closing.
    virtual bool EmulationFrameOpen() const = 0;
    // Device pixels of one inch vertically.
    virtual int PixelsPerInchY() const = 0;
};

}  // namespace emul
