/*
 * Checks that a verify or estimate run swaps the controller's tables and settings and puts them
 * back afterwards. One test runs a whole program and looks at the context from inside through a
 * recording host. The others call dry_run_enter and dry_run_leave directly, and one of them begins
 * and ends the run in between through the swapped operations table.
 */
#include "control/kernel/run/dry_run.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/sim/sim_backend.h"
#include "control/kernel/tests/run_test_support.h"

namespace {

// What the verify run looked like from the inside, at its start.
struct RecordingHost : HeadlessRunHost {
    // The values are copied here because they have been put back by the time RunProgram returns.
    void InstallRecordingHooks(ControlContext* ctx) override {
        axesDuringRun = ctx->axisCount;
        softLimitsDuringRun = ctx->HasRunFlags(RUN_SOFT_LIMITS);
        opsDuringRun = ctx->ops;
    }
    // The starting values differ from what the test expects, so it fails if the hook is never
    // called.
    int axesDuringRun = -1;
    bool softLimitsDuringRun = true;
    const ControllerOps* opsDuringRun = nullptr;
};

class DryRunTest : public run_test::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        run_set_host(&recording);
    }
    RecordingHost recording;
};

TEST_F(DryRunTest, AVerifyRunWorksOnThreeAxesWithoutSoftLimitsAndPutsThemBack) {
    StartMill("NumAxes=4\nFlags=4\n", "[Axis3]\nID=A\nStroke=360\nSoftLimNeg=-360\nSoftLimPos=360\n");
    ASSERT_EQ(ctx->axisCount, 4);
    CommandHandler* handlers = ctx->handlers;
    TransformHandler* transforms = ctx->transforms;
    // Switched on first, so that finding it off during the run and on afterwards shows both the
    // change and the return.
    ctl_set_run_flags(ctx, RUN_SOFT_LIMITS, 1);
    const int32_t window = ctx->sendWindow;
    EXPECT_EQ(RunProgram("G0 X1 Y1\r\nG1 Z-1 F20\r\nM2\r\n", true).stopCode, STOP_NORMAL);
    EXPECT_EQ(recording.axesDuringRun, 3);
    EXPECT_FALSE(recording.softLimitsDuringRun);
    EXPECT_EQ(recording.opsDuringRun, &dry_run_operations());
    EXPECT_EQ(ctx->axisCount, 4);
    EXPECT_TRUE(ctx->HasRunFlags(RUN_SOFT_LIMITS));
    EXPECT_EQ(ctx->ops, &sim_operations());
    EXPECT_EQ(ctx->handlers, handlers);
    EXPECT_EQ(ctx->transforms, transforms);
    EXPECT_EQ(ctx->sendWindow, window);
    EXPECT_FALSE(dry_run_active());
}

TEST_F(DryRunTest, TheVerifyTableKeepsOutputsInTheContextAndAnEstimateKeepsThemAsTheyAre) {
    StartMill();
    ASSERT_EQ(dry_run_enter(ctx), 1);
    ctx->ops->ops_begin_run(ctx);
    EXPECT_EQ(ctx->ops->ops_set_output(ctx, 5, 1), 1);
    EXPECT_TRUE(ctx->outputs.Test(5));
    EXPECT_EQ(ctx->ops->ops_moving_axes(ctx, 0xF), 0);
    EXPECT_EQ(ctx->ops->ops_is_homed(ctx), 0);
    std::string text;
    EXPECT_EQ(ctx->ops->ops_fault_text(ctx, text), 0);
    // The calls above leave STOP_END behind, so it is cleared before the context is used further.
    EXPECT_EQ(ctx->stopCode, STOP_END);
    ctx->stopCode = STOP_NONE;
    ctx->ops->ops_end_run(ctx);
    dry_run_leave(ctx);

    ctx->estimating = 1;
    ctx->currentTool = 3;
    CommandHandler* handlers = ctx->handlers;
    ASSERT_EQ(dry_run_enter(ctx), 1);
    EXPECT_EQ(ctx->handlers, handlers);  // an estimate brings its own handlers
    ctx->ops->ops_begin_run(ctx);
    ctx->currentTool = 9;
    // Output 6 must not reach the context, and output 5, left on by the verify run, must survive
    // the call that turns outputs off. The tool set to 9 goes back to 3 at ops_end_run.
    ctx->ops->ops_set_output(ctx, 6, 1);
    ctx->ops->ops_outputs_off(ctx);
    EXPECT_FALSE(ctx->outputs.Test(6));
    EXPECT_TRUE(ctx->outputs.Test(5));
    ctx->ops->ops_end_run(ctx);
    EXPECT_EQ(ctx->currentTool, 3);
    dry_run_leave(ctx);
    ctx->estimating = 0;
    EXPECT_EQ(ctx->ops, &sim_operations());
}

TEST_F(DryRunTest, EnteringTwiceKeepsTheFirstTablesToRestore) {
    StartMill();
    CommandHandler* handlers = ctx->handlers;
    ASSERT_EQ(dry_run_enter(ctx), 1);
    EXPECT_NE(ctx->handlers, handlers);
    // Enters are not counted: saving again here would store the dry run's own tables, and the
    // single leave below would then restore those.
    EXPECT_EQ(dry_run_enter(ctx), 1);
    dry_run_leave(ctx);
    EXPECT_EQ(ctx->handlers, handlers);
    EXPECT_EQ(ctx->ops, &sim_operations());
    EXPECT_EQ(dry_run_leave(ctx), 1);  // nothing left to put back
}

}  // namespace
