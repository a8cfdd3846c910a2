// Tool outlines by type and placement, and the point list through a view.

#include "Turnkit/tools/outline.h"

#include <cfenv>
#include <cmath>
#include <vector>

#include "Turnkit/tests/tolerance_fixture.h"
#include "Turnkit/tools/tool_points.h"

namespace turnkit {
namespace {

using Outlines = testing::ServerTolerance;

// Builds a record directly, without the reading rules of the library file, so zero radii and
// impossible angles reach the outline code unchanged. For thread and grooving tools the angle2
// argument carries the width.
ToolRecord make_tool(std::int32_t type, double radius, double angle1, double angle2, double size) {
    ToolRecord tool;
    tool.type = type;
    tool.radius = radius;
    tool.angle1 = angle1;
    tool.angle2 = angle2;
    tool.size = size;
    tool.cut_right_to_left = 1;  // cut code 1: the insert's own frame, unmirrored
    return tool;
}

// Works only for composite curves and returns a copy of the vertex list.
std::vector<Vertex> vertices(const Curve* curve) { return curve->composite->chain.vertices; }

// Compares x and y separately. The default tolerance suits expected values written to four
// decimals, such as 0.0866 for 0.0866025.
bool has_vertex(const Curve* curve, Vec2 p, double tolerance = 1e-4) {
    for (const Vertex& v : vertices(curve))
        if (std::fabs(v.x - p.x) < tolerance && std::fabs(v.y - p.y) < tolerance) return true;
    return false;
}

// Owns the curve and frees it at the end of the scope. The curve may be null, as it is for tools
// that have no outline.
struct Outline {
    explicit Outline(Curve* made) : curve(made) {}
    ~Outline() { curve_free(curve); }
    Curve* curve;
};

TEST_F(Outlines, TriangleNoseTangentsAndBase) {
    Outline o(create_tool_outline(make_tool(kTriangle, 0.1, 30, 30, 1.0), false));
    ASSERT_NE(o.curve, nullptr);
    // The nose arc is centred on the origin. A flank 30 degrees from the vertical touches it where
    // the radius points 30 degrees above the horizontal: (0.1 cos 30, 0.1 sin 30) = (0.0866,
    // 0.05), and mirrored on the other side.
    EXPECT_TRUE(has_vertex(o.curve, {-0.0866, 0.05}));
    EXPECT_TRUE(has_vertex(o.curve, {0.0866, 0.05}));
    // The size is measured from the top of the nose, not from its centre: 0.1 - 1.0 = -0.9.
    EXPECT_NEAR(o.curve->box.min_y, -0.9, 1e-9);
    EXPECT_NEAR(o.curve->box.max_y, 0.1, 1e-9);  // the top of the nose arc
    EXPECT_EQ(o.curve->segment_count, 6);
    // Without a radius the tip is the origin itself. The base lies at -1 and its corners at -tan
    // 30 = -0.577 and tan 45 = 1, which shows that angle1 belongs to the negative x side.
    Outline sharp(create_tool_outline(make_tool(kTriangle, 0.0, 30, 45, 1.0), false));
    EXPECT_TRUE(has_vertex(sharp.curve, {-std::tan(30 * std::numbers::pi / 180), -1}));
    EXPECT_TRUE(has_vertex(sharp.curve, {1, -1}));
}

TEST_F(Outlines, DiamondIsARoundedRhombusOfTheToolsHeight) {
    const double r = 0.015625;
    Outline o(create_tool_outline(make_tool(kDiamond, r, 80, 0, 0.5), false));
    ASSERT_NE(o.curve, nullptr);
    EXPECT_NEAR(o.curve->box.max_y, r, 1e-9);  // nose arc about the origin
    // The height of 0.5 includes the nose, so the lowest point is 0.015625 - 0.5 = -0.484375.
    EXPECT_NEAR(o.curve->box.max_y - o.curve->box.min_y, 0.5, 1e-9);
    Vec2 start;
    composite_first_vertex(o.curve, &start);
    Vec2 end;
    composite_last_vertex(o.curve, &end);
    // The first and last vertex coincide, so the outline is closed.
    EXPECT_NEAR(vec2_distance(start, end), 0.0, 1e-12);
}

// The point is a 60 degree V of width 0.1, hence 0.05 / tan 30 = 0.0866 deep. The body takes what
// is left of the size: 0.5 - 0.0866 = 0.4134. A size of 0.05 is less than the point alone, so the
// body falls back to 0.001 instead of turning negative.
TEST_F(Outlines, ThreadPointAndBody) {
    struct Case {
        double size, body;
    } cases[] = {{0.5, 0.4134}, {0.05, 0.001}};
    for (const Case& c : cases) {
        Outline o(create_tool_outline(make_tool(kThread, 0, 0, 0.1, c.size), false));
        ASSERT_NE(o.curve, nullptr);
        const double point = 0.05 / std::tan(std::numbers::pi / 6);
        EXPECT_NEAR(point, 0.0866, 1e-4);
        EXPECT_TRUE(has_vertex(o.curve, {0.05, -point}, 1e-12));
        EXPECT_NEAR(o.curve->box.min_y, -point - c.body, 1e-4) << c.size;
    }
}

TEST_F(Outlines, PlacementMirrorsForInsideBacksideAndCutDirection) {
    ToolRecord outside = make_tool(kTriangle, 0.05, 20, 40, 0.5);
    ToolRecord inside = outside;
    inside.orientation = kInside;
    Outline out(create_tool_outline(outside, false));
    Outline in(create_tool_outline(inside, false));
    // Has to hold before the loop, which indexes both lists with the same i.
    ASSERT_EQ(vertices(out.curve).size(), vertices(in.curve).size());
    for (std::size_t i = 0; i < vertices(out.curve).size(); ++i) {
        EXPECT_NEAR(vertices(in.curve)[i].x, vertices(out.curve)[i].x, 1e-12);
        EXPECT_NEAR(vertices(in.curve)[i].y, -vertices(out.curve)[i].y, 1e-12);
        // Mirroring in one axis reverses the sense of every arc, so the bulge changes sign along
        // with y.
        EXPECT_NEAR(vertices(in.curve)[i].bulge, -vertices(out.curve)[i].bulge, 1e-12);
    }
    ToolRecord backside = outside;
    backside.backside = 1;
    Outline flipped(create_tool_outline(backside, false));
    // Passing true as the second argument gives the same outline as the backside flag; the loop
    // compares with exact equality, not within a tolerance.
    Outline above(create_tool_outline(outside, true));
    for (std::size_t i = 0; i < vertices(above.curve).size(); ++i) {
        EXPECT_EQ(vertices(flipped.curve)[i].x, vertices(above.curve)[i].x);
        EXPECT_EQ(vertices(flipped.curve)[i].y, vertices(above.curve)[i].y);
    }
    // Cutting left to right swaps the flank angles and mirrors in x: each angle
    // stays on its side, and the path runs the other way round.
    ToolRecord left_to_right = outside;
    left_to_right.cut_right_to_left = 0;
    Outline mirrored(create_tool_outline(left_to_right, false));
    EXPECT_NEAR(mirrored.curve->box.min_x, out.curve->box.min_x, 1e-12);
    EXPECT_NEAR(mirrored.curve->box.max_x, out.curve->box.max_x, 1e-12);
    // A product below zero needs both bulges to be non-zero and opposite in sign, so this also
    // proves that an arc starts at vertex 1.
    EXPECT_LT(vertices(mirrored.curve)[1].bulge * vertices(out.curve)[1].bulge, 0.0);
    // Facing turns the insert: x' = -y, y' = -x when cutting left to right.
    ToolRecord facing = left_to_right;
    facing.orientation = kFacing;
    Outline turned(create_tool_outline(facing, false));
    // The outside tool reaches down to 0.05 - 0.5 = -0.45, so after the turn the facing tool
    // reaches x = 0.45.
    EXPECT_NEAR(turned.curve->box.max_x, -out.curve->box.min_y, 1e-12);
}

TEST_F(Outlines, GroovingButtonTraceAndUndefined) {
    // The origin is the centre of the left corner arc: x runs from -0.01 to 0.125 - 0.01 = 0.115,
    // and y goes down to 0.01 - 0.5 = -0.49.
    Outline groove(create_tool_outline(make_tool(kGrooving, 0.01, 0, 0.125, 0.5), false));
    ASSERT_NE(groove.curve, nullptr);
    EXPECT_NEAR(groove.curve->box.min_x, -0.01, 1e-12);  // no shift to the other corner
    EXPECT_NEAR(groove.curve->box.max_x, 0.115, 1e-12);
    EXPECT_NEAR(groove.curve->box.min_y, -0.49, 1e-12);
    Outline sharp_groove(create_tool_outline(make_tool(kGrooving, 0.0, 0, 0.125, 0.5), false));
    // With no radius the corner arcs disappear and four straight sides remain.
    EXPECT_EQ(sharp_groove.curve->segment_count, 4);
    Outline button(create_tool_outline(make_tool(kButton, 0.25, 0, 0, 0.5), false));
    EXPECT_NEAR(button.curve->box.max_x - button.curve->box.min_x, 0.5, 1e-12);
    Outline trace(create_tool_outline(make_tool(kTrace, 0.0, 0, 0, 0.2), false));
    // A trace tool is drawn 0.001 wide whatever its size, here 0.2.
    EXPECT_NEAR(trace.curve->box.max_x - trace.curve->box.min_x, 0.001, 1e-12);
    // A default record still gets a tiny outline, not null, so callers can draw undefined tools as
    // well.
    Outline undefined(create_tool_outline(ToolRecord{}, false));
    EXPECT_NEAR(undefined.curve->box.max_y, 0.001, 1e-12);
}

TEST_F(Outlines, ImpossibleDimensionsGiveNoOutlineAndLeaveTheFloatingPointModeAlone) {
    // fegetexcept tells which floating point exceptions trap. The outline code must leave that
    // setting as it found it on the failing paths too, because it belongs to the whole thread.
    const int traps = fegetexcept();
    // A flank at 90 degrees runs level and never reaches the base; a diamond opened to 180 degrees
    // is flat. Both give null.
    Outline triangle(create_tool_outline(make_tool(kTriangle, 0.1, 90, 30, 1.0), false));
    EXPECT_EQ(triangle.curve, nullptr);
    Outline diamond(create_tool_outline(make_tool(kDiamond, 0.1, 180, 0, 1.0), false));
    EXPECT_EQ(diamond.curve, nullptr);
    EXPECT_EQ(fegetexcept(), traps);
}

TEST_F(Outlines, PointsThroughTheUnitSquareView) {
    View* view = view_create(1.5, 1, 3, 2, 400, 400);
    view_fit_to_box(view, {0, 0, 1, 1});
    const std::vector<Vec2> points = create_tool_points(make_tool(kTriangle, 0.1, 30, 30, 1.0), *view);
    // The outline has only 6 segments, so more than 8 points means that the arcs were divided into
    // steps.
    ASSERT_GT(points.size(), 8u);
    EXPECT_NEAR(points[0].x, points[1].x, 1e-12);  // the start point, then the first delivered
    EXPECT_NEAR(points[0].y, points[1].y, 1e-12);
    EXPECT_NEAR(points.back().x, points[0].x, 1e-12);
    EXPECT_NEAR(points.back().y, points[0].y, 1e-12);
    // A tool without an outline gives an empty list, so callers must check before they take the
    // first point.
    EXPECT_TRUE(create_tool_points(make_tool(kTriangle, 0.1, 90, 30, 1.0), *view).empty());
    view_free(view);
}

}  // namespace
}  // namespace turnkit
