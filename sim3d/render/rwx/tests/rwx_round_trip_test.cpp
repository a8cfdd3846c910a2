// What the writer writes, the reader reads back as the same tree; line 3
// carries the advance width the 3D text reads; included models become parts.
#include <cstdio>

#include "sim3d/render/rwx/rwx_writer.h"
#include "sim3d/render/rwx/tests/rwx_fixture.h"

namespace rwl::testing {
namespace {

using RwxRoundTripTest = RwxTest;

// Compares floats exactly, which holds because the writer gives enough digits to restore each
// value.
void expectSameMatrix(const Mat4& a, const Mat4& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(a.m[i][j], b.m[i][j]) << "element " << i << j;
}

// Goes through both trees side by side. A failed ASSERT ends only the call it is in, so after a
// size mismatch that clump is not indexed further while its siblings are still compared. Textures
// and the advance width are not looked at here.
void expectSameTree(const Clump& a, const Clump& b) {
    SCOPED_TRACE("clump tagged " + std::to_string(a.tag));
    EXPECT_EQ(a.tag, b.tag);
    EXPECT_EQ(a.state, b.state);
    expectSameMatrix(a.matrix, b.matrix);
    expectSameMatrix(a.joint, b.joint);
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        const Vertex &v = a.vertices[i], &w = b.vertices[i];
        EXPECT_EQ(v.position.x, w.position.x);
        EXPECT_EQ(v.position.y, w.position.y);
        EXPECT_EQ(v.position.z, w.position.z);
        EXPECT_EQ(v.hasUV, w.hasUV);
        EXPECT_EQ(v.u, w.u);
        EXPECT_EQ(v.v, w.v);
    }
    ASSERT_EQ(a.polygons.size(), b.polygons.size());
    for (size_t i = 0; i < a.polygons.size(); ++i) {
        const Polygon &p = a.polygons[i], &q = b.polygons[i];
        SCOPED_TRACE("polygon " + std::to_string(i));
        EXPECT_EQ(p.vertices, q.vertices);
        EXPECT_EQ(p.colour.r, q.colour.r);
        EXPECT_EQ(p.colour.g, q.colour.g);
        EXPECT_EQ(p.colour.b, q.colour.b);
        EXPECT_EQ(p.surface.ambient, q.surface.ambient);
        EXPECT_EQ(p.surface.diffuse, q.surface.diffuse);
        EXPECT_EQ(p.surface.specular, q.surface.specular);
        EXPECT_EQ(p.opacity, q.opacity);
        EXPECT_EQ(p.tag, q.tag);
        EXPECT_EQ(p.mode, q.mode);
        EXPECT_EQ(p.lightSampling, q.lightSampling);
        EXPECT_EQ(p.geometrySampling, q.geometrySampling);
        EXPECT_EQ(p.textureMode, q.textureMode);
        EXPECT_EQ(p.hasUV, q.hasUV);
        // All four corners are compared even for polygons without uv, whose values must then agree
        // as well.
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(p.uv[c][0], q.uv[c][0]);
            EXPECT_EQ(p.uv[c][1], q.uv[c][1]);
        }
    }
    ASSERT_EQ(a.children.size(), b.children.size());
    for (size_t i = 0; i < a.children.size(); ++i) expectSameTree(*a.children[i], *b.children[i]);
}

// A tree that uses every part of the format: attributes changing between
// polygons and inside parts, uv, tags, hidden parts, joints and matrices.
RwClump buildTree() {
    RwClumpBegin();
    RwSetTag(5);
    RwVertexExt(0, 0, 0, 0.25f, 0.5f);
    RwSetColor(0.2f, 0.4f, 0.6f);
    RwSetSurface(0.6f, 0.3f, 0.2f);
    RwSetOpacity(0.7f);
    RwSetLightSampling(rwSMOOTH);
    // The block gets tag 3 and the disc below gets 0 again, so the writer has to write a return to
    // the default tag.
    RwTagNextPolygons(3);
    RwTranslateCTM(0.1f, 0.2f, 0.3f);
    RwBlock(0.1f, 0.04f, 0.06f);
    RwSetGeometrySampling(rwWIREFRAME);
    RwSetTextureModes(rwTEXTUREREPEAT);
    RwClumpBegin();
    RwSetTag(9);
    RwRotateCTM(0, 1, 0, 30);
    RwCylinder(0.1f, 0.02f, 0.01f, 7);
    RwClumpBegin();  // a part of a part, with nothing of its own
    RwSetTag(11);
    const RwClump empty = RwClumpEnd();
    const RwClump part = RwClumpEnd();
    RwTagNextPolygons(0);
    RwDisc(0, -0.05f, 5);
    const RwClump root = RwClumpEnd();
    // Hidden state, matrix, polygon mode and uv are set straight on the stored clumps, after the
    // tree has been closed.
    Clump* p = Library::get().clump(part);
    p->state = rwOFF;
    // The rotation gives long fractions, a harder test of the written digits than round numbers.
    p->matrix = Mat4::rotationDegrees({1, 0, 0}, 12.5f) * Mat4::translation(0, 0.001f, -3);
    Polygon& special = p->polygons[2];
    special.mode = 1;
    special.hasUV = true;
    // Only the ones are set; the remaining uv values stay as the cylinder was made with.
    special.uv[1][1] = 1;
    special.uv[2][0] = 1;
    special.uv[2][1] = 1;
    special.uv[3][0] = 1;
    // Gives the clump without vertices a joint, so a frame must survive even where there is no
    // geometry.
    Library::get().clump(empty)->joint = Mat4::scaling(2, 1, 0.5f);
    return root;
}

