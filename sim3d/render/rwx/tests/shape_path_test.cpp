// The model search path: folders in order, '\' read as '/', names matched
// without case, as the Windows-made scene files name their models.
#include <cstring>

#include "sim3d/render/rwx/tests/rwx_fixture.h"

namespace rwl::testing {
namespace {

using ShapePathTest = RwxTest;

const char* kModel = "ClumpBegin\nVertex 0 0 0\nClumpEnd\n";

TEST_F(ShapePathTest, FindsModelsThroughEveryFolderWithoutCaseAndWithBackslashes) {
    write("first/other.rwx", kModel);
    write("Second/Models/Part.RWX", kModel);
    // Blanks around the ';' and a folder name in the wrong case must both be accepted.
    const std::string path = (folder_ / "first").string() + " ; " + (folder_ / "SECOND").string();
    ASSERT_EQ(RwSetShapePath(path.c_str(), 1), 1);
    EXPECT_NE(RwReadShape("models\\part.rwx"), 0u);
    // Found in the first folder, after the blanks around the name are cut.
    EXPECT_NE(RwReadShape("  OTHER.rwx "), 0u);
    EXPECT_EQ(RwReadShape("missing.rwx"), 0u);
    EXPECT_EQ(RwGetError(), rwBADFILE);
    ASSERT_FALSE(logLines().empty());
    EXPECT_NE(logLines().back().find("missing.rwx"), std::string::npos);
}

TEST_F(ShapePathTest, AppendingKeepsTheFirstFolderFirstAndReadingCopiesWhatFits) {
    ASSERT_EQ(RwSetShapePath("C:\\Ko3DSim\\RESOURCE", 1), 1);
    ASSERT_EQ(RwSetShapePath("extra", 2), 1);
    char buffer[64];
    // 19 characters, the ';' and 5 more make 25. The backslashes come back as they were given.
    EXPECT_EQ(RwGetShapePath(buffer, sizeof buffer), 25);
    EXPECT_STREQ(buffer, "C:\\Ko3DSim\\RESOURCE;extra");
    char small[5];
    // Room for 5 takes 4 characters and the terminator, while the result is still the full 25.
    EXPECT_EQ(RwGetShapePath(small, sizeof small), 25);
    EXPECT_STREQ(small, "C:\\K");
    EXPECT_EQ(RwSetShapePath("x", 3), 0);
    EXPECT_EQ(RwGetError(), rwBADARG);
    EXPECT_EQ(RwSetShapePath(nullptr, 1), 0);
}

TEST_F(ShapePathTest, NamesArePreparedInPlaceAsTheReaderPreparesThem) {
    // An array and not a pointer to the literal, because the name is changed in place.
    char name[] = " \tText\\065.RWX \r\n";
    // Twelve characters are left of the name, without the terminator.
    EXPECT_EQ(RwPrepareShapeName(name), 12);
    EXPECT_STREQ(name, "Text/065.RWX");
    char blank[] = "   ";
    EXPECT_EQ(RwPrepareShapeName(blank), 0);
    EXPECT_STREQ(blank, "");
}

}  // namespace
}  // namespace rwl::testing
