#pragma once
// The mouse in a view: camera and light drags, the left and right hand,
// the next-click modes on release, double clicks on markers, beads and
// objects. Messages are the window-message numbers 0x200..0x20E with the
// key flags and the signed 16-bit window coordinates.

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

inline constexpr unsigned kMouseMove = 0x0200;
inline constexpr unsigned kLeftButtonDown = 0x0201;
inline constexpr unsigned kLeftButtonUp = 0x0202;
inline constexpr unsigned kLeftDoubleClick = 0x0203;
inline constexpr unsigned kRightButtonDown = 0x0204;
inline constexpr unsigned kRightButtonUp = 0x0205;
inline constexpr unsigned kKeyShift = 0x0004;
inline constexpr unsigned kKeyControl = 0x0008;

// The cursor a next-click mode shows while hovering (null: the arrow).
const char* CursorOfMode(int mode);

// Always 0, as the window procedure expects.
int On3DMouseMessage(SimWindowContext& context, CameraView& view, unsigned message, unsigned flags, int x, int y);
int SimOn3DMouseMessage(WindowId key, unsigned message, unsigned flags, int x, int y);

}  // namespace ko3d
