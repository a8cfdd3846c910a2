// A program document run on the simulated mill: the run reads a snapshot of
// the editor's text, whatever its line ends, and reports back to the
// document.
#include <gtest/gtest.h>

#include "control/kernel/tests/run_test_support.h"
#include "control/editor/nc_child_frame.h"
#include "control/editor/nc_doc.h"
#include "control/editor/nc_environment.h"
#include "control/editor/nc_view.h"

namespace {

// The frame is a member, so each test gets a new document and view, built before SetUp links them
// to the simulated mill.
class DocumentRunTest : public run_test::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        StartMill();
        text = program_text_create();
        ctx->program = text;
        // The lambda reads ctx through the fixture when it is called. TearDown therefore replaces
        // the environment before the base fixture shuts down, so the callback can't outlive the
        // test.
        nc_doc_environment().context = [this] { return ctx; };
    }
    void TearDown() override {
        nc_doc_environment() = NCDocEnvironment{};
        RunFixture::TearDown();
    }
    // Loads the text, starts it and blocks until the kernel is idle, so callers check a finished
    // run. The checks are EXPECT because an ASSERT can't be used in a function that returns a
    // value.
    RunOutcome Run(const std::string& program) {
        frame.View()->LoadBytes(program);
        EXPECT_TRUE(frame.Document()->QuickRun(false));
        EXPECT_TRUE(frame.View()->IsReadOnly());  // no edits while the run reads
        run_wait_idle(ctx);
        return run_last_outcome();
    }
    CMDIOwnerDrawChildWnd frame;
};

TEST_F(DocumentRunTest, AProgramWithAnyLineEndsRunsToANormalStop) {
    // The same program with CR LF, LF and CR ends. G1 X3 names no Y, so Y stays at 2 from the G0
    // and the end point is X3 Y2.
    for (const char* program : {"G90 G20\r\nG0 X1 Y2\r\nG1 X3 F300\r\nM2\r\n", "G90 G20\nG0 X1 Y2\nG1 X3 F300\nM2\n",
                                "G90 G20\rG0 X1 Y2\rG1 X3 F300\rM2\r"}) {
        const RunOutcome outcome = Run(program);
        EXPECT_EQ(outcome.stopCode, STOP_NORMAL);
        EXPECT_EQ(outcome.text, "Normal Program Stop");
        EXPECT_NEAR(At(0), 3.0, 1e-3);
        EXPECT_NEAR(At(1), 2.0, 1e-3);
        EXPECT_FALSE(frame.Document()->IsRunning());
        EXPECT_FALSE(frame.View()->IsReadOnly());
        EXPECT_FALSE(frame.Document()->IsModified());
    }
}

TEST_F(DocumentRunTest, AnErrorPutsTheCaretOnItsLineAndColumn) {
    const RunOutcome outcome = Run("G0 X1\nG0 X2\nG0 X3 B7\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_PARSE_ERROR);
    // Starting at -1 keeps an unset position from passing. Lines and columns count from 0: the
    // third line is 2, and in "G0 X3 B7" the B stands at index 6.
    int32_t line = -1, column = -1;
    frame.View()->GetCaretPos(&line, &column, nullptr);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(column, 6);
}

}  // namespace
