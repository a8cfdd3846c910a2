/*
 * Turns a tool record into the closed curve of its insert, seen above or below the axis.
 * outline_settings translates the record into an insert kind, a value array, a height and a cut
 * code; build_insert_outline picks the shape builder from these; create_tool_outline then shifts
 * and mirrors or turns the curve into place. Threads skip the insert builders and have their own
 * polygon. The shapes are built with their reference corner at the origin and the body towards
 * negative y, and a failed build comes back as null.
 */
#include "Turnkit/tools/outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Turnkit/curves/matrix2.h"

namespace turnkit {

namespace {

// Records hold angles in degrees, while the builders take radians.
constexpr double kDegree = 0.0174532925199433;

// The builders divide by these; a value this close to zero has no outline.
bool usable_divisor(double value) { return std::fabs(value) > 1e-12; }

// Runs the steps of a build; any failed step frees the curve.
class Builder {
public:
    // Owns the curve until release; whatever is still held at destruction is freed, so an early
    // return leaks nothing.
    explicit Builder(Vec2 start) : curve_(curve_start(start)) {}
    ~Builder() { curve_free(curve_); }
    void line(Vec2 p) { step(curve_line_to(curve_, p)); }
    void about(Vec2 centre, Vec2 end) { step(curve_arc_about(curve_, centre, end)); }
    void through(Vec2 via, Vec2 end) { step(curve_arc_through(curve_, via, end)); }
    void tangent(Vec2 end) { step(curve_tangent_arc_to(curve_, end)); }
    void close() { step(curve_close(curve_)); }
    // Hands the curve to the caller, who must free it. Clearing curve_ keeps the destructor from
    // freeing it too; the result is null when a step has failed.
    Curve* release() {
        Curve* done = curve_;
        curve_ = nullptr;
        return done;
    }

private:
    // The result is only tested for null and curve_ goes on naming the curve, so each step has to
    // extend it in place. After a failure curve_ stays null, and later steps pass that null on to
    // the curve functions.
    void step(Curve* result) {
        if (curve_ && !result) {
            curve_free(curve_);
            curve_ = nullptr;
        }
    }
    Curve* curve_;
};

// The list must not be empty, as the first point is read unconditionally. Closing adds the side
// back to it, so callers do not repeat it.
Curve* polygon(std::initializer_list<Vec2> points) {
    auto it = points.begin();
    Builder b(*it);
    for (++it; it != points.end(); ++it) b.line(*it);
    b.close();
    return b.release();
}

Curve* button(double r) {
    // A zero radius would collapse the circle to a point; it becomes a tiny circle instead, which
    // is also what an undefined tool shows.
    if (std::fabs(r) <= geo_derived_tolerance()) r = 0.001;
    Builder b({r, 0});
    b.through({0, r}, {-r, 0});
    b.through({0, -r}, {r, 0});
    return b.release();
}

// The tip points up, with its arc centred on the origin; a and b tilt the left and right sides
// from the vertical. A side at 90 degrees has no finite tangent, hence the null result.
Curve* triangle(double r, double a, double b, double height) {
    if (!usable_divisor(std::cos(a)) || !usable_divisor(std::cos(b))) return nullptr;
    if (std::fabs(r) <= geo_derived_tolerance())
        return polygon({{0, 0}, {-height * std::tan(a), -height}, {height * std::tan(b), -height}});
    const Vec2 left_normal{-std::cos(a), std::sin(a)};
    const Vec2 right_normal{std::cos(b), std::sin(b)};
    // The corner centres lie at 2r - height and the base r below them, so tip to base measures
    // `height`. With r 0.03 and height 0.25 the centres are at -0.19, the base at -0.22 and the
    // tip's top at 0.03.
    const double base = r - height;
    const Vec2 left_corner{std::tan(a) * (2 * r - height), 2 * r - height};
    const Vec2 right_corner{-std::tan(b) * (2 * r - height), 2 * r - height};
    Builder path(vec2_scale(left_normal, r));
    path.line(vec2_add_scaled(left_corner, left_normal, r));
    path.tangent({left_corner.x, base});
    path.line({right_corner.x, base});
    path.tangent(vec2_add_scaled(right_corner, right_normal, r));
    path.line(vec2_scale(right_normal, r));
    path.tangent(vec2_scale(left_normal, r));
    return path.release();
}

Curve* diamond(double r, double c, double height) {
    const double s = std::sin(c), co = std::cos(c);
    if (!usable_divisor(1.0 + s)) return nullptr;
    const bool sharp = std::fabs(r) <= geo_derived_tolerance();
    if (sharp) r = 0.0;
    // The centres c0 to c3 form a rhombus of side d / (1 + s), and d is the drop from c0 to c2.
    // With c at 30 degrees, r 0.025 and height 0.25, d is 0.2 and the side 0.1333. The lower bound
    // r keeps d from vanishing or turning negative when the height is small.
    const double d = std::max(height - 2 * r, r);
    const Vec2 c0{0, 0}, c1{0, -d / (1 + s)}, c2{d * co / (1 + s), -d}, c3{d * co / (1 + s), -d * s / (1 + s)};
    if (sharp) return polygon({c0, c1, c2, c3});
    const Vec2 down_left{-co, -s};
    Builder b({-r, 0});
    b.line(vec2_add(c1, {-r, 0}));
    b.about(c1, vec2_add_scaled(c1, down_left, r));
    b.line(vec2_add_scaled(c2, down_left, r));
    b.about(c2, vec2_add(c2, {r, 0}));
    b.line(vec2_add(c3, {r, 0}));
    b.about(c3, vec2_add_scaled(c3, {co, s}, r));
    b.line({r * co, r * s});
    b.about(c0, {-r, 0});
    return b.release();
}

Curve* grooving(double r, double width, double height) {
    if (std::fabs(r) <= geo_derived_tolerance()) return polygon({{0, 0}, {0, -height}, {width, -height}, {width, 0}});
    // Only the two upper corners are rounded, the left one about the origin. For r 0.015 and width
    // 0.125 the body runs from x -0.015 to 0.11, and the flat top ends at 0.095.
    Builder b({-r, 0});
    b.line({-r, r - height});
    b.line({width - r, r - height});
    b.line({width - r, 0});
    b.tangent({width - 2 * r, r});
    // At width 2r both arcs meet at (0, r), and the line between them would have no length.
    if (std::fabs(width - 2 * r) > geo_derived_tolerance()) b.line({0, r});
    b.tangent({-r, 0});
    return b.release();
}

Matrix2 placement(const OutlineSettings& settings, bool side) {
    if (settings.orientation == kFacing) {
        // Facing tools swap the axes: x becomes -y and y becomes x or -x by cut direction, so a
        // body hanging down comes to lie towards positive x. `side` has no effect here.
        const double k = settings.cut == 2 ? 1.0 : -1.0;
        return {0, -1, 0, k, 0, 0};
    }
    // Code 1 keeps x as built and code 0 mirrors it. In y, an inside tool and `side` each flip the
    // outline, so together they cancel.
    const double sx = settings.cut == 1 ? 1.0 : -1.0;
    double sy = side ? -1.0 : 1.0;
    if (settings.orientation == kInside) sy = -sy;
    return {sx, 0, 0, 0, sy, 0};
}

// Side 1 goes with right-to-left cuts, code 1 or 2 when facing, and side 0 with the others, 0 or
// 3. Another side value matches nothing, so the groove is not shifted.
bool groove_side_matches(const OutlineSettings& settings) {
    const int side = settings.groove_side;
    if (side != 0 && side != 1) return false;
    if (settings.orientation == kFacing) return settings.cut == (side == 1 ? 2 : 3);
    return settings.cut == side;
}

}  // namespace

// Codes 1 and 2 are right to left, 0 and 3 left to right; 2 and 3 are the facing pair. A direction
// other than 1 counts as left to right.
int cut_code(const ToolRecord& tool) {
    const bool facing = tool.orientation >= kFacing;
    if (tool.cut_right_to_left == 1) return facing ? 2 : 1;
    return facing ? 3 : 0;
}

// The meaning of a slot in `values` depends on the kind: slot 2 is the second angle of a triangle
// but the width of a groove. A trace becomes a groove 0.001 wide. Types not listed, threads among
// them, give nullopt.
std::optional<InsertDescription> insert_from_tool(const ToolRecord& t) {
    InsertDescription d;
    d.grooving_flag = 1 - t.cut_right_to_left;
    switch (t.type) {
    case kDiamond:
        return InsertDescription{kInsertDiamond, {t.radius, t.angle1 * kDegree, 0.0, t.l_depth, t.r_depth, 1.0}, 0};
    case kTriangle:
        return InsertDescription{
            kInsertTriangle, {t.radius, t.angle1 * kDegree, t.angle2 * kDegree, t.l_depth, t.r_depth, 1.0}, 0};
    case kButton: return InsertDescription{kInsertButton, {t.radius, t.l_depth, t.r_depth, 0.0, 0.0, 0.0}, 0};
    case kGrooving:
        d.kind = kInsertGrooving;
        d.values[0] = d.values[1] = t.radius;
        d.values[2] = t.angle2;
        d.values[3] = t.l_depth;
        d.values[4] = t.r_depth;
        d.values[5] = t.angle2;
        return d;
    case kTrace:
        d.kind = kInsertGrooving;
        d.values[2] = 0.001;
        d.values[3] = t.l_depth;
        d.values[4] = t.r_depth;
        d.values[5] = 0.001;
        return d;
    default: return std::nullopt;
    }
}

OutlineSettings outline_settings(const ToolRecord& tool) {
    OutlineSettings settings;
    if (const auto insert = insert_from_tool(tool)) settings.insert = *insert;
    settings.reference_flag = tool.reference == 0 ? 1 : 0;
    settings.orientation = std::clamp(tool.orientation, 0, 2);
    settings.cut = cut_code(tool);
    const int kind = settings.insert.kind;
    // The size replaces the placeholder in slot 5 and must do so before the height is taken from
    // it. Buttons are left out, since their outline depends on the radius alone.
    if (tool.defined() && kind != kInsertButton) settings.insert.values[5] = tool.size;
    settings.height = settings.insert.values[5];
    // diamond() expects the complement of the nose angle: 55 degrees goes in as 35.
    if (tool.type == kDiamond) settings.insert.values[1] = std::numbers::pi / 2 - settings.insert.values[1];
    return settings;
}

Curve* build_insert_outline(const OutlineSettings& s) {
    const double* v = s.insert.values;
    switch (s.insert.kind) {
    case kInsertButton: return button(v[0]);
    case kInsertDiamond: return diamond(v[0], v[1], s.height);
    case kInsertTriangle:
        // These codes are mirrored by placement afterwards. Swapping the angles first cancels that
        // for them, so the first angle ends up on the same side for both cut directions.
        if (s.cut == 0 || s.cut == 3) return triangle(v[0], v[2], v[1], s.height);
        return triangle(v[0], v[1], v[2], s.height);
    case kInsertGrooving: return grooving(v[0], v[2], s.height);
    }
    return nullptr;
}

Curve* build_thread_outline(const ToolRecord& tool) {
    const double b = tool.angle2 / 2;
    const double h = b / std::tan(30.0 * kDegree);
    double k = tool.size - h;
    if (k <= 0.001) k = 0.001;
    return polygon({{0, 0}, {b, -h}, {b, -h - k}, {-b, -h - k}, {-b, -h}});
}

// The caller owns the curve and must expect null. A backside tool flips the meaning of above_axis,
// so a backside tool above the axis is drawn like a front one below it.
Curve* create_tool_outline(const ToolRecord& tool, bool above_axis) {
    const bool side = above_axis != (tool.backside == 1);
    const OutlineSettings settings = outline_settings(tool);
    if (tool.type == kThread) {
        Curve* curve = build_thread_outline(tool);
        // The thread shape is symmetric in x, so cut direction needs no mirroring; the flip in y
        // follows the same rule as placement.
        const bool mirror = settings.orientation == kInside ? !side : side;
        if (curve && mirror) curve_transform(curve, {1, 0, 0, 0, -1, 0});
        return curve;
    }
    Curve* curve = build_insert_outline(settings);
    if (!curve) return nullptr;
    if (settings.insert.kind == kInsertGrooving && groove_side_matches(settings)) {
        // Moves the centre of the groove's other rounded corner to the origin, 0.095 for width
        // 0.125 and radius 0.015. This has to happen before placement, while the width still runs
        // along x.
        const double shift = settings.insert.values[2] - 2 * settings.insert.values[0];
        curve_transform(curve, matrix_translation({-shift, 0}));
    }
    curve_transform(curve, placement(settings, side));
    return curve;
}

}  // namespace turnkit
