/*
 * Tests a ray against one clump in the clump's own space, where rayMeetsBox can spare the caller
 * the polygons. rayHitsFront refuses malformed polygons, drops back faces, cuts the polygon's
 * plane and last asks insideOutline about the point found. That order is needed: newellNormal and
 * insideOutline index vertices unchecked, and the division by facing needs it to be non-zero. The
 * t values are multiples of the direction as given, whatever its length.
 */
#include "sim3d/render/view/ray_hits.h"

#include <algorithm>
#include <cmath>

namespace rwl {

namespace {
float axisOf(Vec3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

bool validIndices(const Clump& clump, const Polygon& polygon) {
    const int count = static_cast<int>(clump.vertices.size());
    return std::all_of(polygon.vertices.begin(), polygon.vertices.end(),
                       [count](int i) { return i >= 0 && i < count; });
}

// Even-odd crossing test in the plane of the two axes other than the
// normal's largest, so that concave outlines are tested right too.
bool insideOutline(Vec3 p, const Clump& clump, const Polygon& polygon, Vec3 normal) {
    const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    // Dropping the largest component keeps the flattened outline from collapsing into a line.
    // Normal (0, 0, -4) drops z and tests in x and y.
    const int drop = ax >= ay && ax >= az ? 0 : ay >= az ? 1 : 2;
    const int u = drop == 0 ? 1 : 0, v = drop == 2 ? 1 : 2;
    const float pu = axisOf(p, u), pv = axisOf(p, v);
    bool inside = false;
    const size_t n = polygon.vertices.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec3 a = clump.vertices[static_cast<size_t>(polygon.vertices[i])].position;
        const Vec3 b = clump.vertices[static_cast<size_t>(polygon.vertices[j])].position;
        const float au = axisOf(a, u), av = axisOf(a, v), bu = axisOf(b, u), bv = axisOf(b, v);
        // An edge counts when just one end lies above pv. A corner exactly at that height is thus
        // not counted twice, and a level edge is skipped before its zero height could divide.
        if ((av > pv) != (bv > pv) && pu < (bu - au) * (pv - av) / (bv - av) + au) inside = !inside;
    }
    return inside;
}
}  // namespace

// Without vertices the box stays empty, which rayMeetsBox answers with false.
Box ownBox(const Clump& clump) {
    Box box;
    for (const Vertex& vertex : clump.vertices) {
        const Vec3 p = vertex.position;
        if (box.empty) {
            box.min = box.max = p;
            box.empty = false;
            continue;
        }
        box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z)};
        box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z)};
    }
    return box;
}

bool rayMeetsBox(Vec3 o, Vec3 d, const Box& box, float tMin, float tMax) {
    if (box.empty) return false;
    // A flat box (a face lying in a plane) still has to be met: widen it a little.
    constexpr float kSlack = 1e-5f;
    for (int axis = 0; axis < 3; ++axis) {
        const float origin = axisOf(o, axis), dir = axisOf(d, axis);
        const float lo = axisOf(box.min, axis) - kSlack, hi = axisOf(box.max, axis) + kSlack;
        // Running along this slab, the ray is inside it for its whole length or not at all;
        // dividing by dir would be meaningless.
        if (std::fabs(dir) < 1e-12f) {
            if (origin < lo || origin > hi) return false;
            continue;
        }
        // The ray is between the two planes from t0 to t1; a negative dir swaps them. Origin -5,
        // dir 1 and a box from -1 to 1 give about 4 and 6. The range left after all three axes is
        // where the ray is in the box.
        float t0 = (lo - origin) / dir, t1 = (hi - origin) / dir;
        if (t0 > t1) std::swap(t0, t1);
        tMin = std::max(tMin, t0);
        tMax = std::min(tMax, t1);
        if (tMin > tMax) return false;
    }
    return true;
}

// Sums over all edges, so corners in a straight line do no harm. The result is not a unit vector:
// its length is twice the area, 8 for a 2 x 2 square. It points to the side from which the corners
// run counter-clockwise.
Vec3 newellNormal(const Clump& clump, const Polygon& polygon) {
    Vec3 n;
    const size_t count = polygon.vertices.size();
    for (size_t i = 0; i < count; ++i) {
        const Vec3 a = clump.vertices[static_cast<size_t>(polygon.vertices[i])].position;
        const Vec3 b = clump.vertices[static_cast<size_t>(polygon.vertices[(i + 1) % count])].position;
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

std::optional<float> rayHitsFront(Vec3 o, Vec3 d, const Clump& clump, const Polygon& polygon, bool mirrored, float tMin,
                                  float tMax) {
    if (polygon.vertices.size() < 3 || !validIndices(clump, polygon)) return std::nullopt;
    const Vec3 normal = newellNormal(clump, polygon);
    // Zero when the ray runs along the plane or the polygon has no area; both cases return below,
    // before the division.
    const float facing = dot(normal, d);
    // Front: the normal points back at the viewer.
    if (mirrored ? facing <= 0 : facing >= 0) return std::nullopt;
    const Vec3 a = clump.vertices[static_cast<size_t>(polygon.vertices[0])].position;
    const float t = dot(normal, a - o) / facing;
    // Put as a negation so that a NaN t is refused too.
    if (!(t >= tMin && t <= tMax)) return std::nullopt;
    if (!insideOutline(o + d * t, clump, polygon, normal)) return std::nullopt;
    return t;
}

}  // namespace rwl
