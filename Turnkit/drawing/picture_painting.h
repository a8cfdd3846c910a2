#pragma once
// The drawing module "TurnkitDraw.dll", which the server loads the first
// time a caller registers a painter or asks for a tool's picture: only it
// links the windowing library, so a program that only reads tools never
// loads one.

#include "Turnkit/tools/tool_picture.h"

namespace turnkit {

inline constexpr const char* kDrawModuleName = "TurnkitDraw.dll";

// The kinds of target a picture is painted on: an image standing for a
// window (a painter is opened on it) or a painter the caller keeps active.
enum class PaintTarget : int { Image = 0, Painter = 1 };

}  // namespace turnkit

extern "C" {
// Paints `picture` with its top left corner at (left, top); false when the
// target cannot be painted on.
using TurnkitPaintPictureEntry = bool (*)(void* target, int kind, int left, int top,
                                          const turnkit::ToolPicture* picture);
// Whether the target can be painted on: an image that takes a painter, or
// an active painter.
using TurnkitTargetPaintableEntry = bool (*)(void* target, int kind);
}
