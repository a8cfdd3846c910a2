#include <string>
#include <vector>

#include "control/kernel/core/command_records.h"
#include "control/kernel/exec/exec_engine.h"
#include "control/kernel/exec/home_sequence.h"
#include "control/kernel/interp/interp_context.h"
#include "control/kernel/tests/run_test_support.h"

namespace {

class HomeSequenceTest : public run_test::RunFixture {
protected:
    void SetUp() override {
        RunFixture::SetUp();
        StartMill();
        engine = ctx->engine;
        exec_load_interp_settings(engine);
        engine->interp->machinePosition = Point4{5, -4, -3, 0};
    }

    // Runs the generator to its end; the commands in the order they execute,
    // written as "type" or "type:text" for messages.
    std::vector<std::string> Generate(uint8_t axes, int32_t kind, const AxisPoint& intermediate = {}) {
        CommandBlock* reference =
            block_new_reference_return(kind, intermediate, engine->interp->machinePosition, axes, 0, false);
        CommandBlock* sequence = home_seq_transform(engine, reference);
        std::vector<std::string> executed;
        for (int calls = 0; sequence->sequence.step != -1 && calls < 100; ++calls) {
            home_seq_step(engine, sequence);
            for (CommandBlock* b = engine->interpretList.first; b; b = b->next)
                executed.push_back(b->type == CMD_MESSAGE ? "44:" + std::string(b->message.text)
                                                          : std::to_string(b->type));
            blist_free_all(&engine->interpretList);
        }
        block_free(sequence);
        return executed;
    }

    ExecEngine* engine = nullptr;
};

TEST_F(HomeSequenceTest, EachAxisInTheConfiguredOrderGetsAMessageAndAMove) {
    const std::vector<std::string> expected = {
        "55",  // limit override on
        "44:Setting Z-Axis Reference Position",
        "3",
        "44:Setting X-Axis Reference Position",
        "3",
        "44:Setting Y-Axis Reference Position",
        "3",
        "44:",  // clears the status
        "42",   // reports the result
        "55",   // limit override off
    };
    EXPECT_EQ(Generate(0x7, 1), expected);
    EXPECT_EQ(engine->interp->machinePosition, (Point4{0, 0, 0, 0}));  // the reference points
}

TEST_F(HomeSequenceTest, OnlyTheAxesOfTheBlockAreTakenHomeFirstToTheIntermediatePoint) {
    const AxisPoint via{{5, -4, -1, 0}, POINT_MACHINE, 0x4};
    const std::vector<std::string> expected = {
        "4",  // rapid to the intermediate point
        "55", "44:Checking Z-Axis Reference Position", "3", "44:Checking X-Axis Reference Position", "3", "44:", "42",
        "55",
    };
    EXPECT_EQ(Generate(0x5, 0, via), expected);
    EXPECT_DOUBLE_EQ(engine->interp->machinePosition[1], -4);  // Y stays
}

TEST_F(HomeSequenceTest, SettingHomesTheMachineAndCheckingLeavesTheHomedMarkAlone) {
    ctx->axes[0].position = 3;
    ctx->axes[2].position = -2;
    EXPECT_EQ(RunProgram("G28 X3 Y0 Z-2\r\nM2\r\n").stopCode, STOP_NORMAL);
    EXPECT_TRUE(ctx->HasRunFlags(RUN_HOMED));
    EXPECT_NEAR(At(0), 0.0, 1e-3);
    EXPECT_NEAR(At(2), 0.0, 1e-3);

    ctl_set_run_flags(ctx, RUN_HOMED, 0);
    QueueNode node;
    CommandBlock* check = block_new_callback(home_seq_end, nullptr);
    node.block = check;
    home_seq_end(ctx, &node, HM_QUEUED);
    EXPECT_TRUE(ctx->HasRunFlags(RUN_STARTING));  // the look-ahead waits for the result
    ctx->refCheckFailed = 0x2;
    home_seq_end(ctx, &node, HM_SEND);
    EXPECT_FALSE(ctx->HasRunFlags(RUN_STARTING));
    EXPECT_FALSE(ctx->HasRunFlags(RUN_HOMED));
    EXPECT_EQ(ctx->refCheckFailed, 0);
    node.block = nullptr;
    block_free(check);
}

}  // namespace
