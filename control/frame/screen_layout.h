#pragma once
// The six fixed screen layouts as geometry: where the operator windows, the
// 3D machine frame, the emulation frame and the verify bar go for a frame
// client rectangle, an axis count and the display's scale. Plain data; the
// main frame applies it (main_frame_screens.cpp).

#include <functional>
#include <optional>
#include <utility>

enum ScreenLayout : int {
    LAYOUT_NONE = -1,
    LAYOUT_PREPARATION = 0,
    LAYOUT_RUN_AND_EDIT = 1,
    LAYOUT_RUN = 2,
    LAYOUT_ARRANGE = 3,
    LAYOUT_GRAPHIC = 4,
    LAYOUT_VERIFY = 5,
};

struct LayoutRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const LayoutRect&) const = default;
};

struct ScreenLayoutInput {
    int layout = 0;
    int axisCount = 3;
    bool motionEdition = false;  // the edition with the 3D machine
    bool emulationOpen = false;
    // The frame's client rectangle in screen coordinates (right and bottom exclusive).
    int left = 0, top = 0, right = 0, bottom = 0;
    double scaleX = 1.0, scaleY = 1.0;
    // The windows' own smallest sizes. The fixed sizes suit compact
    // controls; where this display draws them taller or wider, each window
    // still shows all of its controls and the verify bar (or the program
    // windows' room) gives way.
    int jogMinimumHeight = 0;
    int panelMinimumHeight = 0;
    int infoMinimumHeight = 0;
    int positionMinimumHeight = 0;
    int columnMinimumWidth = 0;
    // The absolute position readout's height at the top of the right
    // column (0: the readout has no place and the column is the verify bar's).
    int readoutHeight = 0;
};

struct ScreenLayoutPlan {
    int layout = LAYOUT_NONE;    // the layout in force afterwards (2 may become 0)
    bool placesWindows = false;  // false for layouts 3 and 4: windows only hidden
    // Docking windows, in screen coordinates.
    std::optional<LayoutRect> panel, info, position, jog, rightColumn;
    // The absolute position readout above the right-column window (layouts 0, 1, 2).
    std::optional<LayoutRect> readout;
    bool rightColumnIsLogo = false;       // with more than 3 axes the logo stands in the verify bar's place
    std::optional<LayoutRect> verifyBar;  // layout 5
    // Child frames, in the client's coordinates.
    std::optional<LayoutRect> frame3d, emulation;
    // The room the operator windows leave for the program windows, in the
    // client's coordinates.
    std::optional<LayoutRect> programs;
};

ScreenLayoutPlan plan_screen_layout(const ScreenLayoutInput& input);

// The display's logical pixels per inch over 96, per direction; 1.0 each
// when the display cannot be asked.
std::pair<double, double> get_screen_dpi_scale();
// Tests and other displays put their own answer in place; an empty
// function gives the display's again.
void set_screen_dpi_scale_source(std::function<std::pair<double, double>()> source);
