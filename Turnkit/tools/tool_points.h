#pragma once
// A tool's outline as a list of points: tessellated twice through a view,
// once to count and once to fill, with the outline's start point in front.

#include <vector>

#include "Turnkit/curves/view.h"
#include "Turnkit/tools/tool_record.h"

namespace turnkit {

// Empty when the tool has no outline.
std::vector<Vec2> create_tool_points(const ToolRecord& tool, const View& view);

}  // namespace turnkit
