/*
 * Runs short programs with M6 on a mill without a tool changer and checks the steps that the
 * engine starts, their order, their targets and the messages to the operator. RunLines executes
 * the program to its end, then StartedTypes and StartedOf give the record of started commands and
 * Position the final place of an axis. The fixture starts a new mill for each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/kernel/tests/exec_test_support.h"

namespace {

using exec_test::EngineFixture;
using Types = std::vector<uint32_t>;

class ManualToolChangeTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        StartMill();
    }
    // The texts come in the order in which the messages were started, so a comparison also catches
    // a surplus message.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& s : StartedOf(CMD_MESSAGE)) texts.push_back(s.copy.message.text);
        return texts;
    }
};

TEST_F(ManualToolChangeTest, StopsLiftsAsksRestartsAndReturns) {
    EXPECT_EQ(RunLines({"M3 S1000", "G0 X1 Y1 Z-1", "M6 T3 X2 Y2"}), STOP_NORMAL);
    // Without a tool changer the T word selects the tool and takes its
    // length at once; the change's own steps follow.
    EXPECT_EQ(StartedTypes({CMD_LINE, CMD_SPINDLE_SPEED}),
              (Types{CMD_SPINDLE, CMD_RAPID, CMD_SELECT_TOOL, CMD_LENGTH_COMP_MINUS, CMD_SPINDLE, CMD_FEED_MOVE,
                     CMD_RAPID, CMD_MESSAGE, CMD_SPINDLE, CMD_FEED_MOVE}));
    const auto spindles = StartedOf(CMD_SPINDLE);
    EXPECT_EQ(spindles[1].copy.intValue, 0) << "off for the change";
    EXPECT_EQ(spindles[2].copy.intValue, 1) << "back on in its direction";
    const auto lift = StartedOf(CMD_FEED_MOVE)[0].copy.line;
    EXPECT_EQ(lift.end.mask, 0x4);
    EXPECT_DOUBLE_EQ(lift.end.v[2], 5.0) << "M6RetractDist above the start";
    EXPECT_DOUBLE_EQ(lift.feed, 20.0) << "M6RetractFeed";
    const auto seat = StartedOf(CMD_RAPID)[1].copy.line;
    // After the lift to 5.0 the tool goes down again by 0.125 at rapid. The return moves X and Y
    // alone, mask 0x3, so Z is still at 4.875 at the end.
    EXPECT_DOUBLE_EQ(seat.end.v[2], 4.875);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Insert Tool 3 now"}));
    const auto back = StartedOf(CMD_FEED_MOVE)[1].copy.line;
    EXPECT_EQ(back.end.mask, 0x3);
    EXPECT_NEAR(Position(0), 2.0, 1e-9);
    EXPECT_NEAR(Position(1), 2.0, 1e-9);
    EXPECT_NEAR(Position(2), 4.875, 1e-9);
}

TEST_F(ManualToolChangeTest, RemovalEndsAfterItsMessage) {
    EXPECT_EQ(RunLines({"M3 S1000", "M6 Q4321 X2"}), STOP_NORMAL);
    // Unlike an insertion there is no second spindle command and no feed move after the message:
    // the spindle stays off and X2 is not approached.
    EXPECT_EQ(StartedTypes({CMD_LINE, CMD_SPINDLE_SPEED}),
              (Types{CMD_SPINDLE, CMD_SPINDLE, CMD_FEED_MOVE, CMD_RAPID, CMD_MESSAGE}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Remove the Tool from the spindle now"}));
    EXPECT_NEAR(Position(0), 0.0, 1e-9) << "no return over the work";
}

struct MessageCase {
    const char* line;
    const char* text;
};

class ToolChangeMessageTest : public ManualToolChangeTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(ToolChangeMessageTest, TheOperatorIsToldWhatToDo) {
    EXPECT_EQ(RunLines({GetParam().line}), STOP_NORMAL);
    EXPECT_EQ(Messages(), (std::vector<std::string>{GetParam().text}));
}

// A T word wins over Q1234, and a plain M6 can name no tool. The last text begins with a backslash
// and the letter b as two separate characters.
INSTANTIATE_TEST_SUITE_P(Variants, ToolChangeMessageTest,
                         ::testing::Values(MessageCase{"M6 Q1234", "Insert the Reference Tool now"},
                                           MessageCase{"M6 Q1234 T4", "Insert Tool 4 now"},
                                           MessageCase{"M6", "\\bInsert the correct Tool now"}));

TEST_F(ManualToolChangeTest, OnAHomedMachineTheToolGoesUpToZeroAtRapid) {
    ctl_set_run_flags(ctx, RUN_HOMED, 1);
    ctx->axes[2].position = -3.0;
    EXPECT_EQ(RunLines({"M6 T2"}), STOP_NORMAL);
    // One rapid to Z 0 takes the place of the feed lift and the short way down. The spindle was
    // never started, so no command switches it off or on.
    EXPECT_EQ(StartedTypes(), (Types{CMD_SELECT_TOOL, CMD_LENGTH_COMP_MINUS, CMD_RAPID, CMD_MESSAGE}));
    EXPECT_DOUBLE_EQ(StartedOf(CMD_RAPID)[0].copy.line.end.v[2], 0.0);
    ctl_set_run_flags(ctx, RUN_HOMED, 0);
}

}  // namespace
