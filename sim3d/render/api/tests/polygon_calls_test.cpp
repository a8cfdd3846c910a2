// Polygons: finding them, their vertex numbers and normal, and attributes
// that mark the clump for the renderer.
#include <vector>

#include "sim3d/render/api/tests/api_fixture.h"

namespace rwl::api_test {
namespace {

// Each test gets a fresh fixture object and a newly opened library, so a test may change or
// destroy these clumps without touching the next one.
class PolygonCalls : public ApiFixture {
protected:
    // A unit square in z = 0, counter-clockwise seen from +z, and a
    // triangle of the same corners seen from -z; a child with polygon tag 7.
    void SetUp() override {
        // Must come first: it opens the library that adopts the clumps made below.
        ApiFixture::SetUp();
        clump = makeClump();
        // Only the first two vertices get texture coordinates of their own; the texture test reads
        // them back through the polygon's corners.
        addVertex(clump, 0, 0, 0, 0.1f, 0.2f);
        addVertex(clump, 1, 0, 0, 0.3f, 0.4f);
        addVertex(clump, 1, 1, 0);
        addVertex(clump, 0, 1, 0);
        addPolygon(clump, {1, 2, 3, 4}, 3);
        // Going 1, 3, 2 reverses the winding: the edge from (0,0) to (1,1) adds (0 - 1) * (0 + 1)
        // = -1 to z and the others add 0, so the normal points to -z.
        addPolygon(clump, {1, 3, 2}, 7);
        child = makeClump();
        addVertex(child, 0, 0, 0);
        addVertex(child, 1, 0, 0);
        addVertex(child, 0, 1, 0);
        // Tag 9 exists only on the child, which lets a search of the parent show that it does not
        // descend.
        addPolygon(child, {1, 2, 3}, 9);
        RwAddChildToClump(clump, child);
    }
    RwClump clump = 0, child = 0;
};

TEST_F(PolygonCalls, FindNumberAndNormal) {
    EXPECT_EQ(RwGetClumpNumPolygons(clump), 2);
    const RwPolygon square = RwGetClumpPolygon(clump, 0);
    const RwPolygon triangle = RwFindTaggedPolygon(clump, 7);
    ASSERT_NE(square, 0u);
    EXPECT_EQ(RwGetClumpPolygon(clump, 1), triangle);  // one handle per polygon
    EXPECT_EQ(RwGetPolygonClump(triangle), clump);
    EXPECT_EQ(RwFindTaggedPolygon(clump, 9), 0u);  // the child's are not the clump's
    // With two polygons, 2 is the first index past the end. The cast is there because
    // expectFailure takes an int.
    expectFailure(static_cast<int>(RwGetClumpPolygon(clump, 2)), rwBADARG);

    int numbers[4] = {};
    EXPECT_EQ(RwGetPolygonVertices(triangle, numbers, 4), 3);
    EXPECT_EQ(std::vector<int>(numbers, numbers + 3), (std::vector<int>{1, 3, 2}));
    int first[2] = {};
    // Room for two of the four corners: 1 and 2 are written, and the result is still 4.
    EXPECT_EQ(RwGetPolygonVertices(square, first, 2), 4);  // copies what fits, tells all
    EXPECT_EQ(first[1], 2);
    EXPECT_EQ(RwGetPolygonNumVertices(square), 4);

    RwV3d n;
    ASSERT_EQ(RwGetPolygonNormal(square, &n), 1);
    expectNear(n, {0, 0, 1});  // counter-clockwise faces the viewer
    ASSERT_EQ(RwGetPolygonNormal(triangle, &n), 1);
    expectNear(n, {0, 0, -1});
}

TEST_F(PolygonCalls, AttributesAreKeptAndMarkTheClump) {
    const RwPolygon p = RwGetClumpPolygon(clump, 0);
    auto revision = object(clump).revision;
    // Moves the baseline after each check, so every setter has to raise the revision itself and
    // cannot pass on an earlier one's change.
    auto expectTouched = [&] {
        EXPECT_GT(object(clump).revision, revision);
        revision = object(clump).revision;
    };
    // Out-of-range parts are clamped, not refused: 1.5 becomes 1 and -1 becomes 0. NaN, tried
    // further down, is refused instead.
    ASSERT_EQ(RwSetPolygonColor(p, 0.2f, 1.5f, -1), 1);
    expectTouched();
    RwReal r, g, b;
    ASSERT_EQ(RwGetPolygonColor(p, &r, &g, &b), 1);
    EXPECT_EQ(r, 0.2f);
    EXPECT_EQ(g, 1.0f);  // colours are 0..1
    EXPECT_EQ(b, 0.0f);
    ASSERT_EQ(RwSetPolygonOpacity(p, 0.5f), 1);
    expectTouched();
    EXPECT_EQ(RwGetPolygonOpacity(p), 0.5f);
    ASSERT_EQ(RwSetPolygonMode(p, 1), 1);
    expectTouched();
    EXPECT_EQ(RwGetPolygonMode(p), 1);
    expectFailure(RwSetPolygonMode(p, 2), rwBADARG);
    ASSERT_EQ(RwSetPolygonSurface(p, 0.6f, 0.3f, 0.2f), 1);
    expectTouched();
    // Overwrites only the ambient 0.6 set just before; diffuse must still read 0.3 afterwards.
    ASSERT_EQ(RwSetPolygonSurfaceValue(p, 0.9f), 1);
    expectTouched();
    RwReal ambient, diffuse, specular;
    ASSERT_EQ(RwGetPolygonSurface(p, &ambient, &diffuse, &specular), 1);
    EXPECT_EQ(ambient, 0.9f);  // the surface value is the ambient part
    EXPECT_EQ(diffuse, 0.3f);
    EXPECT_EQ(RwGetPolygonSurfaceValue(p), 0.9f);
    expectFailure(RwSetPolygonColor(p, NAN, 0, 0), rwBADARG);

    ASSERT_EQ(RwSetPolygonTag(p, 44), 1);
    // The tag went from 3 to 44 and the search returns the same handle, so a handle does not
    // depend on the tag.
    EXPECT_EQ(RwFindTaggedPolygon(clump, 44), p);
}

TEST_F(PolygonCalls, TextureCoordinatesStartFromTheVertices) {
    const RwPolygon p = RwGetClumpPolygon(clump, 0);
    RwReal u, v;
    // Corners count from 0 here, so corner 1 is vertex number 2, whose u is 0.3.
    ASSERT_EQ(RwGetPolygonUV(p, 1, &u, &v), 1);
    EXPECT_EQ(u, 0.3f);
    // Changes one corner only; corner 0 is read afterwards to show that its values were not lost
    // with the change.
    ASSERT_EQ(RwSetPolygonUV(p, 2, 5, 6), 1);
    ASSERT_EQ(RwGetPolygonUV(p, 2, &u, &v), 1);
    EXPECT_EQ(v, 6.0f);
    ASSERT_EQ(RwGetPolygonUV(p, 0, &u, &v), 1);  // the other corners keep the vertices' values
    EXPECT_EQ(u, 0.1f);
    EXPECT_EQ(v, 0.2f);
    // The square's corners are 0 to 3, so 4 is the first one refused.
    expectFailure(RwSetPolygonUV(p, 4, 0, 0), rwBADARG);
    expectFailure(RwSetPolygonUV(RwFindTaggedPolygon(clump, 7), 3, 0, 0), rwBADARG);  // a triangle has 3
    ASSERT_EQ(RwSetPolygonTextureMode(p, rwTEXTUREREPEAT), 1);
    EXPECT_EQ(object(clump).polygons[0].textureMode, rwTEXTUREREPEAT);
    expectFailure(RwSetPolygonTexture(p, clump), rwBADHANDLE);  // a clump is not a texture
    // Zero is accepted as a texture, unlike a live handle of another kind.
    EXPECT_EQ(RwSetPolygonTexture(p, 0), 1);
}

TEST_F(PolygonCalls, WalkStopsAndSurvivesItsClumpBeingDestroyed) {
    std::vector<RwPolygon> seen;
    auto record = [](RwPolygon polygon, void* data) {
        static_cast<std::vector<RwPolygon>*>(data)->push_back(polygon);
        return 1;
    };
    ASSERT_EQ(RwForAllPolygonsInClump(clump, record, &seen), 1);
    // Index order, and the same handles that a later lookup by index gives.
    EXPECT_EQ(seen, (std::vector<RwPolygon>{RwGetClumpPolygon(clump, 0), RwGetClumpPolygon(clump, 1)}));

    int calls = 0;
    auto destroyOwner = [](RwPolygon polygon, void* data) {
        ++*static_cast<int*>(data);
        // Destroys the owner during the first of two turns. The second handle then no longer
        // resolves, so the walk ends after one call and still returns 1.
        RwDestroyClump(RwGetPolygonClump(polygon));
        return 1;
    };
    ASSERT_EQ(RwForAllPolygonsInClump(clump, destroyOwner, &calls), 1);
    EXPECT_EQ(calls, 1);
    // These handles were collected by the first walk and outlived their clump; each call on them
    // must report a bad handle.
    expectFailure(RwGetPolygonNumVertices(seen[0]), rwBADHANDLE);
    expectFailure(RwSetPolygonColor(seen[1], 1, 1, 1), rwBADHANDLE);
    expectFailure(static_cast<int>(RwGetPolygonClump(seen[1])), rwBADHANDLE);
}

}  // namespace
}  // namespace rwl::api_test
