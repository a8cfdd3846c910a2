// Demonstration scripts on the test clock: a scene load in its file's
// mode, a timed wait, a command and the loop back; a missing script; lines
// longer than a script line holds.
#include <gtest/gtest.h>

#include "sim3d/scene/demo_script.h"
#include "sim3d/scene/environment.h"
#include "sim3d/scene/scene_files.h"
#include "sim3d/scene/tests/scene_fixture.h"

namespace ko3d::test {
namespace {

class DemoScriptTest : public SceneFixture {
protected:
    void TearDown() override {
        CloseDemoScript();
        FreeEnvironment(context);
        SceneFixture::TearDown();
    }
};

TEST_F(DemoScriptTest, LoadWaitCommandAndResetLoop) {
    const std::string cell =
        write_file("demo.3DC", "[General]\nFloorIsPicture=0\nShowGround=0\n[Objects]\nCount=1\nOB1=B1,BOX,1,0\n");
    // A script names its file in one word, as its format has it.
    if (cell.find(' ') != std::string::npos) GTEST_SKIP() << "the temporary folder's path holds a space: " << cell;
    const std::string script = write_file("loop.DMO", "LOADFILE " + cell + "\nDELAY 3\n\nINIT 1 2\nRESET\n");
    engine().mode = kModeKelvast;
    ASSERT_EQ(SimLoad3DFile(script), 1);  // a script is opened, not stored as the scene
    EXPECT_TRUE(IsDemoScriptOpen());
    EXPECT_TRUE(engine().timedStepOn);
    EXPECT_TRUE(context.sceneFile.empty());

    StepDemoScript(context);  // LOADFILE: the cell in the cell's mode
    EXPECT_EQ(engine().mode, kModeCellSimulation);
    EXPECT_EQ(object_count(), 1);
    EXPECT_EQ(objectsHost.replies.front(), "LINEMSG LOADFILE " + cell);
    StepDemoScript(context);  // DELAY 3
    clock.advance(2999);
    StepDemoScript(context);
    StepDemoScript(context);
    EXPECT_EQ(context.initState, kInitSendNothing);
    clock.advance(1);
    StepDemoScript(context);  // the empty line
    StepDemoScript(context);  // INIT 1 2, sent to the window
    EXPECT_EQ(context.initState, kInitSendAll);
    StepDemoScript(context);  // RESET
    objectsHost.replies.clear();
    StepDemoScript(context);  // LOADFILE again
    ASSERT_FALSE(objectsHost.replies.empty());
    EXPECT_EQ(objectsHost.replies.front(), "LINEMSG LOADFILE " + cell);
    EXPECT_TRUE(IsDemoScriptOpen());

    // A load of the host closes it.
    ASSERT_EQ(SimLoad3DFile(cell), 1);
    EXPECT_FALSE(IsDemoScriptOpen());
}

TEST_F(DemoScriptTest, MissingScriptLeavesTheTimedStepOff) {
    engine().timedStepOn = true;
    const std::string missing = (folder / "none.DMO").string();
    EXPECT_EQ(SimLoad3DFile(missing), 1);
    EXPECT_FALSE(IsDemoScriptOpen());
    EXPECT_FALSE(engine().timedStepOn);
    ASSERT_EQ(objectsHost.boxes.size(), 1u);
    EXPECT_EQ(objectsHost.boxes[0].caption, "Script Reader");
    EXPECT_EQ(objectsHost.boxes[0].text, "Cannot load script file " + missing + ".\n");
}

TEST_F(DemoScriptTest, LongLinesGoOnAsTheNextLineAndTheEndClosesTheScript) {
    // 254 characters of a message, then "INIT 1 2" read as a line of its own.
    const std::string message = "MESSAGE " + std::string(kMaxScriptLine - 8, 'x');
    const std::string script = write_file("long.DMO", message + "INIT 1 2\n");
    ASSERT_EQ(OpenDemoScript(script), 1);
    StepDemoScript(context);
    ASSERT_EQ(objectsHost.replies.size(), 1u);
    EXPECT_EQ(objectsHost.replies[0].size(), std::string("LINEMSG ").size() + message.size());
    StepDemoScript(context);
    EXPECT_EQ(context.initState, kInitSendAll);
    StepDemoScript(context);
    EXPECT_FALSE(IsDemoScriptOpen());
}

}  // namespace
}  // namespace ko3d::test
