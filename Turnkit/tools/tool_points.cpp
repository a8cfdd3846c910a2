/*
 * Lists the points of a tool's outline by running the same tessellation twice with one callback.
 * The first pass has no vector and only adds up the counts; the second appends to the list
 * reserved from that sum.
 */
#include "Turnkit/tools/tool_points.h"

#include <new>

#include "Turnkit/curves/tessellate.h"
#include "Turnkit/tools/outline.h"

namespace turnkit {

namespace {

struct Collect {
    std::vector<Vec2>* points = nullptr;  // null on the counting pass
    std::size_t count = 0;
};

void collect(const Vec2* points, int count, void* user) {
    auto* c = static_cast<Collect*>(user);
    c->count += static_cast<std::size_t>(count);
    if (c->points) c->points->insert(c->points->end(), points, points + count);
}

}  // namespace

std::vector<Vec2> create_tool_points(const ToolRecord& tool, const View& view) {
    Curve* outline = create_tool_outline(tool, false);
    if (!outline) return {};
    const TessellationWindow window{view_window_centre(&view), view_window_measure(&view)};
    std::vector<Vec2> points;
    try {
        Collect counting;
        tessellate(outline, std::nullopt, std::nullopt, view.pixel_measure, window, &collect, &counting);
        // One more than counted, for the start point.
        points.reserve(counting.count + 1);
        Vec2 start;
        curve_eval(outline, outline->param_start, 0, &start);
        points.push_back(start);
        Collect filling{&points};
        tessellate(outline, std::nullopt, std::nullopt, view.pixel_measure, window, &collect, &filling);
    } catch (const std::bad_alloc&) {
        // Running out of memory gives an empty list instead of an exception, and control still
        // reaches the curve_free below.
        points.clear();
    }
    curve_free(outline);
    return points;
}

}  // namespace turnkit
