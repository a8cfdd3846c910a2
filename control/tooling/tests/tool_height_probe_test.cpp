// The tool-height sensor data in the tool library's file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "control/tooling/tests/tool_test_support.h"
#include "control/tooling/tool_height_probe.h"
#include "control/tooling/tool_library.h"

namespace tool_height_probe_test {

using tooling_test::TempFolder;
using tooling_test::value;

// Exercises the height sensor's position and the per-tool offset records that CToolHeightProbe
// keeps in the tool library's own file. The fixture writes that file, loads the library and then
// the probe, and the tests read records back, change them and compare the file after a save. The
// last test uses a probe that has loaded nothing, to show how offsets are normalised in memory.
const char* kFixture =
    "[Tools]\nHeightSensorPosition=1.5,-2,-3.25\n"
    "[Tool01]\nType=1\nHeightSensorInfo=0,0,0,0\n"
    "[Tool02]\nType=1\nHeightSensorInfo=2,0,0,0.25\n"
    "[Tool03]\nType=1\nHeightSensorInfo=0,0.2,-0.1,0\n"
    "[Tool04]\nType=1\nHeightSensorInfo=1,0.5\n"
    "[Tool05]\nHeightSensorInfo=0,0.2,0,0\n"
    "[Tool06]\nType=2\n";

class SensorData : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("Tools.INI", kFixture);
        ASSERT_EQ(library.Load(folder.file("Tools.INI")), 1);
        // The library has to be loaded first: Tool05 has a sensor record but no Type, so the
        // library does not define it and the probe gives no record for it.
        ASSERT_EQ(probe.Load(library, folder.file("Tools.INI")), 1);
    }
    bool Offsets(int tool, ToolSensorOffsets& out) { return probe.GetToolOffsets(tool, out); }
    TempFolder folder;
    CToolLibrary library;
    CToolHeightProbe probe;
};

TEST_F(SensorData, ReadsPositionAndTheThreeStatesOfATool) {
    double x, y, z;
    ASSERT_TRUE(probe.GetSensorPosition(x, y, z));
    EXPECT_DOUBLE_EQ(x, 1.5);
    EXPECT_DOUBLE_EQ(z, -3.25);
    struct Case {
        int tool;
        bool entry;
        ToolSensorOffsets offsets;
    };
    // Tool01's four zeros come back with the centre-line flag set, not with flags 0, and Tool04
    // counts as unreadable because it has two fields where four are needed.
    const Case cases[] = {
        {1, true, {TSO_CENTERLINE, 0, 0, 0}},         // no offsets: the centre line
        {2, true, {TSO_ORIENT_SPINDLE, 0, 0, 0.25}},  // a quarter turn kept
        {3, true, {0, 0.2, -0.1, 0}},
        {4, false, {}},  // unreadable
        {5, false, {}},  // the tool is not defined
        {6, false, {}},  // no key
    };
    for (const Case& c : cases) {
        ToolSensorOffsets got;
        ASSERT_EQ(Offsets(c.tool, got), c.entry) << c.tool;
        if (c.entry) {
            EXPECT_EQ(got, c.offsets) << c.tool;
        }
    }
    // Turning Tool01's zeros into the centre-line flag while loading does not count as a change.
    EXPECT_FALSE(probe.IsChanged());
}

TEST_F(SensorData, NothingWrittenUnlessChanged) {
    struct stat before {};
    ASSERT_EQ(::stat(folder.file("Tools.INI").c_str(), &before), 0);
    EXPECT_EQ(probe.Save(library, folder.file("Tools.INI")), 1);
    struct stat after {};
    ASSERT_EQ(::stat(folder.file("Tools.INI").c_str(), &after), 0);
    // An equal inode shows that no new file took the old one's place. The stored text also stays
    // 0,0,0,0, where a save that really writes would give 1,0,0,0.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(value(folder, "Tools.INI", "Tool01", "HeightSensorInfo"), "0,0,0,0");
}

TEST_F(SensorData, SaveWritesBackWhatItReadAndDropsWhatNoLongerBelongs) {
    // Centre line on a tool with a record keeps a record {1,0,0,0}; both forms read back the same.
    probe.SetToolOffsets(3, {TSO_CENTERLINE, 0.4, 0.4, 0});
    ToolSensorOffsets got;
    ASSERT_TRUE(Offsets(3, got));
    EXPECT_EQ(got, (ToolSensorOffsets{TSO_CENTERLINE, 0, 0, 0}));
    probe.SetSensorPosition(1, 2, 3);
    // A default CTool is undefined, so this removes tool 2 from the library in memory only. The
    // probe's save then drops that tool's sensor key but leaves its Type in the file.
    CTool undefined;
    library.SetTool(2, undefined);
    ASSERT_EQ(probe.Save(library, folder.file("Tools.INI")), 1);
    EXPECT_FALSE(probe.IsChanged());
    struct Case {
        const char* section;
        const char* expected;
    };
    const Case cases[] = {
        {"Tool01", "1,0,0,0"}, {"Tool02", "<none>"}, {"Tool03", "1,0,0,0"},
        {"Tool04", "<none>"},  {"Tool05", "<none>"}, {"Tool06", "<none>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(folder, "Tools.INI", c.section, "HeightSensorInfo"), c.expected) << c.section;
    EXPECT_EQ(value(folder, "Tools.INI", "Tools", "HeightSensorPosition"), "1,2,3");
    EXPECT_EQ(value(folder, "Tools.INI", "Tool02", "Type"), "1");  // the library's own keys are the library's
}

TEST(SensorDataAlone, SmallOffsetsWithoutOrientationAreTheCentreLine) {
    CToolHeightProbe probe;
    // Offsets of 1e-7 count as zero, and the turn of 0.5 is dropped because the orient flag is not
    // set, which leaves the plain centre-line record.
    probe.SetToolOffsets(7, {0, 1e-7, -1e-7, 0.5});
    ToolSensorOffsets got;
    ASSERT_TRUE(probe.GetToolOffsets(7, got));
    EXPECT_EQ(got, (ToolSensorOffsets{TSO_CENTERLINE, 0, 0, 0}));
    probe.SetToolOffsets(8, {TSO_ORIENT_SPINDLE, 0, 0, 0.5});
    ASSERT_TRUE(probe.GetToolOffsets(8, got));
    EXPECT_EQ(got.Flags, TSO_ORIENT_SPINDLE);
    double x = 9, y = 9, z = 9;
    // With no position known the call returns false but still writes its outputs: x goes from 9 to
    // 0.
    EXPECT_FALSE(probe.GetSensorPosition(x, y, z));
    EXPECT_EQ(x, 0);
}

}  // namespace tool_height_probe_test
