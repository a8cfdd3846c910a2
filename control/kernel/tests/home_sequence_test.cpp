#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "control/kernel/core/command_records.h"
#include "control/kernel/core/interp_errors.h"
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

// The run mill with a rotary A axis when four axes are asked for.
std::string mill_with(int axes, const std::string& order) {
    std::string config = run_test::kRunMill;
    config.replace(config.find("NumAxes=3"), 9, "NumAxes=" + std::to_string(axes));
    if (axes == 4) config += "[Axis3]\nID=A\nStroke=360\nSoftLimNeg=-180\nSoftLimPos=180\n";
    return config + "[Homing]\n" + order + "\n";
}

// Runs the generator to its end without running what it emits; the letters
// of the axes whose reference messages it emitted, in the order they run.
std::string homed_letters(ExecEngine* engine, uint8_t axes) {
    CommandBlock* reference =
        block_new_reference_return(1, AxisPoint{}, engine->interp->machinePosition, axes, 0, false);
    CommandBlock* sequence = home_seq_transform(engine, reference);
    std::string letters;
    for (int calls = 0; sequence->sequence.step != -1 && calls < 100; ++calls) {
        home_seq_step(engine, sequence);
        for (CommandBlock* b = engine->interpretList.first; b; b = b->next) {
            const std::string text = b->type == CMD_MESSAGE ? b->message.text : "";
            const auto at = text.find("-Axis");
            if (at != std::string::npos && at > 0) letters += text[at - 1];
        }
        blist_free_all(&engine->interpretList);
    }
    block_free(sequence);
    return letters;
}

struct OrderCase {
    int axes;
    const char* order;  // the "Order" line
    uint8_t mask;
    std::array<uint8_t, 4> stored;  // homeOrder as loaded
    const char* letters;            // the axes in the order they are homed
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.axes << " axes, \"" << c.order << "\", mask " << int{c.mask};
}

class HomeOrderTest : public run_test::RunFixture, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(HomeOrderTest, EveryAxisOfTheBlockIsHomedOnceInTheConfiguredOrder) {
    const OrderCase& c = GetParam();
    Start(mill_with(c.axes, c.order));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ctx->homeOrder[i], c.stored[static_cast<std::size_t>(i)]) << i;
    ExecEngine* engine = ctx->engine;
    exec_load_interp_settings(engine);
    engine->interp->machinePosition = Point4{5, -4, -3, 30};
    const Point4 start = engine->interp->machinePosition;
    const std::string letters = homed_letters(engine, c.mask);
    EXPECT_EQ(letters, c.letters);
    for (int axis = 0; axis < c.axes; ++axis) {
        const bool homed = letters.find("XYZA"[axis]) != std::string::npos;
        EXPECT_DOUBLE_EQ(engine->interp->machinePosition[axis], homed ? 0.0 : start[axis]) << axis;
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, HomeOrderTest,
                         ::testing::Values(
                             // Full orders are followed as given.
                             OrderCase{3, "Order=2 0 1", 0x7, {2, 0, 1, 255}, "ZXY"},
                             OrderCase{3, "Order=2 0 1", 0x5, {2, 0, 1, 255}, "ZX"},
                             OrderCase{4, "Order=3 2 1 0", 0xF, {3, 2, 1, 0}, "AZYX"},
                             OrderCase{3, "", 0x7, {2, 0, 1, 255}, "ZXY"},  // the default order
                             // A shorter order ends where its text ends: its unset
                             // entries do not name X again.
                             OrderCase{4, "Order=2 0 1", 0xF, {2, 0, 1, 255}, "ZXY"},
                             OrderCase{3, "Order=2", 0x7, {2, 255, 255, 255}, "Z"},
                             // An axis the order repeats is homed once.
                             OrderCase{3, "Order=2 0 0", 0x7, {2, 0, 0, 255}, "ZX"}));

// On a four-axis machine with the three-axis order, a G28 run homes the
// three ordered axes once each and leaves A where it stands.
class HomeOrderRun : public run_test::RunFixture {};

TEST_F(HomeOrderRun, AnAxisLeftOutOfTheOrderStaysWhereItStands) {
    Start(mill_with(4, "Order=2 0 1"));
    ctx->axes[0].position = 3;
    ctx->axes[3].position = 30;
    EXPECT_EQ(RunProgram("G28\r\nM2\r\n").stopCode, STOP_NORMAL);
    EXPECT_NEAR(At(0), 0.0, 1e-3);
    EXPECT_NEAR(At(3), 30.0, 1e-3);
}

// With only `free` blocks in the pool, whatever the sequence could not add
// must end it with the pool's error: no later step runs, the end callback
// (which marks the machine homed) is never added, and the interpreter's
// position moves only for axes whose move was added.
class HomeSequencePool : public HomeSequenceTest {
protected:
    void TearDown() override {
        blist_free_all(&engine->interpretList);
        for (CommandBlock* b : hog) block_free(b);
        HomeSequenceTest::TearDown();
    }

    // Takes every block but `free` from the pool.
    void LeaveFree(int free) {
        while (CommandBlock* b = block_alloc(CMD_TEXT)) hog.push_back(b);
        for (int i = 0; i < free && !hog.empty(); ++i) {
            block_free(hog.back());
            hog.pop_back();
        }
    }

    std::vector<CommandBlock*> hog;
};

TEST_F(HomeSequencePool, AnEmitThatFindsNoBlockEndsTheSequenceWithItsError) {
    const Point4 start{5, -4, -3, 0};
    // Limit override, three moves and messages, the cleared message, the
    // callback and limit override off: 10 blocks for the whole sequence.
    for (int free = 0; free <= 11; ++free) {
        SCOPED_TRACE("free blocks: " + std::to_string(free));
        engine->interp->machinePosition = start;
        engine->deferredType = 0;
        engine->deferredCode = 0;
        CommandBlock* reference = block_new_reference_return(1, AxisPoint{}, start, 0x7, 0, false);
        CommandBlock* sequence = home_seq_transform(engine, reference);
        LeaveFree(free);
        for (int calls = 0; sequence->sequence.step != -1 && calls < 100; ++calls) home_seq_step(engine, sequence);
        EXPECT_EQ(sequence->sequence.step, -1);
        block_free(sequence);

        bool reported = engine->deferredType == CMD_ERROR && engine->deferredCode == IERR_NO_MEMORY;
        bool callback = false;
        uint8_t moved = 0;
        for (CommandBlock* b = engine->interpretList.first; b; b = b->next) {
            if (b->type == CMD_ERROR && b->error.code == IERR_NO_MEMORY) reported = true;
            if (b->type == CMD_CALLBACK) callback = true;
            if (b->type == CMD_FEED_MOVE) moved |= b->line.end.mask;
        }
        EXPECT_EQ(reported, free < 10);
        EXPECT_EQ(callback, free >= 9);  // the callback is the ninth block, only limit override off follows
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_DOUBLE_EQ(engine->interp->machinePosition[axis], (moved & (1u << axis)) ? 0.0 : start[axis]) << axis;
        blist_free_all(&engine->interpretList);
        for (CommandBlock* b : hog) block_free(b);
        hog.clear();
    }
}

}  // namespace
