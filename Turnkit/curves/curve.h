#pragma once
// The two-dimensional curve library of the tool library: straight lines,
// circular arcs written as a chord and a bulge, and composite curves made of
// chains of vertices. Plain records and functions, no Qt; every comparison
// goes through the geometric tolerances of control/kernel/core/geometry.h (t, t2
// and the derived T), which this library owns a private copy of inside the
// tool library server.

#include <vector>

#include "control/kernel/core/geometry.h"
#include "control/kernel/core/ptr_list.h"

namespace turnkit {

// Minimum x, minimum y, maximum x, maximum y.
struct Box {
    double min_x = 0.0;
    double min_y = 0.0;
    double max_x = 0.0;
    double max_y = 0.0;
};

Box box_of_point(Vec2 p);
void box_add_point(Box& box, Vec2 p);
void box_add_box(Box& box, const Box& other);
inline double box_width(const Box& box) { return box.max_x - box.min_x; }
inline double box_height(const Box& box) { return box.max_y - box.min_y; }
inline Vec2 box_centre(const Box& box) { return {(box.min_x + box.max_x) / 2, (box.min_y + box.max_y) / 2}; }

// A 2D affine map: (x, y) -> (a x + b y + c, d x + e y + f).
struct Matrix2 {
    double a = 1.0, b = 0.0, c = 0.0;
    double d = 0.0, e = 1.0, f = 0.0;
};

// An arc from p0 to p2; the bulge k is the tangent of a quarter of the
// signed included angle (k > 0 counter-clockwise, 0 a straight chord).
struct ArcSegment {
    Vec2 p0;
    double k = 0.0;
    Vec2 p2;
};

// One vertex of a chain; `bulge` belongs to the segment to the next vertex.
struct Vertex {
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
};

struct VertexChain {
    std::vector<Vertex> vertices;
};

struct Composite {
    VertexChain chain;
    // Further chains (VertexChain*), each continuing where the previous ends.
    PtrList continuations;
};

enum class CurveKind { Line = 0, Arc = 1, Composite = 2, TwoPoint = 6 };

struct Line {
    Vec2 p0;
    Vec2 p1;
};

struct Curve {
    CurveKind kind = CurveKind::Composite;
    Line line;
    ArcSegment arc;
    bool arc_is_point = false;  // a degenerate arc: evaluates to its centre
    Composite* composite = nullptr;
    Box box;
    double param_start = 0.0;
    double param_end = 0.0;
    int segment_count = 0;
};

// --- building a composite (each returns the curve, or null on failure; a
// --- failed step leaves the curve to be freed by the caller) --------------
Curve* curve_start(Vec2 p);
Curve* curve_line_to(Curve* curve, Vec2 p);
Curve* curve_arc_through(Curve* curve, Vec2 through, Vec2 end);
Curve* curve_arc_about(Curve* curve, Vec2 centre, Vec2 end);
Curve* curve_tangent_arc_to(Curve* curve, Vec2 end);
Curve* curve_close(Curve* curve);
// A segment added with a known bulge (the tessellator's cut-outs and tests).
Curve* curve_bulge_to(Curve* curve, Vec2 end, double bulge);

Curve* curve_make_line(Vec2 p0, Vec2 p1);
Curve* curve_make_arc(const ArcSegment& arc);
void curve_free(Curve* curve);
Curve* curve_copy(const Curve* curve);

int composite_vertex_count(const Curve* curve);
bool composite_first_vertex(const Curve* curve, Vec2* p);
bool composite_last_vertex(const Curve* curve, Vec2* p);

// Segment `index` of a composite, counted through all its chains.
bool composite_segment(const Curve* curve, int index, ArcSegment* segment);

// --- evaluation ------------------------------------------------------------
// Point and `derivs` derivatives at u into out[0..derivs]. Returns false when
// u lies beyond the curve (out still holds the clamped point).
bool curve_eval(const Curve* curve, double u, int derivs, Vec2* out);
bool curve_box(const Curve* curve, Box* box);
bool curve_box_range(const Curve* curve, double u0, double u1, Box* box);
bool curve_transform(Curve* curve, const Matrix2& m);

}  // namespace turnkit
