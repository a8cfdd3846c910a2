// emuldoc as its users call it: a file's blocks, the program list, keys
// played on the simulated mill, and bad arguments.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "control/kernel/tests/control_test_support.h"
#include "platform/testing/run_command.h"

#ifdef EMULDOC_PATH

namespace {

class EmuldocTest : public ::testing::Test {
protected:
    // A fixture is built anew for each test, so runs within one test share the folder while
    // separate tests never do. A tool that hangs is ended after 60 seconds.
    platform::test::ToolRun Run(const std::string& args) {
        return platform::test::run_tool(EMULDOC_PATH, args, {.seconds = 60, .environment = {}, .keepErrors = true});
    }
    std::string Emul() { return platform::test::shell_quoted(folder.file("FANUC21")); }
    control_test::TempFolder folder;
};

TEST_F(EmuldocTest, PrintsAFilesBlocks) {
    folder.write("p.nc", "N10G01X1.5Y-2 (CUT)\nG01 X1 ; FEED\n");
    const auto run = Run("--blocks " + platform::test::shell_quoted(folder.file("p.nc")));
    EXPECT_EQ(run.status, 0);
    // The match is exact, spacing included: words written together are split, a bracketed comment
    // keeps its closing bracket tight as "( CUT)", and text after a semicolon becomes "( FEED )".
    EXPECT_EQ(run.out, "N10 G01 X1.5 Y-2 ( CUT) ;\nG01 X1 ( FEED ) ;\n");
}

TEST_F(EmuldocTest, PlaysKeysAndListsTheProgramItMade) {
    const auto run = Run("--emul " + Emul() + " --homed --keys 1247,1247,1205,1234");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("start: mode MEM screen 0"), std::string::npos) << run.out;
    // The text spans a line break, so the alarm has to come directly under the state line of key
    // 1247; either of its two presses can satisfy the search.
    EXPECT_NE(run.out.find("1247: mode MEM screen 5 lamps 1201 1233 1242 1246 1247 alarms 32\n"
                           "  alarm: Unable to continue until the E-Stop is released !"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("1234: mode JOG screen 5 lamps 1205 1214 1234"), std::string::npos) << run.out;
    // This is a second process on the same folder, so it lists O0001 only if the first run left
    // the program on disk.
    const auto list = Run("--emul " + Emul() + " --programs");
    EXPECT_EQ(list.out, "O0001\n");
}

TEST_F(EmuldocTest, UnhomedMillStartsInHomeAndReferences) {
    // Without --homed the start mode is HOME; the idle entry gets its own state line, which must
    // show JOG.
    const auto run = Run("--emul " + Emul() + " --keys 1238,idle");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("start: mode HOME"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("alarm: Reference Machine !"), std::string::npos);
    EXPECT_NE(run.out.find("idle: mode JOG"), std::string::npos) << run.out;
}

TEST_F(EmuldocTest, RefusesBadArguments) {
    EXPECT_EQ(Run("--frobnicate").status, 2);
    // Digits lead here, so reading just the 12 and dropping the rest would fail this check.
    EXPECT_EQ(Run("--emul " + Emul() + " --keys 12x4").status, 2);
}

}  // namespace

#endif
