#pragma once
// What is drawn over a view's picture after the scene, in this order: the
// origin axes, the object labels, the 2D connection lines and the working
// envelope. Planned here in view pixels without a painter, so the window
// only paints the items and tests read them.

#include <cstdint>
#include <string>
#include <vector>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

struct OverlayItem {
    enum Kind { kLine, kText } kind = kLine;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // a line's ends; a text's point in x1, y1
    int penWidth = 1;
    std::uint32_t color = 0;  // COLORREF, red in the low byte
    std::string text;
    bool opaque = false;  // a text's background
    bool centred = false;  // a text centred on its baseline point
};

// Colours as COLORREF values.
inline constexpr std::uint32_t kOverlayRed = 0x0000FF;
inline constexpr std::uint32_t kOverlayBlue = 0xFF0000;
inline constexpr std::uint32_t kOverlayDarkBlue = 0xC80000;
inline constexpr std::uint32_t kOverlayGreen = 0x00FF00;
inline constexpr std::uint32_t kOverlayBlack = 0x000000;

std::vector<OverlayItem> PlanViewOverlays(SimWindowContext& context, CameraView& view);

// A clump's first vertex in world coordinates (its origin when it has none).
RwV3d FirstVertexWorld(RwClump clump);
// The point in the view's picture; false when it is not visible there.
bool ProjectToView(const CameraView& view, const RwV3d& world, float& x, float& y);

}  // namespace ko3d
