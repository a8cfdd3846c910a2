#pragma once
// A tool's picture: its outline and a cut-direction arrow in a rectangle,
// drawn through the server's shared viewport.

#include <QPainter>
#include <QRect>

#include "Turnkit/drawing/viewport.h"
#include "Turnkit/tools/tool_record.h"

namespace turnkit {

// Below 2 the scale is a fraction of the rectangle's width per inch; from 2
// up it is pixels per inch.
void draw_tool(const ToolRecord& tool, QPainter& painter, const QRect& rect, double scale, CViewport& viewport);

// The viewport every tool drawing and point list goes through: 400 by 400
// pixels showing the unit square until the first drawing changes it.
CViewport& shared_viewport();

}  // namespace turnkit
