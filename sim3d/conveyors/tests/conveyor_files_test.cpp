// Conveyor sections of scene files: the written keys, a save and load that
// give the same file, the ten-conveyor limit and "NULL" entries.
#include <gtest/gtest.h>

#include "platform/profile/profile.h"
#include "sim3d/conveyors/conveyor_files.h"
#include "sim3d/conveyors/tests/conveyor_fixture.h"

namespace ko3d::test {
namespace {

using ConveyorFileTest = ConveyorFixture;

std::string key(const std::string& section, const std::string& name, const std::string& file) {
    return platform::get_private_profile_string(section, name, "(none)", file);
}

TEST_F(ConveyorFileTest, SavedKeysCarryTheFormatsAndCycleTime) {
    ASSERT_NE(place(kLoop, 1.5f, -0.5f), 0u);
    const std::string file = write_file("line.O2B", "[Conveyers]\nDefaultSpeed=0.2\n");
    ASSERT_TRUE(SaveConveyers(context, file));
    EXPECT_EQ(key("General", "NumConveyers", file), "1");
    EXPECT_EQ(key("Conveyer0", "Width", file), "0.200000");
    EXPECT_EQ(key("Conveyer0", "Radius", file), "0.300000");
    // 3 m of straights and four quarter turns of 6 x sqrt((R - R cos 15)^2 + (R - R sin 15)^2) = 1.33553 each.
    EXPECT_EQ(key("Conveyer0", "CycleTime", file), "41.71");
    EXPECT_EQ(key("Conveyer0", "Direction", file), "0");
    EXPECT_EQ(key("Conveyer0", "Basic", file), "Belt,CNV,40,0,0,1.500000,-0.500000");
    EXPECT_EQ(key("Conveyer0", "Parts", file), "8");
    EXPECT_EQ(key("Conveyer0", "Part1", file), "4,1.000000");
    EXPECT_EQ(key("Conveyer0", "NumCTRLPt", file), "3");
    EXPECT_EQ(key("Conveyer0", "CTRLPt1", file), "1.300000,-0.800000,2");
}

TEST_F(ConveyorFileTest, SaveLoadSaveGivesTheSameFile) {
    ASSERT_NE(place(kLoop, 1.5f, -0.5f), 0u);
    ASSERT_NE(place("Small 41 nolegs=1 dir=2 radius=0.25 parts=2,1,0,3 points=0.1:0.1:5", -2, 1), 0u);
    const std::string first = write_file("a.O2B", "");
    ASSERT_TRUE(SaveConveyers(context, first));
    objectsHost.notices.clear();
    ResetScene(context, first);
    ASSERT_EQ(LoadConveyers(context, first), 1);
    EXPECT_EQ(conveyors_created(), (std::vector<std::intptr_t>{40, 41}));
    ASSERT_NE(RwFindTaggedClump(FindObjectByIntID(context, 41), 5), 0u);
    const std::string second = write_file("b.O2B", "");
    ASSERT_TRUE(SaveConveyers(context, second));
    EXPECT_EQ(read_file(second), read_file(first));
    // Saving fewer conveyors leaves no section of the ones gone.
    DestroySceneObject(FindObjectByIntID(context, 41));
    ASSERT_TRUE(SaveConveyers(context, second));
    EXPECT_EQ(key("Conveyer1", "Width", second), "(none)");
    EXPECT_EQ(key("General", "NumConveyers", second), "1");
}

std::string section(int n, const std::string& width = "0.2") {
    const std::string id = std::to_string(100 + n);
    return "[Conveyer" + std::to_string(n) + "]\nWidth=" + width + "\nRadius=0.3\nDirection=0\nBasic=C" + id +
           ",CNV," + id + ",0,0," + std::to_string(n) + ",0\nParts=4\nPart0=0,0\nPart1=3,0\nPart2=2,0\nPart3=1,0\n"
           "NumCTRLPt=1\nCTRLPt0=0.3,0,1\n";
}

TEST_F(ConveyorFileTest, AtMostTenLoadAndNullEntriesSkipOrStayEmpty) {
    std::string text = "[General]\nNumConveyers=12\n";
    for (int n = 0; n < 12; ++n) text += section(n);
    ASSERT_EQ(LoadConveyers(context, write_file("many.O2B", text)), 1);
    EXPECT_EQ(conveyors_created().size(), 10u);
    EXPECT_EQ(FindObjectByIntID(context, 110), 0u);

    objectsHost.notices.clear();
    ResetScene(context, "*.O2B");
    // A "NULL" width skips its section; a "NULL" control point is (0, 0)
    // without a station; a "NULL" part item adds nothing, so conveyor 2's
    // path no longer closes and loading stops there.
    std::string one = section(1), two = section(2);
    one.replace(one.find("CTRLPt0=0.3,0,1"), 15, "CTRLPt0=NULL");
    two.replace(two.find("Part1=3,0"), 9, "Part1=NULL");
    text = "[General]\nNumConveyers=4\n" + section(0, "NULL") + one + two + section(3);
    EXPECT_EQ(LoadConveyers(context, write_file("nulls.O2B", text)), 0);
    EXPECT_EQ(conveyors_created(), std::vector<std::intptr_t>{101});
    EXPECT_EQ(RwFindTaggedClump(FindObjectByIntID(context, 101), 1), 0u);
    EXPECT_EQ(LoadConveyers(context, write_file("none.O2B", "[General]\nNumConveyers=0\n")), 0);
}

}  // namespace
}  // namespace ko3d::test
