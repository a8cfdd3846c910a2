#pragma once
// The GRAPH screen's numbers: the view angles of each drawing plane, the
// scale the page shows (K) against the one stored (K x 84), the colours of
// the centre-line drawing and the layout of the drawing pages.

#include <array>
#include <cstdint>

namespace emul {

inline constexpr double kGraphScaleUnit = 84.0;
inline constexpr double kGraphZoomIn = 1.1;
inline constexpr double kGraphZoomOut = 1 / 1.1;
inline constexpr double kGraphPanStep = 10.0;
inline constexpr int kGraphSpeedIndex = 12;
inline constexpr int kGraphMaxAxis = 3;

// Colour values with red in the low byte (profile "EmulVerifyCLine").
inline constexpr uint32_t kGraphToolColor = 32896;
inline constexpr uint32_t kGraphLinearColor = 13158400;
inline constexpr uint32_t kGraphRapidColor = 11842740;
inline constexpr uint32_t kGraphStockColor = 255;

struct ViewAngles {
    double rotation = 0, tilt = 0;
};

// 0 XY, 1 XZ, 2 YZ, 3 XYZ (60 degrees plus the page's angles), else XY.
ViewAngles graph_view_angles(int axis, double rotation, double tilting);

// Rows and columns of a drawing page (EXEC, SCALE, POS) on `axes` axes in
// a grid w x h: the picture column's width (0 when it does not fit), the
// row heights from the top and the font size.
struct GraphPageLayout {
    int pictureColumn = 0, sideColumn = 0;
    std::array<int, 7> rows{};  // axes + 3 rows, at most 7
    double font = 0;
};
GraphPageLayout graph_page_layout(int w, int h, int axes, int pixelsPerInch);

}  // namespace emul
