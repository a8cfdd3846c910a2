/*
 * Builds, copies, evaluates, bounds, transforms and frees curves of three working kinds: a line, a
 * single arc and a composite of vertex chains. A composite begins with curve_start and grows one
 * segment at a time; arc steps reduce their input to a bulge, and add_segment then updates the
 * vertices, segment count, parameter end and box together. Each composite segment spans one unit
 * of parameter, which is how evaluation and range boxes find it. The Curve owns its Composite, and
 * that owns the continuation chains, so a finished curve has to be released through curve_free.
 */
#include "Turnkit/curves/curve.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Turnkit/curves/arc_math.h"
#include "Turnkit/curves/matrix2.h"

namespace turnkit {

Box box_of_point(Vec2 p) { return {p.x, p.y, p.x, p.y}; }

void box_add_point(Box& box, Vec2 p) {
    box.min_x = std::min(box.min_x, p.x);
    box.min_y = std::min(box.min_y, p.y);
    box.max_x = std::max(box.max_x, p.x);
    box.max_y = std::max(box.max_y, p.y);
}

void box_add_box(Box& box, const Box& other) {
    box_add_point(box, {other.min_x, other.min_y});
    box_add_point(box, {other.max_x, other.max_y});
}

namespace {

constexpr std::size_t kChainCapacity = 10;

VertexChain* last_chain(Curve* curve) {
    auto* last = curve->composite->continuations.last;
    return last ? static_cast<VertexChain*>(last->data) : &curve->composite->chain;
}

// Chain 0 is embedded in the composite and the list holds the others, so n = 1 is the first node.
// The null past the end is what stops the loop in composite_segment.
const VertexChain* chain_at(const Composite& composite, int n) {
    if (n == 0) return &composite.chain;
    const ListNode* node = composite.continuations.first;
    for (int i = 1; node && i < n; ++i) node = node->next;
    return node ? static_cast<const VertexChain*>(node->data) : nullptr;
}

bool is_composite(const Curve* curve) { return curve && curve->kind == CurveKind::Composite && curve->composite; }

Vec2 last_point(Curve* curve) {
    const Vertex& v = last_chain(curve)->vertices.back();
    return {v.x, v.y};
}

// Appends the segment from the last vertex to `end` with `bulge`.
Curve* add_segment(Curve* curve, Vec2 end, double bulge) {
    VertexChain* chain = last_chain(curve);
    Vertex& from = chain->vertices.back();
    // A vertex stores the bulge of the segment that leaves it, so the new bulge goes on the old
    // end and the new vertex starts with 0.
    from.bulge = bulge;
    // Copied out before the vector grows, since a reallocation leaves the from reference dangling.
    const ArcSegment segment{{from.x, from.y}, bulge, end};
    try {
        if (chain->vertices.size() == chain->vertices.capacity()) chain->vertices.reserve(chain->vertices.size() + 10);
        chain->vertices.push_back({end.x, end.y, 0.0});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    curve->segment_count += 1;
    curve->param_end += 1.0;
    box_add_box(curve->box, arc_box(segment, 0.0, 1.0));
    return curve;
}

Curve* make_curve(CurveKind kind) {
    Curve* curve = new (std::nothrow) Curve;
    if (curve) curve->kind = kind;
    return curve;
}

}  // namespace

Curve* curve_start(Vec2 p) {
    Curve* curve = make_curve(CurveKind::Composite);
    if (!curve) return nullptr;
    curve->composite = new (std::nothrow) Composite;
    if (!curve->composite) {
        delete curve;
        return nullptr;
    }
    try {
        curve->composite->chain.vertices.reserve(kChainCapacity);
        curve->composite->chain.vertices.push_back({p.x, p.y, 0.0});
    } catch (const std::bad_alloc&) {
        curve_free(curve);
        return nullptr;
    }
    curve->box = box_of_point(p);
    return curve;
}

Curve* curve_line_to(Curve* curve, Vec2 p) { return is_composite(curve) ? add_segment(curve, p, 0.0) : nullptr; }

Curve* curve_bulge_to(Curve* curve, Vec2 end, double bulge) {
    return is_composite(curve) ? add_segment(curve, end, bulge) : nullptr;
}

Curve* curve_arc_through(Curve* curve, Vec2 through, Vec2 end) {
    if (!is_composite(curve)) return nullptr;
    return add_segment(curve, end, bulge_through(last_point(curve), through, end));
}

// Finds the point halfway along the counter-clockwise arc and hands it to curve_arc_through. Both
// ends must be equally far from the centre, judged on squared distances, or the step is refused.
Curve* curve_arc_about(Curve* curve, Vec2 centre, Vec2 end) {
    if (!is_composite(curve)) return nullptr;
    const Vec2 a = vec2_sub(last_point(curve), centre);
    const Vec2 c = vec2_sub(end, centre);
    const double r2 = vec2_length_sq(a);
    if (std::fabs(r2 - vec2_length_sq(c)) > geo_derived_tolerance()) return nullptr;
    const double dot = a.x * c.x + a.y * c.y;
    Vec2 middle;
    // Opposite ends make a + c vanish, so the bisector has no direction; the start radius turned
    // by 90 degrees gives the middle instead.
    if (std::fabs(r2 + dot) <= geo_tolerance() * r2) {
        middle = vec2_add(centre, {-a.y, a.x});
    } else {
        double m = std::sqrt(r2 / (2.0 * (r2 + dot)));
        // A clockwise turn from a to c means the counter-clockwise way exceeds half a circle, so
        // the middle lies opposite a + c. With a = (1,0) and c = (0,-1), m becomes about -0.707
        // and the middle is (-0.707, 0.707) from the centre.
        if (a.x * c.y - a.y * c.x < 0.0) m = -m;
        middle = vec2_add_scaled(centre, vec2_add(a, c), m);
    }
    return curve_arc_through(curve, middle, end);
}

// Needs an existing segment to take the direction from. An end at the current point, or a previous
// segment without length, leaves the curve unchanged yet still counts as success.
Curve* curve_tangent_arc_to(Curve* curve, Vec2 end) {
    if (!is_composite(curve) || curve->segment_count == 0) return nullptr;
    const Vec2 start = last_point(curve);
    ArcSegment previous;
    composite_segment(curve, curve->segment_count - 1, &previous);
    const Vec2 dir = arc_end_direction(previous);
    const double tol = geo_derived_tolerance();
    if (std::fabs(end.x - start.x) <= tol && std::fabs(end.y - start.y) <= tol) return curve;
    if (vec2_is_zero(dir)) return curve;
    return add_segment(curve, end, bulge_tangent(start, dir, end));
}

Curve* curve_close(Curve* curve) {
    Vec2 first;
    if (!composite_first_vertex(curve, &first)) return nullptr;
    return curve_line_to(curve, first);
}

Curve* curve_make_line(Vec2 p0, Vec2 p1) {
    Curve* curve = make_curve(CurveKind::Line);
    if (!curve) return nullptr;
    curve->line = {p0, p1};
    curve->param_end = 1.0;
    curve->segment_count = 1;
    curve->box = box_of_point(p0);
    box_add_point(curve->box, p1);
    return curve;
}

Curve* curve_make_arc(const ArcSegment& arc) {
    Curve* curve = make_curve(CurveKind::Arc);
    if (!curve) return nullptr;
    curve->arc = arc;
    // Parameters 0 to 1 run along the arc and 1 to 2 along the rest of its circle, while the box
    // covers just the arc itself.
    curve->param_end = 2.0;
    curve->segment_count = 1;
    curve->box = arc_box(arc, 0.0, 1.0);
    return curve;
}

void curve_free(Curve* curve) {
    if (!curve) return;
    if (curve->composite) {
        while (curve->composite->continuations.count > 0)
            delete static_cast<VertexChain*>(list_remove_first(&curve->composite->continuations));
        delete curve->composite;
    }
    delete curve;
}

Curve* curve_copy(const Curve* curve) {
    if (!curve) return nullptr;
    Curve* copy = make_curve(curve->kind);
    if (!copy) return nullptr;
    *copy = *curve;
    // The record copy shares the source's composite pointer; it is cleared so that the two curves
    // never own, and later delete, the same one.
    copy->composite = nullptr;
    if (!curve->composite) return copy;
    copy->composite = new (std::nothrow) Composite;
    if (!copy->composite) {
        delete copy;
        return nullptr;
    }
    try {
        copy->composite->chain = curve->composite->chain;
        for (const ListNode* node = curve->composite->continuations.first; node; node = node->next) {
            auto* chain = new VertexChain(*static_cast<const VertexChain*>(node->data));
            // A chain the list did not take has no owner, so it is deleted here before the common
            // handler frees the partial copy.
            if (!list_append(&copy->composite->continuations, chain)) {
                delete chain;
                throw std::bad_alloc();
            }
        }
    } catch (const std::bad_alloc&) {
        curve_free(copy);
        return nullptr;
    }
    return copy;
}

int composite_vertex_count(const Curve* curve) {
    if (!is_composite(curve)) return 0;
    int count = static_cast<int>(curve->composite->chain.vertices.size());
    for (const ListNode* node = curve->composite->continuations.first; node; node = node->next)
        count += static_cast<int>(static_cast<const VertexChain*>(node->data)->vertices.size());
    return count;
}

bool composite_first_vertex(const Curve* curve, Vec2* p) {
    if (!is_composite(curve)) return false;
    const Vertex& v = curve->composite->chain.vertices.front();
    *p = {v.x, v.y};
    return true;
}

bool composite_last_vertex(const Curve* curve, Vec2* p) {
    if (!is_composite(curve)) return false;
    *p = last_point(const_cast<Curve*>(curve));
    return true;
}

// Walks the chains, subtracting each one's segment count from index. Chains of 4 and 3 vertices
// hold 3 and 2 segments, so index 4 becomes 1 in the second chain, its last segment.
bool composite_segment(const Curve* curve, int index, ArcSegment* segment) {
    if (!is_composite(curve) || index < 0) return false;
    for (int n = 0;; ++n) {
        const VertexChain* chain = chain_at(*curve->composite, n);
        if (!chain) return false;
        const int segments = static_cast<int>(chain->vertices.size()) - 1;
        if (index < segments) {
            const Vertex& a = chain->vertices[index];
            const Vertex& b = chain->vertices[index + 1];
            *segment = {{a.x, a.y}, a.bulge, {b.x, b.y}};
            return true;
        }
        // An empty chain would give -1 and push index up, hence the floor at 0.
        index -= std::max(segments, 0);
    }
}

namespace {

void zero_derivatives(Vec2* out, int derivs) {
    for (int i = 1; i <= derivs; ++i) out[i] = {};
}

bool eval_composite(const Curve* curve, double u, int derivs, Vec2* out) {
    if (curve->segment_count == 0) {
        composite_first_vertex(curve, &out[0]);
        zero_derivatives(out, derivs);
        return true;
    }
    bool inside = true;
    // Taking off the tolerance gives a joint to the segment that ends there: u = 2 picks segment 1
    // at fraction 1, so derivatives at a joint come from the incoming side.
    int index = static_cast<int>(std::floor(u - geo_tolerance()));
    if (index < 0) {
        inside = u >= -geo_tolerance();
        index = 0;
        u = 0.0;
    }
    // Past the end the last segment is used; with 3 segments, u = 3.5 is pulled back to 3 and
    // reported as outside.
    if (index > curve->segment_count - 1) {
        index = curve->segment_count - 1;
        if (u - index > 1.0 + geo_tolerance()) {
            inside = false;
            u = index + 1.0;
        }
    }
    ArcSegment segment;
    composite_segment(curve, index, &segment);
    const double fraction = u - index;
    if (segment.k == 0.0) {
        const Vec2 d = vec2_sub(segment.p2, segment.p0);
        out[0] = vec2_add_scaled(segment.p0, d, fraction);
        zero_derivatives(out, derivs);
        if (derivs >= 1) out[1] = d;
    } else {
        arc_eval(segment, fraction, derivs, out);
    }
    return inside;
}

bool eval_arc(const Curve* curve, double u, int derivs, Vec2* out) {
    Vec2 centre;
    if (curve->arc_is_point && arc_centre(curve->arc, &centre)) {
        out[0] = centre;
        zero_derivatives(out, derivs);
        return true;
    }
    if (u <= 1.0) {
        arc_eval(curve->arc, std::max(u, 0.0), derivs, out);
    } else {
        // The rest of the circle runs on from p2 to p0 in the same sense, and its bulge is 1/k: a
        // quarter circle's 0.414 becomes 2.414 for the remaining three quarters.
        const ArcSegment rest{curve->arc.p2, arc_complement_bulge(curve->arc.k), curve->arc.p0};
        arc_eval(rest, std::min(u, 2.0) - 1.0, derivs, out);
    }
    return u >= -geo_tolerance() && u <= 2.0 + geo_tolerance();
}

}  // namespace

bool curve_eval(const Curve* curve, double u, int derivs, Vec2* out) {
    if (!curve) return false;
    switch (curve->kind) {
    case CurveKind::Composite: return curve->composite && eval_composite(curve, u, derivs, out);
    case CurveKind::Arc: return eval_arc(curve, u, derivs, out);
    case CurveKind::Line:
        // A line is not clamped: u outside 0 to 1 extrapolates and still returns true.
        out[0] = vec2_add_scaled(curve->line.p0, vec2_sub(curve->line.p1, curve->line.p0), u);
        zero_derivatives(out, derivs);
        if (derivs >= 1) out[1] = vec2_sub(curve->line.p1, curve->line.p0);
        return true;
    case CurveKind::TwoPoint: return false;
    }
    return false;
}

bool curve_box(const Curve* curve, Box* box) {
    if (!curve) return false;
    *box = curve->box;
    return true;
}

bool curve_box_range(const Curve* curve, double u0, double u1, Box* box) {
    if (!curve) return false;
    if (u1 < u0) std::swap(u0, u1);
    const double t = geo_tolerance();
    if (curve->kind == CurveKind::Line) {
        Vec2 p;
        curve_eval(curve, u0, 0, &p);
        *box = box_of_point(p);
        curve_eval(curve, u1, 0, &p);
        box_add_point(*box, p);
        return true;
    }
    if (curve->kind == CurveKind::Arc) {
        Vec2 centre;
        if (curve->arc_is_point && arc_centre(curve->arc, &centre)) {
            *box = box_of_point(centre);
        } else if (u1 <= 1.0 + t) {
            *box = arc_box(curve->arc, u0, std::min(u1, 1.0));
        } else if (arc_centre(curve->arc, &centre)) {
            // A range reaching past the arc's end is given the box of the whole circle, which may
            // be larger than needed but contains the range.
            const double r = arc_radius(curve->arc);
            *box = {centre.x - r, centre.y - r, centre.x + r, centre.y + r};
        } else {
            *box = arc_box(curve->arc, 0.0, 1.0);
        }
        return true;
    }
    if (!is_composite(curve)) return false;
    u0 = std::max(u0, 0.0);
    u1 = std::min(u1, static_cast<double>(curve->segment_count));
    Vec2 p;
    curve_eval(curve, u0, 0, &p);
    *box = box_of_point(p);
    // Each segment sees the range in its own 0 to 1: a range from 0.5 to 2.25 takes segment 0 from
    // 0.5, all of segment 1, and segment 2 up to 0.25.
    for (int i = static_cast<int>(std::floor(u0)); i < curve->segment_count && i < u1; ++i) {
        ArcSegment segment;
        composite_segment(curve, i, &segment);
        const double from = std::max(u0 - i, 0.0), to = std::min(u1 - i, 1.0);
        if (to < from) continue;
        box_add_box(*box, arc_box(segment, from, to));
    }
    return true;
}

namespace {

void transform_chain(VertexChain& chain, const Matrix2& m, bool flip) {
    for (Vertex& v : chain.vertices) {
        const Vec2 p = matrix_apply(m, {v.x, v.y});
        v.x = p.x;
        v.y = p.y;
        if (flip) v.bulge = -v.bulge;
    }
}

}  // namespace

// A mirroring map reverses the turning sense, so bulges change sign with it. The box is recomputed
// from the moved geometry, because turning the old box would not give a tight one.
bool curve_transform(Curve* curve, const Matrix2& m) {
    if (!curve) return false;
    const bool flip = !matrix_is_positive(m);
    switch (curve->kind) {
    case CurveKind::Composite:
        if (!curve->composite) return false;
        transform_chain(curve->composite->chain, m, flip);
        for (ListNode* node = curve->composite->continuations.first; node; node = node->next)
            transform_chain(*static_cast<VertexChain*>(node->data), m, flip);
        return curve_box_range(curve, curve->param_start, curve->param_end, &curve->box);
    case CurveKind::Arc:
        // A bulge can describe only a circular arc, so a map that would stretch or shear it is
        // refused before any point moves.
        if (!matrix_is_similarity(m)) return false;
        curve->arc.p0 = matrix_apply(m, curve->arc.p0);
        curve->arc.p2 = matrix_apply(m, curve->arc.p2);
        if (flip) curve->arc.k = -curve->arc.k;
        return curve_box_range(curve, 0.0, 1.0, &curve->box);
    case CurveKind::Line:
        curve->line.p0 = matrix_apply(m, curve->line.p0);
        curve->line.p1 = matrix_apply(m, curve->line.p1);
        return curve_box_range(curve, 0.0, 1.0, &curve->box);
    case CurveKind::TwoPoint: return false;
    }
    return false;
}

}  // namespace turnkit
