// The modelling state: scoping of attributes, the building frame, nested
// clumps and included models, and calls made out of their place.
#include <functional>
#include <memory>
#include <string>

#include "sim3d/render/modelling/tests/modelling_fixture.h"

namespace rwl::testing {
namespace {

using ModellingStateTest = ModellingTest;

// The numbers come back from RwVertex, so this also works in a clump that already has vertices.
// The first corner lies at the frame's origin, so its stored position shows the frame's
// translation.
void triangle() {
    const int a = RwVertex(0, 0, 0), b = RwVertex(1, 0, 0), c = RwVertex(0, 1, 0);
    RwTriangle(a, b, c);
}

// Adds one triangle before the part sets anything, one after its own settings and one in the
// parent after the part ends. Comparing the three shows what state went in and that none came out.
TEST_F(ModellingStateTest, WhatAPartSetsStaysInsideIt) {
    ASSERT_EQ(RwClumpBegin(), 1);
    RwSetColor(1, 0, 0);
    RwSetSurface(0.6f, 0.3f, 0.2f);
    RwSetOpacity(0.5f);
    RwSetLightSampling(rwSMOOTH);
    RwTagNextPolygons(7);
    RwTranslateCTM(0, 1, 0);
    ASSERT_EQ(RwClumpBegin(), 1);
    triangle();  // inherits everything but the polygon tag
    RwSetColor(0, 0, 1);
    RwSetSurface(0.2f, 0.2f, 0.2f);
    RwSetOpacity(1);
    RwSetGeometrySampling(rwWIREFRAME);
    RwTranslateCTM(5, 0, 0);
    triangle();
    const RwClump part = RwClumpEnd();
    triangle();  // the parent's state is back
    const RwClump whole = RwClumpEnd();
    ASSERT_NE(whole, 0u);

    const Clump& inner = clump(part);
    ASSERT_EQ(inner.polygons.size(), 2u);
    const Polygon& inherited = inner.polygons[0];
    EXPECT_FLOAT_EQ(inherited.colour.r, 1);
    EXPECT_FLOAT_EQ(inherited.surface.ambient, 0.6f);
    EXPECT_FLOAT_EQ(inherited.opacity, 0.5f);
    EXPECT_EQ(inherited.lightSampling, rwSMOOTH);
    EXPECT_EQ(inherited.tag, 0);
    EXPECT_FLOAT_EQ(inner.polygons[1].colour.b, 1);
    EXPECT_EQ(inner.polygons[1].geometrySampling, rwWIREFRAME);

    const Clump& outer = clump(whole);
    ASSERT_EQ(outer.polygons.size(), 1u);
    const Polygon& after = outer.polygons[0];
    EXPECT_FLOAT_EQ(after.colour.r, 1);
    EXPECT_FLOAT_EQ(after.colour.b, 0);
    EXPECT_FLOAT_EQ(after.surface.ambient, 0.6f);
    EXPECT_FLOAT_EQ(after.opacity, 0.5f);
    // The parent never set geometry sampling, so solid is the starting value, not left over from
    // the part's wireframe.
    EXPECT_EQ(after.geometrySampling, rwSOLID);
    // Tag 7 was still pending when the part began, and it reaches the parent's next polygon.
    EXPECT_EQ(after.tag, 7);
    // The parent's frame is back too: its triangle stands at y = 1.
    EXPECT_FLOAT_EQ(outer.vertices[0].position.x, 0);
    EXPECT_FLOAT_EQ(outer.vertices[0].position.y, 1);
}

// Opens two brackets inside one clump: an empty one, to check that the outer colour and frame
// return, and one that builds a clump, to check the defaults and the order of the ends.
TEST_F(ModellingStateTest, ModelBracketStartsFromDefaultsAndGivesTheStateBack) {
    ASSERT_EQ(RwClumpBegin(), 1);
    RwSetColor(1, 0, 0);
    RwTranslateCTM(3, 0, 0);
    ASSERT_EQ(RwModelBegin(), 1);
    EXPECT_EQ(RwModelEnd(), 1);
    triangle();
    ASSERT_EQ(RwModelBegin(), 1);
    ASSERT_EQ(RwClumpBegin(), 1);
    EXPECT_EQ(RwModelEnd(), 0) << "a clump begun inside the bracket must end inside it";
    EXPECT_EQ(RwGetError(), rwBADSTATE);
    // The refused RwModelEnd must leave the inner clump open, or this triangle would have no clump
    // to go into.
    triangle();
    const RwClump inside = RwClumpEnd();
    // The outer clump is still open but was begun before the bracket, so it can end only after
    // RwModelEnd.
    EXPECT_EQ(RwClumpEnd(), 0u) << "the bracket's clump ends inside it";
    EXPECT_EQ(RwModelEnd(), 1);
    const RwClump outside = RwClumpEnd();
    ASSERT_NE(outside, 0u);
    // Green tells the two states apart, since red is 1 both in white and in the outer colour.
    EXPECT_FLOAT_EQ(clump(inside).polygons[0].colour.g, 1);  // default white
    EXPECT_FLOAT_EQ(clump(inside).joint.m[3][0], 0) << "the bracket started with an identity frame";
    EXPECT_FLOAT_EQ(clump(outside).polygons[0].colour.g, 0);
    EXPECT_FLOAT_EQ(clump(outside).vertices[0].position.x, 3);
}

// The transform called last meets the points first. The second disc's centre (0, 0.1, 0) turns
// about x to (0, 0, 0.1), stays there in the turn about z, moves to (0, 0.02, 0.05) and ends at
// (0, 0.0201, 0.05).
TEST_F(ModellingStateTest, FrameTransformsApplyInTheFramesOwnCoordinates) {
    // A lying cylinder as the HCYLINDER builder models it: its axis along z
    // from -h/2 to h/2 at height r + 0.0001.
    const float r = 0.02f, h = 0.1f;
    ASSERT_EQ(RwClumpBegin(), 1);
    RwTranslateCTM(0, 0.0001f, 0);
    RwTranslateCTM(0, r, -h / 2);
    RwRotateCTM(0, 0, 1, 90);
    RwRotateCTM(1, 0, 0, 90);
    RwDisc(0, -r, 20);
    RwDisc(h, r, 20);
    const Clump& c = clump(RwClumpEnd());
    // A disc of 20 sides adds 21 vertices, centre first, so index 21 is the second disc's centre.
    // Each adds 20 triangles, so polygon 20 is the second disc's first.
    const Vec3 start = c.vertices[0].position, end = c.vertices[21].position;
    EXPECT_NEAR(start.x, 0, 1e-6);
    EXPECT_NEAR(start.y, r + 0.0001f, 1e-6);
    EXPECT_NEAR(start.z, -h / 2, 1e-6);
    EXPECT_NEAR(end.x, 0, 1e-6);
    EXPECT_NEAR(end.y, r + 0.0001f, 1e-6);
    EXPECT_NEAR(end.z, h / 2, 1e-6);
    // The start disc faces back along the axis.
    EXPECT_NEAR(newellNormal(c, c.polygons[0]).z, -1, 1e-5);
    EXPECT_NEAR(newellNormal(c, c.polygons[20]).z, 1, 1e-5);
}

TEST_F(ModellingStateTest, NestedClumpJoinsThroughTheFrameAndBecomesAChildAtItsEnd) {
    ASSERT_EQ(RwClumpBegin(), 1);
    RwSetTag(1);
    RwTranslateCTM(0, 2, 0);
    ASSERT_EQ(RwClumpBegin(), 1);
    RwSetTag(2);
    const int n = RwVertex(1, 0, 0);
    EXPECT_EQ(n, 1) << "vertex numbers are the clump's own";
    const RwClump part = RwClumpEnd();
    const RwClump root = RwClumpEnd();
    const Clump& p = clump(part);
    EXPECT_EQ(p.tag, 2);
    EXPECT_EQ(p.parent, &clump(root));
    ASSERT_EQ(clump(root).children.size(), 1u);
    EXPECT_FLOAT_EQ(p.joint.m[3][1], 2);
    EXPECT_FLOAT_EQ(p.vertices[0].position.x, 1);
    EXPECT_FLOAT_EQ(p.vertices[0].position.y, 0) << "the part's vertices are in its own frame";
    // The joint carries the parent's translation: (1, 0, 0) in the part becomes (1, 2, 0) in the
    // world.
    EXPECT_FLOAT_EQ(transformPoint(p.vertices[0].position, p.localToWorld()).y, 2);
    EXPECT_TRUE(clump(root).vertices.empty());
}

TEST_F(ModellingStateTest, IncludedModelBecomesAChildWithTheFrameAsJoint) {
    ASSERT_EQ(RwClumpBegin(), 1);
    triangle();
    const RwClump model = RwClumpEnd();
    ASSERT_EQ(RwClumpBegin(), 1);
    RwVertex(0, 0, 0);
    RwTranslateCTM(1, 2, 3);
    // Called after the translation, the scale applies to the model first, so the joint keeps (1,
    // 2, 3) in its last row and does not double it.
    RwScaleCTM(2, 2, 2);
    ASSERT_EQ(RwIncludeGeometry(model), 1);
    const RwClump root = RwClumpEnd();
    const Clump& m = clump(model);
    EXPECT_EQ(m.parent, &clump(root));
    EXPECT_FLOAT_EQ(m.joint.m[0][0], 2);
    EXPECT_FLOAT_EQ(m.joint.m[3][0], 1);
    EXPECT_FLOAT_EQ(m.joint.m[3][2], 3);

    // A model placed already cannot be included again, nor a clump in itself.
    ASSERT_EQ(RwClumpBegin(), 1);
    EXPECT_EQ(RwIncludeGeometry(model), 0);
    EXPECT_EQ(RwGetError(), rwBADSTATE);
    EXPECT_EQ(RwIncludeGeometry(0x1fffffffu), 0);
    EXPECT_EQ(RwGetError(), rwBADHANDLE);
    EXPECT_NE(RwClumpEnd(), 0u);
}

// The sizes given are ones the primitives accept, so the failure must come from having no open
// clump. buildBlock, for one, checks attributes() before its arguments.
TEST_F(ModellingStateTest, ModellingOutsideAClumpFailsWithBadState) {
    const std::vector<std::pair<std::string, std::function<int()>>> calls = {
        {"vertex", [] { return RwVertex(0, 0, 0); }},
        {"vertex with uv", [] { return RwVertexExt(0, 0, 0, 1, 1); }},
        {"quad", [] { return RwQuad(1, 2, 3, 4); }},
        {"block", [] { return RwBlock(1, 1, 1); }},
        {"cylinder", [] { return RwCylinder(1, 1, 1, 8); }},
        {"disc", [] { return RwDisc(0, 1, 8); }},
        {"sphere", [] { return RwSphere(1, 8); }},
        {"colour", [] { return RwSetColor(1, 1, 1); }},
        {"tag", [] { return RwSetTag(3); }},
        {"polygon tag", [] { return RwTagNextPolygons(3); }},
        {"translate", [] { return RwTranslateCTM(1, 0, 0); }},
        {"rotate", [] { return RwRotateCTM(0, 1, 0, 30); }},
        {"identity", [] { return RwIdentityCTM(); }},
        {"texture modes", [] { return RwSetTextureModes(rwTEXTUREREPEAT); }},
        {"end", [] { return static_cast<int>(RwClumpEnd()); }},
        {"model end", [] { return RwModelEnd(); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        EXPECT_EQ(call(), 0);
        EXPECT_EQ(RwGetError(), rwBADSTATE);
    }
}

TEST_F(ModellingStateTest, PolygonsTakeTheTextureAndRepeatModeAndADestroyedTextureIsLeftOff) {
    // Handing the object straight to the library means no bitmap file is needed. The pointer is
    // empty after the move, so the handle stands for the texture from there on.
    auto texture = std::make_unique<Texture>();
    texture->name = "wood.bmp";
    const RwTexture wood = Library::get().adopt(std::move(texture));
    ASSERT_EQ(RwClumpBegin(), 1);
    ASSERT_EQ(RwSetTexture(wood), 1);
    ASSERT_EQ(RwSetTextureModes(rwTEXTUREREPEAT), 1);
    // The refused value must not disturb the mode set before it, which the check on textureMode
    // below confirms.
    EXPECT_EQ(RwSetTextureModes(7), 0);
    const int a = RwVertexExt(0, 0, 0, 0, 0), b = RwVertexExt(1, 0, 0, 2, 0), c = RwVertexExt(0, 1, 0, 0, 2);
    EXPECT_EQ(RwTriangle(a, b, c), 1);
    // The texture is still the current one of the modelling state when it is released, so the test
    // covers both a polygon that already has it and one added afterwards.
    Library::get().release(wood);
    EXPECT_EQ(RwTriangle(a, b, c), 2);
    const Clump& built = clump(RwClumpEnd());
    EXPECT_EQ(built.polygons[0].texture, nullptr) << "destroying a texture takes it off its polygons";
    EXPECT_EQ(built.polygons[0].textureMode, rwTEXTUREREPEAT);
    EXPECT_EQ(built.polygons[1].texture, nullptr);
    EXPECT_TRUE(built.vertices[1].hasUV);
    EXPECT_FLOAT_EQ(built.vertices[1].u, 2);
}

}  // namespace
}  // namespace rwl::testing
