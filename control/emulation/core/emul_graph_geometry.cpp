/*
 * Turns a drawing plane into view angles and divides a drawing page's grid into columns, rows and
 * a font size; both results depend on the arguments alone.
 */
#include "control/emulation/core/emul_graph_geometry.h"

#include <algorithm>

namespace emul {

ViewAngles graph_view_angles(int axis, double rotation, double tilting) {
    switch (axis) {
    case 1: return {0, 90};
    case 2: return {90, 90};
    case 3: return {rotation + 60, tilting + 60};
    default: return {0, 0};
    }
}

GraphPageLayout graph_page_layout(int w, int h, int axes, int pixelsPerInch) {
    GraphPageLayout out;
    axes = std::clamp(axes, 0, 4);
    // The plane picture column is 1180 / 81 inches wide.
    const int l = pixelsPerInch * 1180 / 81;
    if (w > l) {
        out.pictureColumn = l;
        out.sideColumn = (w - l) / 2;
    }
    const int m = h / (axes + 8);
    for (int row = 0; row < axes; ++row) out.rows[row] = m;
    // This row takes what the integer division leaves: h 1200 with 3 axes gives 109, 109, 109,
    // 684, 80, 109.
    out.rows[axes] = h - m * (axes + 1) - 80;
    out.rows[axes + 1] = 80;
    out.rows[axes + 2] = m;
    out.font = m / 24.0;
    return out;
}

}  // namespace emul
