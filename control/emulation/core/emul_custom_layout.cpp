/*
 * Fills the CRT rectangle from the bottom up, information bar first, then position bar, and leaves
 * the remaining height to the upper windows.
 */
#include "control/emulation/core/emul_custom_layout.h"

#include <algorithm>

namespace emul {

int custom_position_bar_height(int axes) {
    switch (axes) {
    case 2: return 54;
    case 3: return 66;
    case 4: return 92;
    default: return 0;
    }
}

CustomPlacement place_custom_windows(const PaneRect& crt, int axes, int toolbarWidth) {
    const int h = crt.height;
    int p = custom_position_bar_height(axes), m = 90;
    // Too short for both bars, so they share the whole height and the upper windows get none: 3
    // axes and h = 150 give 90 and 60.
    if (h < p + 90) {
        m = (h / 5) * 3;
        p = h - m;
    }
    CustomPlacement out;
    out.info = {crt.x, crt.y + h - m, crt.width, m};
    out.position = {crt.x, crt.y + h - m - p, crt.width, p};
    const int upper = h - m - p;
    out.logo = axes > 3;
    if (out.logo) {
        out.upper = {crt.x, crt.y, crt.width, upper};
        return out;
    }
    const int t = std::clamp(toolbarWidth, 0, std::max(0, crt.width));
    out.upper = {crt.x + t, crt.y, crt.width - t, upper};
    out.toolbar = {crt.x, crt.y, t, upper};
    return out;
}

}  // namespace emul