TEST_F(RwxRoundTripTest, WriteThenReadGivesTheSameTree) {
    const RwClump tree = buildTree();
    ASSERT_NE(tree, 0u);
    ASSERT_EQ(RwWriteShape((folder_ / "Tree.rwx").c_str(), tree), 1);
    // The file was written as "Tree.rwx"; the other case here also tests the caseless lookup.
    const RwClump back = RwReadShape("tree.RWX");
    ASSERT_NE(back, 0u) << (logLines().empty() ? "" : logLines().back());
    expectSameTree(clump(tree), clump(back));
    // Comparing the texts covers the advance width line too, which expectSameTree leaves out.
    EXPECT_EQ(modelText(clump(back)), modelText(clump(tree)));
}

TEST_F(RwxRoundTripTest, LineThreeHoldsSixWordsAndTheAdvanceWidth) {
    RwClumpBegin();
    RwVertex(-0.01f, 0, 0);
    // The extent along x runs from -0.01 to 0.04, which makes the expected width 0.05.
    RwVertex(0.04f, 0.1f, 0);
    const RwClump glyph = RwClumpEnd();
    ASSERT_EQ(RwWriteShape((folder_ / "065.RWX").c_str(), glyph), 1);
    const std::string text = platform::test::read_bytes(folder_ / "065.RWX");
    // As the 3D text reads it: the third line, six words and a float.
    size_t start = 0;
    // Steps past two newlines, which leaves start at the first character of the third line.
    for (int i = 0; i < 2; ++i) start = text.find('\n', start) + 1;
    const std::string third = text.substr(start, text.find('\n', start) - start);
    char words[6][64];
    float width = -1;
    // Seven conversions mean six words and the number. %63s leaves room for the terminator in each
    // 64-byte word.
    ASSERT_EQ(std::sscanf(third.c_str(), "%63s %63s %63s %63s %63s %63s %f", words[0], words[1], words[2], words[3],
                          words[4], words[5], &width),
              7)
        << third;
    EXPECT_FLOAT_EQ(width, 0.05f);

    // A width read from a model is the one written back, whatever its shape.
    write("narrow.rwx",
          "# any\n# comment\n# model advance width in metres: 0.125\nClumpBegin\nVertex 0 0 0\nClumpEnd\n");
    // This model has a single vertex and so a measured width of 0; finding 0.125 proves that the
    // read value was used. The newline in the search makes sure no further digits follow.
    const RwClump narrow = RwReadShape("narrow.rwx");
    ASSERT_NE(narrow, 0u);
    EXPECT_NE(modelText(clump(narrow)).find("advance width in metres: 0.125\n"), std::string::npos);
}

TEST_F(RwxRoundTripTest, IncludedModelBecomesAPartJoinedThroughTheFrame) {
    write("models/PART.RWX", "ClumpBegin # a tagged block\n  Tag 4\n  Block 1 1 1\nClumpEnd\n");
    write("models/holder.rwx",
          "modelbegin\nclumpbegin\nvertex 0 0 0\ntranslate 1 2 3\nINCLUDE part.rwx\nclumpend\nmodelend\n");
    // The search path holds only the scratch folder, while part.rwx lies in models, so the include
    // is found through the folder of the model that names it. The files also mix the case of
    // keywords and names.
    const RwClump holder = RwReadShape("Models\\Holder.rwx");
    ASSERT_NE(holder, 0u) << (logLines().empty() ? "" : logLines().back());
    const Clump& h = clump(holder);
    ASSERT_EQ(h.children.size(), 1u);
    const Clump& part = *h.children[0];
    EXPECT_EQ(part.tag, 4);
    EXPECT_EQ(part.polygons.size(), 6u);
    // Row 3 of the matrix holds the translation, here the 1 2 3 in force at the include.
    EXPECT_FLOAT_EQ(part.joint.m[3][0], 1);
    EXPECT_FLOAT_EQ(part.joint.m[3][1], 2);
    EXPECT_FLOAT_EQ(part.joint.m[3][2], 3);
    // A block of side 1 reaches from -0.5 to 0.5; an x of 0.5 would mean that the translation had
    // been worked into the vertices.
    EXPECT_FLOAT_EQ(part.vertices[0].position.x, -0.5f) << "the part keeps its own frame";
}

TEST_F(RwxRoundTripTest, AModelThatIncludesItselfIsRefused) {
    // The include is spelt in another case, so the loop must be noticed by the file found and not
    // by the spelling.
    write("loop.rwx", "ClumpBegin\nInclude LOOP.RWX\nClumpEnd\n");
    EXPECT_EQ(RwReadShape("loop.rwx"), 0u);
    EXPECT_EQ(RwGetError(), rwBADFILE);
    ASSERT_FALSE(logLines().empty());
    EXPECT_NE(logLines().back().find("includes itself"), std::string::npos) << logLines().back();
}

TEST_F(RwxRoundTripTest, ATextureThatCannotBeReadIsLeftOffWithALogLine) {
    write("painted.rwx",
          "ClumpBegin\nTexture Missing.BMP\nVertex 0 0 0\nVertex 1 0 0\nVertex 0 1 0\n"
          "Triangle 1 2 3\nClumpEnd\n");
    const RwClump painted = RwReadShape("painted.rwx");
    ASSERT_NE(painted, 0u);
    ASSERT_EQ(clump(painted).polygons.size(), 1u);
    EXPECT_EQ(clump(painted).polygons[0].texture, nullptr);
    // Both pieces must be in the same log line, but that line may stand anywhere in the log.
    bool logged = false;
    for (const std::string& line : logLines())
        logged |= line.find("painted.rwx line 2") != std::string::npos && line.find("Missing.BMP") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace rwl::testing
