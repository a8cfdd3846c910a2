// The tool library and its file: what a file reads as, what a save writes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "control/tooling/tests/tool_test_support.h"
#include "control/tooling/tool_library.h"
#include "control/tooling/tool_texts.h"

namespace tool_library_test {

using tooling_test::TempFolder;
using tooling_test::value;

// Pins down how CToolLibrary reads its file, corrects odd values and writes them back, and how a
// CTool describes itself in text. The fixture loads one file full of edge cases, such as a zero
// and a negative diameter, an unknown material and a wrong tool count, and each of its tests
// starts from a newly written copy. The save tests compare the resulting file by key, by text and
// by inode. The later tests need no such file: one starts from a library whose file does not
// exist, and the others build single tools.
const char* kFixture =
    "[ToolMaterials]\nToolMaterialCount=2\n"
    "[Tools]\nShaftHeight=1.5\nToolCount=20\n"
    "[Material01]\nName=Carbide\nCategory=1\nFactor=2.5\n"
    "[Material02]\nName=Cobalt\nCategory=7\n"
    "[Tool00]\nType=4\nMatl=Carbide\nDesc=Probe\nDiam=0.5\nHeight=3\nStation=4\n"
    "[Tool01]\nType=1\nMatl=carbide\nDesc=Quarter\nDiam=0.25\nDiamOffset=0.01\nHeight=0.123456789\n"
    "Station=2\nTeeth=4\nExtra1=0\nExtra2=0\n"
    "[Tool02]\nType=2\nMatl=Cobalt\nDiam=0\nHeight=-0.75\n"
    "[Tool42]\nType=3\nMatl=Steel\nDiam=-1\nExtra1=0.03\n"
    "[Tool99]\nType=5\nMatl=Cobalt\nDiam=0.125\nExtra1=5\nExtra2=0.5\n";

class ToolLibraryFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("Tools.INI", kFixture);
        ASSERT_EQ(library.Load(folder.file("Tools.INI")), 1);
    }
    TempFolder folder;
    CToolLibrary library;
};

TEST_F(ToolLibraryFile, ReadsEveryToolSlotWhateverToolCountSays) {
    // The file says ToolCount=20, but that is no limit: the slots run from 0 to 99, so Tool42 and
    // Tool99 are read as well.
    EXPECT_EQ(library.ToolCount(), 100);
    EXPECT_EQ(library.GetTool(99).Type, TOOL_TAPERED_END_MILL);
    EXPECT_EQ(library.GetTool(42).Type, TOOL_BULL_MILL);
    EXPECT_FALSE(library.IsToolDefined(3));
    EXPECT_DOUBLE_EQ(library.GetShaftHeight(), 1.5);
    ASSERT_EQ(library.MaterialCount(), 2);
    EXPECT_EQ(library.GetMaterial(0)->Category, 1);
    EXPECT_DOUBLE_EQ(library.GetMaterial(0)->Factor, 2.5);
    EXPECT_EQ(library.GetMaterial(1)->Category, 0);  // only 0 and 1 are categories
    // Material02 has no Factor key, so it gets the default of 1.0.
    EXPECT_DOUBLE_EQ(library.GetMaterial(1)->Factor, 1.0);
    // Corrections made while loading, such as category 7 becoming 0, do not mark the library as
    // modified.
    EXPECT_FALSE(library.IsModified());
}

TEST_F(ToolLibraryFile, ReferenceToolStaysWhatItIsAtStationAndHeightZero) {
    // The file gives tool 0 the description Probe, height 3 and station 4. Loading overrides these
    // three but keeps its type, a drill.
    const CTool reference = library.GetTool(0);
    EXPECT_EQ(reference.Type, TOOL_DRILL);
    EXPECT_EQ(reference.Station, 0);
    EXPECT_EQ(reference.Height, 0);
    EXPECT_EQ(reference.Desc, "None/Reference");
    EXPECT_FALSE(library.SetToolHeight(0, 2.0));
    EXPECT_EQ(library.GetTool(0).Height, 0);
}

TEST_F(ToolLibraryFile, DiameterNeverBelowTheMinimum) {
    // Tool02 has diameter 0 and Tool42 has -1; both are raised to the minimum instead of being
    // rejected.
    EXPECT_DOUBLE_EQ(library.GetTool(2).Diam, kMinToolDiameter);
    EXPECT_DOUBLE_EQ(library.GetTool(42).Diam, kMinToolDiameter);
}

