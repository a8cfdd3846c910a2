// Numbering and facing of the modelling primitives: the builders and the
// simulation find faces and reference points by these numbers.
#include <cmath>
#include <functional>
#include <string>

#include "sim3d/render/modelling/tests/modelling_fixture.h"

namespace rwl::testing {
namespace {

using PrimitivesTest = ModellingTest;

RwClump build(const std::function<void()>& body) {
    EXPECT_EQ(RwClumpBegin(), 1);
    body();
    return RwClumpEnd();
}

TEST_F(PrimitivesTest, BoxWithOriginVertexGivesThePoseFacesAndTopAsPolygonTwo) {
    const RwClump box = build([] {
        RwVertex(0, 0, 0);
        RwTranslateCTM(0, 0.5f, 0);
        RwBlock(2, 1, 4);
    });
    const Clump& c = clump(box);
    ASSERT_EQ(c.vertices.size(), 9u);
    // Corners x fastest, then y, then z, minus first (after the origin).
    const Vec3 second = c.vertices[1].position, last = c.vertices[8].position;
    EXPECT_FLOAT_EQ(second.x, -1);
    EXPECT_FLOAT_EQ(second.y, 0);
    EXPECT_FLOAT_EQ(second.z, -2);
    EXPECT_FLOAT_EQ(c.vertices[2].position.x, 1);
    EXPECT_FLOAT_EQ(c.vertices[3].position.y, 1);
    EXPECT_FLOAT_EQ(c.vertices[5].position.z, 2);
    EXPECT_FLOAT_EQ(last.x, 1);
    EXPECT_FLOAT_EQ(last.y, 1);
    EXPECT_FLOAT_EQ(last.z, 2);
    ASSERT_EQ(c.polygons.size(), 6u);
    EXPECT_EQ(numbers(c.polygons[0]), (std::vector<int>{3, 2, 4, 5}));
    EXPECT_EQ(numbers(c.polygons[1]), (std::vector<int>{6, 7, 9, 8}));
    EXPECT_EQ(numbers(c.polygons[4]), (std::vector<int>{2, 6, 8, 4}));
    EXPECT_EQ(numbers(c.polygons[5]), (std::vector<int>{7, 3, 5, 9}));
    const Vec3 up = newellNormal(c, c.polygons[2]), down = newellNormal(c, c.polygons[3]);
    EXPECT_NEAR(up.y, 1, 1e-6);
    EXPECT_NEAR(down.y, -1, 1e-6);
    for (const int v : c.polygons[2].vertices) EXPECT_FLOAT_EQ(c.vertices[static_cast<size_t>(v)].position.y, 1);
}

TEST_F(PrimitivesTest, StandingCylinderHasItsEndCentresAtVerticesTwoAndTwentyThree) {
    // The CYLINDER part: origin, the back-facing bottom disc, the top disc,
    // then the side.
    const float r = 0.02f, h = 0.1f;
    const RwClump part = build([&] {
        RwVertex(0, 0, 0);
        RwDisc(0, -r, 20);
        RwDisc(h, r, 20);
        RwCylinder(h, r, r, 20);
    });
    const Clump& c = clump(part);
    ASSERT_EQ(c.vertices.size(), 1u + 21 + 21 + 40);
    EXPECT_FLOAT_EQ(c.vertices[1].position.y, 0);  // vertex 2
    EXPECT_FLOAT_EQ(c.vertices[1].position.x, 0);
    EXPECT_FLOAT_EQ(c.vertices[22].position.y, h);  // vertex 23
    EXPECT_FLOAT_EQ(c.vertices[22].position.z, 0);
    ASSERT_EQ(c.polygons.size(), 60u);
    EXPECT_EQ(c.polygons[0].vertices.size(), 3u);
    EXPECT_EQ(numbers(c.polygons[0])[0], 2);  // a disc's triangles start at its centre
    EXPECT_NEAR(newellNormal(c, c.polygons[0]).y, -1, 1e-5);
    EXPECT_NEAR(newellNormal(c, c.polygons[20]).y, 1, 1e-5);
    EXPECT_EQ(c.polygons[40].vertices.size(), 4u);
    // The side's first quad joins the rings: bottom i, top i, top i+1, bottom i+1.
    EXPECT_EQ(numbers(c.polygons[40]), (std::vector<int>{44, 64, 65, 45}));
}

// Every polygon of a closed or open primitive faces away from its axis or
// centre, in a plain and in a mirroring frame.
struct Shape {
    std::string name;
    std::function<void()> build;
    size_t vertices, polygons;
    Vec3 centre;  // outward means away from this point (within the polygon's plane height for open shapes)
    bool axial;   // measure away from the y axis through centre, not from the point
};

TEST_F(PrimitivesTest, EveryPrimitiveFacesOutward) {
    const std::vector<Shape> shapes = {
        {"block", [] { RwBlock(1, 2, 3); }, 8, 6, {0, 0, 0}, false},
        {"cylinder", [] { RwCylinder(2, 1, 0.5f, 8); }, 16, 8, {0, 1, 0}, true},
        {"cone", [] { RwCone(1, 1, 6); }, 7, 6, {0, 0, 0}, true},
        {"sphere", [] { RwSphere(1, 4); }, 2 + 3 * 8, 8 * 4, {0, 0, 0}, false},
        {"disc", [] { RwDisc(0.5f, 1, 5); }, 6, 5, {0, 0, 0}, false},
        {"disc facing down", [] { RwDisc(0.5f, -1, 5); }, 6, 5, {0, 1, 0}, false},
    };
    for (const bool mirrored : {false, true}) {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(shape.name + (mirrored ? " mirrored" : ""));
            const RwClump handle = build([&] {
                if (mirrored) RwScaleCTM(-1, 1, 1);
                shape.build();
            });
            const Clump& c = clump(handle);
            EXPECT_EQ(c.vertices.size(), shape.vertices);
            ASSERT_EQ(c.polygons.size(), shape.polygons);
            for (const Polygon& p : c.polygons) {
                Vec3 away = centroid(c, p) - shape.centre;
                if (shape.axial) away.y = 0;
                EXPECT_GT(dot(newellNormal(c, p), away), 0) << "polygon faces inward";
            }
            Library::get().release(handle);
        }
    }
}

TEST_F(PrimitivesTest, BadSizesAreRefusedAndAddNothing) {
    ASSERT_EQ(RwClumpBegin(), 1);
    const std::vector<std::pair<std::string, std::function<int()>>> calls = {
        {"block of negative width", [] { return RwBlock(-1, 1, 1); }},
        {"block of NaN height", [] { return RwBlock(1, std::nanf(""), 1); }},
        {"cylinder of two sides", [] { return RwCylinder(1, 1, 1, 2); }},
        {"cone of negative height", [] { return RwCone(-1, 1, 8); }},
        {"disc of too many sides", [] { return RwDisc(0, 1, 100000); }},
        {"sphere of detail 1", [] { return RwSphere(1, 1); }},
        {"quad naming vertex 0", [] { return RwQuad(0, 1, 2, 3); }},
        {"triangle past the last vertex", [] { return RwTriangle(1, 2, 9); }},
        {"polygon of two vertices",
         [] {
             const int n[] = {1, 2};
             return RwPolygonOf(2, n);
         }},
    };
    RwVertex(0, 0, 0);
    RwVertex(1, 0, 0);
    RwVertex(0, 1, 0);
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        EXPECT_EQ(call(), 0);
        EXPECT_EQ(RwGetError(), rwBADARG);
    }
    const Clump& c = clump(RwClumpEnd());
    EXPECT_EQ(c.vertices.size(), 3u);
    EXPECT_TRUE(c.polygons.empty());
}

}  // namespace
}  // namespace rwl::testing
