#pragma once
// The server's way to the drawing module: loaded from the server's own
// folder on first use and kept for the run.

#include "Turnkit/drawing/picture_painting.h"

namespace turnkit {

// False when the module cannot be loaded or the target cannot be painted on.
bool paint_tool_picture(void* target, PaintTarget kind, int left, int top, const ToolPicture& picture);
// An image that takes a painter, or an active painter; false also when the
// module cannot be loaded.
bool target_is_paintable(void* target, PaintTarget kind);

}  // namespace turnkit