TEST_F(ToolLibraryFile, SaveWritesWhatTheFileFormatAsks) {
    CTool gone = library.GetTool(42);
    gone.Type = TOOL_UNDEFINED;
    library.SetTool(42, gone);
    // Set by hand so that the check after the save shows that Save clears the flag.
    library.SetModified(true);
    ASSERT_EQ(library.Save(folder.file("Tools.INI")), 1);
    EXPECT_FALSE(library.IsModified());
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // Numbers are written with six significant digits, so height 0.123456789 becomes 0.123457 and
    // the minimum diameter 1e-05. Values corrected on load are written in corrected form, as with
    // ToolCount 20 becoming 100.
    const Case cases[] = {
        {"Tools", "ToolCount", "100"},        {"ToolMaterials", "ToolMaterialCount", "2"},
        {"Material02", "Category", "0"},      {"Tool02", "Diam", "1e-05"},
        {"Tool01", "Height", "0.123457"},     {"Tool01", "Matl", "carbide"},
        {"Tool00", "Desc", "None/Reference"}, {"Tool00", "Height", "0"},
        {"Tool42", "Type", "<none>"},  // an undefined tool has no section
        {"Tool99", "Extra2", "0.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(folder, "Tools.INI", c.section, c.key), c.expected) << c.section << " " << c.key;
    const std::string text = folder.read("Tools.INI");
    const std::size_t section = text.find("[Tool01]");
    ASSERT_NE(section, std::string::npos);
    // The cut ends just before the newline that precedes the next section, so the expected text
    // has no final newline. It fixes the order of the keys and shows that zero extras are written
    // too.
    EXPECT_EQ(text.substr(section, text.find("\n[", section) - section),
              "[Tool01]\nType=1\nMatl=carbide\nDesc=Quarter\nDiam=0.25\nDiamOffset=0.01\nHeight=0.123457\n"
              "Station=2\nTeeth=4\nExtra1=0\nExtra2=0");

    CToolLibrary again;
    ASSERT_EQ(again.Load(folder.file("Tools.INI")), 1);
    EXPECT_FALSE(again.IsToolDefined(42));
    // A slot without a section still holds the minimum diameter, not 0.
    EXPECT_EQ(again.GetTool(42).Diam, kMinToolDiameter);
}

TEST_F(ToolLibraryFile, SaveReplacesTheFileOnceAndReportsAFailure) {
    struct stat before {};
    ASSERT_EQ(::stat(folder.file("Tools.INI").c_str(), &before), 0);
    // Nothing was modified since the load, yet Save still writes: unlike the sensor probe's save,
    // it does not depend on a change.
    ASSERT_EQ(library.Save(folder.file("Tools.INI")), 1);
    struct stat after {};
    ASSERT_EQ(::stat(folder.file("Tools.INI").c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed into place

    library.SetModified(true);
    // Both a path in a folder that does not exist and an empty path make Save return 0. The
    // modified flag stays set, so the changes still count as unsaved.
    EXPECT_EQ(library.Save(folder.file("missing/Tools.INI")), 0);
    EXPECT_EQ(library.Save(""), 0);
    EXPECT_TRUE(library.IsModified());
}

TEST_F(ToolLibraryFile, MaterialsAndHeights) {
    EXPECT_EQ(library.FindMaterial("CARBIDE")->Name, "Carbide");
    EXPECT_FALSE(library.FindMaterial("Steel"));
    EXPECT_EQ(library.ValidateMaterials(), CToolLibrary::kUndefinedMaterial);  // tool 42 names "Steel"
    // Material names are compared without regard to case, so cobalt is a duplicate of Cobalt and
    // is refused.
    EXPECT_FALSE(library.AddMaterial({"cobalt", 0, 1.0}));
    EXPECT_TRUE(library.AddMaterial({"Steel", 0, 1.0}));
    // Tool 42 was the one naming a missing material, so adding Steel clears the last error bit.
    EXPECT_EQ(library.ValidateMaterials(), 0u);

    // The drawing allowance: shaft height plus the deepest negative height.
    EXPECT_DOUBLE_EQ(library.GetDrawingHeight(), 1.5 + 0.75);
    EXPECT_TRUE(library.SetToolHeight(1, -2.0));
    // Tool 1 at -2.0 is now deeper than tool 2 at -0.75. Only the deepest counts, so the result is
    // 1.5 + 2.0.
    EXPECT_DOUBLE_EQ(library.GetDrawingHeight(), 3.5);
    EXPECT_FALSE(library.SetToolHeight(3, 1.0));  // undefined
    EXPECT_FALSE(library.SetToolHeight(100, 1.0));
    // Neither the added material nor the new height sets the flag; a caller who wants the change
    // noted calls SetModified.
    EXPECT_FALSE(library.IsModified());
}

TEST(ToolLibraryEmpty, NoFileNoMaterialsAndNoReferenceTool) {
    TempFolder folder;
    CToolLibrary library;
    // A missing file is not a failure: Load returns 1 and the library holds its defaults.
    ASSERT_EQ(library.Load(folder.file("Tools.INI")), 1);
    // The reference tool names a material the library lacks.
    EXPECT_EQ(library.ValidateMaterials(), CToolLibrary::kNoMaterials | CToolLibrary::kUndefinedMaterial);
    const CTool reference = library.GetTool(0);
    EXPECT_EQ(reference.Type, TOOL_END_MILL);
    EXPECT_EQ(reference.Matl, "High Speed Steel");
    EXPECT_DOUBLE_EQ(reference.Diam, 0.25);
    EXPECT_EQ(reference.Teeth, 1);
    // No tool has a negative height here, so this is the default shaft height alone.
    EXPECT_DOUBLE_EQ(library.GetDrawingHeight(), 1.0);

    // A copy is independent of its original.
    CToolLibrary copy(library);
    CTool tool;
    tool.Set(TOOL_DRILL, "High Speed Steel", "", 0.2, 0, 1, 1, 2, 0, 0);
    copy.SetTool(5, tool);
    EXPECT_TRUE(copy.IsToolDefined(5));
    EXPECT_FALSE(library.IsToolDefined(5));
    library = copy;
    EXPECT_TRUE(library.IsToolDefined(5));
}

// Every text of a tool names its kind as a machinist does.
TEST(ToolDescription, KindsReadAsMachinistsNameThem) {
    const std::pair<int, const char*> kinds[] = {{TOOL_END_MILL, "End Mill"},
                                                 {TOOL_BALL_MILL, "Ball Nose Mill"},
                                                 {TOOL_BULL_MILL, "Bull Nose Mill"},
                                                 {TOOL_DRILL, "Drill"},
                                                 {TOOL_TAPERED_END_MILL, "Tapered End Mill"}};
    for (auto [type, name] : kinds) {
        EXPECT_STREQ(tool_type_name(type), name);
        CTool tool;
        tool.Set(type, "", "", 0.25, 0, 1, 1, 2, 0.05, 0.5);
        std::string text;
        tool.GetDescription(text, false);
        // The kind is the first line of the long description; the sizes follow on lines of their
        // own.
        EXPECT_EQ(text.substr(0, text.find('\n')), name);
        tool.GetShortDescription(text, false);
        EXPECT_EQ(text, std::string("0.25\" ") + name);
    }
    EXPECT_STREQ(tool_type_name(TOOL_UNDEFINED), "Undefined");
    // The count is one past the last type and gives an empty string, not a null pointer.
    EXPECT_STREQ(tool_type_name(TOOL_TYPE_COUNT), "");
}

TEST(ToolDescription, TextsByTypeInInchesOrMillimetres) {
    CTool tool;
    std::string text = "unchanged";
    // For a type outside the known ones GetDescription leaves the caller's string untouched, so it
    // must not be relied on to clear old text.
    tool.Type = 9;
    tool.GetDescription(text, false);
    EXPECT_EQ(text, "unchanged");
    // After the two texts come diameter 0.5 and a 0, then height 1, station 3, 4 teeth and the
    // corner radius 0.1, as the description below shows.
    tool.Set(TOOL_BULL_MILL, "", "", 0.5, 0, 1, 3, 4, 0.1, 0);
    tool.GetDescription(text, false);
    EXPECT_EQ(text, "Bull Nose Mill\nHeight: 1\nDiameter: 0.5\nCorner Radius: 0.1\nStation: 3\n# Teeth: 4");
    tool.GetShortDescription(text, true);
    // The second argument selects millimetres; the stored size is in inches, and 0.5 * 25.4 =
    // 12.7.
    EXPECT_EQ(text, "12.7mm Bull Nose Mill");
    tool.Type = TOOL_DRILL;
    tool.GetShortDescription(text, false);
    EXPECT_EQ(text, "0.5\" Drill");
    tool.Clear();
    tool.GetShortDescription(text, false);
    // Clear makes the type undefined, and the short text then carries no size.
    EXPECT_EQ(text, "Undefined Tool");
}

}  // namespace tool_library_test
