// The line file's settings, its command log and the registration of its
// robots.
#include <gtest/gtest.h>

#include "sim3d/line/tests/line_fixture.h"

namespace ko3d::test {
namespace {

using LineFileTest = LineFixture;

// Without a [General] section both step counts go from the 1 of an unloaded state to 2, so loading
// applies defaults of its own. The cut names and the missing number show that bad list rows are
// shortened or filled with zero, not rejected.
TEST_F(LineFileTest, SettingsDefaultWithoutGeneralAndListsReadBounded) {
    EXPECT_FLOAT_EQ(line_state(context).renderSteps, 1);  // no line file loaded yet
    EXPECT_FLOAT_EQ(line_state(context).gripperSteps, 1);
    // Both long names exceed the 11 characters an item holds, and Pt2 gives two numbers where
    // three are read, so the reader's limits are met in one load.
    ASSERT_EQ(load("a.O2B", "[AbovePoints]\nNumItems=2\nPt1=AVERYLONGDEVICENAME 0.1 0.2 0.3\nPt2=CNC1 0 0.05\n"
                            "[ApproachAngle]\nGeneral=45\nNumItems=2\nOb1=LATHE\nOb2=TOOLONGNAMEFORIT\n"),
              1);
    const LineState& line = line_state(context);
    EXPECT_FLOAT_EQ(line.renderSteps, 2);
    EXPECT_FLOAT_EQ(line.gripperSteps, 2);
    EXPECT_FLOAT_EQ(line.generalApproachHeight, 0.08f);
    EXPECT_FLOAT_EQ(line.generalApproachAngle, 45);
    ASSERT_EQ(line.abovePoints.size(), 2u);
    EXPECT_STREQ(line.abovePoints[0].name, "AVERYLONGDE");  // 11 characters, never past the item
    EXPECT_FLOAT_EQ(line.abovePoints[0].delta[2], 0.3f);
    EXPECT_STREQ(line.abovePoints[1].name, "CNC1");
    EXPECT_FLOAT_EQ(line.abovePoints[1].delta[2], 0);  // a missing number reads 0
    ASSERT_EQ(line.approachAngles.size(), 2u);
    EXPECT_STREQ(line.approachAngles[1].name, "TOOLONGNAME");
    // Calling front() on an empty list is undefined, so this must stop the test before the next
    // line.
    ASSERT_FALSE(objectsHost.replies.empty());
    EXPECT_EQ(objectsHost.replies.front(), "LINEMSG Loading from " + path + "...");
    // Loading again replaces the lists.
    ASSERT_EQ(load("b.O2B", "[General]\nRenderSteps=5\n"), 1);
    // The same context is loaded twice, so this value and the empty list below can only come from
    // the second file.
    EXPECT_FLOAT_EQ(line_state(context).renderSteps, 5);
    EXPECT_TRUE(line_state(context).abovePoints.empty());
}

// The second load runs on the context the first one left with logging on, so the zeros checked
// there prove that a failed open switches it off again.
TEST_F(LineFileTest, CommandLogGetsItsHeaderOrAMessage) {
    const std::string log = (folder / "cim.log").string();
    ASSERT_EQ(load("log.O2B", "[LogFile]\nMessageToErrorFile=1\nErrorFile=" + log + "\n"), 1);
    const std::string header = read_file(log);
    const std::string start = "\n CIM Simulation  File: " + path + ", Time: ";
    // Only the start is compared, because the time that follows differs on each run.
    EXPECT_EQ(header.substr(0, start.size()), start);
    EXPECT_EQ(header.back(), '\n');  // the ctime text's own
    EXPECT_EQ(line_state(context).commandLog, 1);
    EXPECT_EQ(context.logEnabled, 1);

    // The folders on this path are not created here, so the log cannot be opened. The load itself
    // must still return 1, and the failure is seen only in the two flags and the message box.
    const std::string bad = (folder / "no" / "such" / "cim.log").string();
    ASSERT_EQ(load("bad.O2B", "[LogFile]\nMessageToErrorFile=1\nErrorFile=" + bad + "\n"), 1);
    EXPECT_EQ(line_state(context).commandLog, 0);
    EXPECT_EQ(context.logEnabled, 0);
    ASSERT_FALSE(objectsHost.boxes.empty());
    EXPECT_NE(objectsHost.boxes.back().text.find("Cannot write log file " + bad), std::string::npos);
}

// The three rows cover a listed time of 0, a listed time of 1500 and an object that is no robot.
// The table has an id and is found in the scene, but it takes no entry, hence two robots from
// three rows.
TEST_F(LineFileTest, RobotsRegisterWithTheirTimesAndStartJoints) {
    ASSERT_EQ(load("robots.O2B", "[Robots]\nKO9=0\nKO4=1500\n[Objects]\nCount=3\n"
                                 "OB1=R1,KO9,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
                                 "OB2=R2,KO4,2,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
                                 "OB3=T3,TABLE,3,0,2,0,0,0,1,1,1,0,0,0,0,0,0,0,0,0,0\n"),
              1);
    ASSERT_EQ(line_state(context).robots.count, 2);
    const CimRobotEntry& ko9 = entry(0);
    EXPECT_EQ(ko9.timePerMove, 2000);  // listed with 0
    EXPECT_EQ(ko9.baseTimePerMove, 2000);
    EXPECT_FLOAT_EQ(ko9.joints[0], 0);
    EXPECT_FLOAT_EQ(ko9.joints[1], -90);
    EXPECT_FLOAT_EQ(ko9.joints[2], 75);
    EXPECT_FLOAT_EQ(ko9.joints[3], 90);
    EXPECT_EQ(ko9.gripperOpen, 1);
    EXPECT_NE(ko9.basePart, 0u);
    EXPECT_NE(ko9.links[4], 0u);
    EXPECT_EQ(entry(1).timePerMove, 1500);
    EXPECT_FLOAT_EQ(entry(1).joints[1], -120);
    // The ids are the third field of the rows. The addresses are compared, so the lookup must
    // return the table's own entry and not a copy.
    EXPECT_EQ(FindCimRobotEntry(context, FindObjectByIntID(context, 2)), &entry(1));
    EXPECT_EQ(FindCimRobotEntry(context, FindObjectByIntID(context, 3)), nullptr);
}

// The ids run from 1 to 25, so robot 24 is the last with an entry and robot 25 the first without
// one. Running out of entries must not fail the load.
TEST_F(LineFileTest, TwentyFiveRobotsRegisterTheFirstTwentyFour) {
    ASSERT_EQ(load("many.O2B", robot_rows("KO9", 25)), 1);
    EXPECT_EQ(line_state(context).robots.count, 24);
    EXPECT_NE(FindObjectByIntID(context, 25), 0u);  // shown all the same
    EXPECT_EQ(FindCimRobotEntry(context, FindObjectByIntID(context, 25)), nullptr);
    EXPECT_NE(FindCimRobotEntry(context, FindObjectByIntID(context, 24)), nullptr);
    // The scene's reset empties the table.
    ResetScene(context, "*.O2B");
    EXPECT_EQ(line_state(context).robots.count, 0);
}

}  // namespace
}  // namespace ko3d::test
