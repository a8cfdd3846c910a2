#pragma once
// Where the CUSTOM screen puts the main window's parts over the CRT: the
// machine information bar at the bottom, the position bar above it, and
// above both the logo window (more than 3 axes) or the verify toolbar and
// verify bar side by side.

#include "control/emulation/core/emul_screen_pane.h"

namespace emul {

struct CustomPlacement {
    PaneRect info, position, upper, toolbar;
    bool logo = false;  // `upper` is the logo window; no toolbar
};

// Position bar height by axes: 54, 66, 92 for 2, 3, 4, else 0.
int custom_position_bar_height(int axes);
CustomPlacement place_custom_windows(const PaneRect& crt, int axes, int toolbarWidth);

}  // namespace emul
