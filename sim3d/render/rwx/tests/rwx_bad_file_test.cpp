// Broken or truncated model files: nothing is made, the error is rwBADFILE
// and the log names the file and the line at fault.
#include <iterator>

#include "sim3d/render/rwx/tests/rwx_fixture.h"

namespace rwl::testing {
namespace {

using RwxBadFileTest = RwxTest;

struct BadFile {
    const char* what;
    const char* text;
    int line;  // the line the log names
};

TEST_F(RwxBadFileTest, EachBrokenFileGivesNothingAndALogLineNamingItsLine) {
    const BadFile files[] = {
        {"empty", "", 0},
        {"comments only", "# nothing\n\n", 2},
        {"unknown statement", "ClumpBegin\nVertex 0 0 0\nFrobnicate 1\nClumpEnd\n", 3},
        {"truncated inside a clump", "ClumpBegin\nVertex 0 0 0\nClumpBegin\nVertex 1 0", 4},
        {"truncated inside the bracket", "ModelBegin\nClumpBegin\nClumpEnd\n", 3},
        {"too few values", "ClumpBegin\nVertex 0 0\nClumpEnd\n", 2},
        {"not a number", "ClumpBegin\nVertex 0 zero 0\nClumpEnd\n", 2},
        {"infinite number", "ClumpBegin\nVertex 0 1e60 0\nClumpEnd\n", 2},
        {"vertex number past the end", "ClumpBegin\nVertex 0 0 0\nVertex 1 0 0\nTriangle 1 2 3\nClumpEnd\n", 4},
        {"statement outside a clump", "Color 1 0 0\nClumpBegin\nClumpEnd\n", 1},
        {"end without a begin", "ClumpEnd\n", 1},
        {"a second top clump", "ClumpBegin\nClumpEnd\nClumpBegin\nClumpEnd\n", 3},
        {"polygon count that does not match", "ClumpBegin\nVertex 0 0 0\nPolygon 4 1 1 1\nClumpEnd\n", 3},
        {"cylinder of two sides", "ClumpBegin\nCylinder 1 1 1 2\nClumpEnd\n", 2},
        {"geometry sampling of 3", "ClumpBegin\nGeometrySampling 3\nClumpEnd\n", 2},
        {"uv before any polygon", "ClumpBegin\nPolygonUV 0 0 0 1 1 1 1 0\nClumpEnd\n", 2},
        {"frame beyond the floats", "ClumpBegin\nScale 1e30 1 1\nScale 1e30 1 1\nVertex 1 0 0\nClumpEnd\n", 4},
        {"rotation without an axis", "ClumpBegin\nRotate 0 0 0 90\nClumpEnd\n", 2},
        {"include of a missing model", "ClumpBegin\nInclude nowhere.rwx\nClumpEnd\n", 2},
        {"include of a broken model", "ClumpBegin\nInclude broken.rwx\nClumpEnd\n", 2},
    };
    // Has to exist before the loop, because the last row of the table includes it. That row
    // expects the final log line to name the including file, not this one.
    write("broken.rwx", "ClumpBegin\n");
    std::string deep;
    // Each ClumpBegin has its own line, so line n opens level n: 256 levels are accepted and the
    // 257th is refused.
    for (int i = 0; i < 100000; ++i) deep += "ClumpBegin\n";
    for (int i = 0; i < 100000; ++i) deep += "ClumpEnd\n";
    // Holds only a pointer into deep, which must stay alive and unchanged until the loop is over.
    const BadFile tooDeep{"clumps nested far too deep", deep.c_str(), 257};
    std::vector<BadFile> all(std::begin(files), std::end(files));
    all.push_back(tooDeep);
    for (const BadFile& bad : all) {
        SCOPED_TRACE(bad.what);
        write("bad.rwx", bad.text);
        // Each case starts with an empty log, so a line from the case before cannot satisfy the
        // checks.
        log_->clear();
        EXPECT_EQ(RwReadShape("bad.rwx"), 0u);
        EXPECT_EQ(RwGetError(), rwBADFILE);
        const std::vector<std::string> lines = logLines();
        ASSERT_FALSE(lines.empty());
        const std::string expected = "bad.rwx line " + std::to_string(bad.line) + ":";
        EXPECT_NE(lines.back().find(expected), std::string::npos) << lines.back();
    }
}

TEST_F(RwxBadFileTest, AFailedReadLeavesTheCallersOpenClumpAsItWas) {
    // Stops with two clumps open and the colour green, the two things that could leak into the
    // caller's clump.
    write("bad.rwx", "ClumpBegin\nColor 0 1 0\nClumpBegin\n");
    ASSERT_EQ(RwClumpBegin(), 1);
    RwSetColor(1, 0, 0);
    EXPECT_EQ(RwReadShape("bad.rwx"), 0u);
    RwVertex(0, 0, 0);
    RwVertex(1, 0, 0);
    RwVertex(0, 1, 0);
    EXPECT_EQ(RwTriangle(1, 2, 3), 1);
    // The caller's vertices were numbered 1 to 3, so the triangle above also shows that no vertex
    // of the failed file was left in this clump.
    const Clump& mine = clump(RwClumpEnd());
    EXPECT_EQ(mine.vertices.size(), 3u);
    EXPECT_FLOAT_EQ(mine.polygons[0].colour.g, 0) << "the reader's colour stayed in the reader";
    EXPECT_EQ(RwClumpEnd(), 0u) << "the reader left no clump open";
}

TEST_F(RwxBadFileTest, WritingIntoAMissingFolderFailsAndLogsTheFile) {
    RwClumpBegin();
    const RwClump c = RwClumpEnd();
    const std::string file = (folder_ / "no/such/folder/x.rwx").string();
    EXPECT_EQ(RwWriteShape(file.c_str(), c), 0);
    EXPECT_EQ(RwGetError(), rwBADFILE);
    ASSERT_FALSE(logLines().empty());
    EXPECT_NE(logLines().back().find("x.rwx"), std::string::npos);
    // The folder is still missing, yet the error is the bad handle, because the clump is looked up
    // before the name is used.
    EXPECT_EQ(RwWriteShape(file.c_str(), 0x1fffffffu), 0);
    EXPECT_EQ(RwGetError(), rwBADHANDLE);
}

}  // namespace
}  // namespace rwl::testing
