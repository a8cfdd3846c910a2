/*
 * Turns a few sizes into vertices and polygons added through a ModelBuilder. Each build function
 * checks that the builder has attributes, then its arguments, and only then makes a Shape, whose
 * constructor reads the frame from those attributes. All vertices go in before the first polygon,
 * as polygons name them by number. A failed step returns false at once, and nothing here takes
 * back what was added before it.
 */
#include "sim3d/render/modelling/primitives.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "sim3d/render/core/library.h"
#include "sim3d/render/modelling/refusal.h"
#include "sim3d/render/rwl.h"

namespace rwl {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Uses only the upper-left 3x3 part, as translation cannot mirror. A scale of (-1, 1, 1) gives -1;
// a flattening frame gives 0 and counts as not mirrored.
float determinant3(const Mat4& m) {
    return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) -
           m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
           m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
}

// Adds the primitive's polygons as numbers relative to its first vertex
// (from 1). A mirroring frame turns the winding over, so the order is
// reversed there to keep the faces outward.
class Shape {
public:
    explicit Shape(ModelBuilder& builder) : builder_(builder) {
        // Decided once, so the frame must not change while the Shape is in use.
        mirrored_ = determinant3(builder.attributes()->frame) < 0;
    }
    bool vertex(float x, float y, float z) {
        const int n = builder_.addVertex({x, y, z}, 0, 0, false);
        // In a clump that already holds 3 vertices the first one here gets number 4, so base_
        // becomes 3 and local number 1 maps to 4.
        if (n && !started_) {
            base_ = n - 1;
            started_ = true;
        }
        return n != 0;
    }
    bool polygon(std::initializer_list<int> local) { return polygon(std::vector<int>(local)); }
    bool polygon(std::vector<int> numbers) {
        for (int& n : numbers) n += base_;
        // {2, 1, 3, 4} becomes {4, 3, 1, 2}: the same corners, wound the other way.
        if (mirrored_) std::reverse(numbers.begin(), numbers.end());
        return builder_.addPolygon(numbers) != 0;
    }

private:
    ModelBuilder& builder_;
    int base_ = 0;
    bool started_ = false;
    bool mirrored_ = false;
};

// A ring of `sides` vertices at height y, from +x towards +z.
bool ring(Shape& shape, float y, float radius, int sides) {
    for (int i = 0; i < sides; ++i) {
        const double a = 2 * kPi * i / sides;
        if (!shape.vertex(static_cast<float>(radius * std::cos(a)), y, static_cast<float>(radius * std::sin(a))))
            return false;
    }
    return true;
}

int next(int i, int sides) { return (i + 1) % sides; }

bool sidesValid(int sides) { return sides >= 3 && sides <= kMaxSides; }
}  // namespace

bool buildBlock(ModelBuilder& builder, float width, float height, float depth) {
    if (!builder.attributes()) return false;
    // Comparisons with NaN are false, so the < 0 tests alone would let it through. Zero sizes are
    // accepted.
    if (!allFinite({width, height, depth}) || width < 0 || height < 0 || depth < 0) return refuse(rwBADARG);
    Shape shape(builder);
    const float hx = width / 2, hy = height / 2, hz = depth / 2;
    // A corner's number is 1, plus 1 for +x, 2 for +y and 4 for +z: (+hx, -hy, +hz) is 6.
    for (const float z : {-hz, hz})
        for (const float y : {-hy, hy})
            for (const float x : {-hx, hx})
                if (!shape.vertex(x, y, z)) return false;
    return shape.polygon({2, 1, 3, 4}) && shape.polygon({5, 6, 8, 7}) && shape.polygon({3, 7, 8, 4}) &&
           shape.polygon({1, 2, 6, 5}) && shape.polygon({1, 5, 7, 3}) && shape.polygon({6, 2, 4, 8});
}

bool buildCylinder(ModelBuilder& builder, float height, float bottomRadius, float topRadius, int sides) {
    if (!builder.attributes()) return false;
    if (!allFinite({height, bottomRadius, topRadius}) || height < 0 || bottomRadius < 0 || topRadius < 0 ||
        !sidesValid(sides))
        return refuse(rwBADARG);
    Shape shape(builder);
    if (!ring(shape, 0, bottomRadius, sides) || !ring(shape, height, topRadius, sides)) return false;
    for (int i = 0; i < sides; ++i) {
        const int j = next(i, sides);
        // With 8 sides the rings are 1 to 8 and 9 to 16, and the last quad wraps round to {8, 16,
        // 9, 1}.
        if (!shape.polygon({1 + i, 1 + sides + i, 1 + sides + j, 1 + j})) return false;
    }
    return true;
}

bool buildCone(ModelBuilder& builder, float height, float radius, int sides) {
    if (!builder.attributes()) return false;
    if (!allFinite({height, radius}) || height < 0 || radius < 0 || !sidesValid(sides)) return refuse(rwBADARG);
    Shape shape(builder);
    if (!ring(shape, 0, radius, sides) || !shape.vertex(0, height, 0)) return false;
    const int apex = sides + 1;
    for (int i = 0; i < sides; ++i)
        if (!shape.polygon({1 + i, apex, 1 + next(i, sides)})) return false;
    return true;
}

bool buildDisc(ModelBuilder& builder, float height, float radius, int sides) {
    if (!builder.attributes()) return false;
    if (!allFinite({height, radius}) || !sidesValid(sides)) return refuse(rwBADARG);
    Shape shape(builder);
    // ring gets the absolute radius, so the rim is the same both ways and only the triangles'
    // order differs.
    const bool facesDown = radius < 0;
    if (!shape.vertex(0, height, 0) || !ring(shape, height, std::fabs(radius), sides)) return false;
    for (int i = 0; i < sides; ++i) {
        const int a = 2 + i, b = 2 + next(i, sides);
        if (!(facesDown ? shape.polygon({1, a, b}) : shape.polygon({1, b, a}))) return false;
    }
    return true;
}

bool buildSphere(ModelBuilder& builder, float radius, int detail) {
    if (!builder.attributes()) return false;
    if (!allFinite({radius}) || radius < 0 || detail < kMinSphereDetail || detail > kMaxSphereDetail)
        return refuse(rwBADARG);
    Shape shape(builder);
    // Detail 4 gives 8 slices and 3 rings: 26 vertices and 32 polygons. The detail limits keep
    // slices between 4 and 128, within what sidesValid accepts.
    const int slices = 2 * detail, rings = detail - 1;
    if (!shape.vertex(0, radius, 0)) return false;
    for (int k = 1; k <= rings; ++k) {
        const double polar = kPi * k / detail;
        if (!ring(shape, static_cast<float>(radius * std::cos(polar)), static_cast<float>(radius * std::sin(polar)),
                  slices))
            return false;
    }
    if (!shape.vertex(0, -radius, 0)) return false;
    const auto at = [&](int k, int i) { return 2 + (k - 1) * slices + i; };  // ring k from 1
    // For detail 4 the last ring vertex, at(3, 7), is 25, so bottom is 26.
    const int bottom = 2 + rings * slices;
    // Polygons run slice by slice, top down, detail of them in each. Detail 2 has one ring, so no
    // quads.
    for (int i = 0; i < slices; ++i) {
        const int j = next(i, slices);
        if (!shape.polygon({at(1, i), 1, at(1, j)})) return false;
        for (int k = 1; k < rings; ++k)
            if (!shape.polygon({at(k + 1, i), at(k, i), at(k, j), at(k + 1, j)})) return false;
        if (!shape.polygon({bottom, at(rings, i), at(rings, j)})) return false;
    }
    return true;
}

}  // namespace rwl
