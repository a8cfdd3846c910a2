// Programs run on the sample NextMove mill as the control program runs them
// (the machine's own send-ahead, every move queued on the card before the
// one before it ends): the feeds the card was commanded for each move, a
// feed hold from the operator in the middle of a move, and the card's
// counters after the two forms of setting the position.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "control/backends/nextmove/tests/nm_run_fixture.h"
#include "control/kernel/core/control_flags.h"
#include "platform/time/clock.h"
#include "platform/time/scaled_clock.h"

namespace nextmove {
namespace {

using testing::NmRun;

class NmRunMotion : public NmRun {
protected:
    // Where the card's axis stands, read from the card itself.
    double CardPosition(int axis) {
        std::istringstream dump(Card("dump"));
        std::string line, prefix = "axis " + std::to_string(axis) + " position ";
        while (std::getline(dump, line))
            if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size()));
        return 0.0;
    }

    // The feeds per minute of the moves of card axis 0, in the order they ran.
    std::vector<double> FeedsOfAxis0() {
        std::vector<double> feeds;
        for (const nmcard::MoveRun& run : card_.card().moves_run())
            if (!run.axes.empty() && run.axes.front() == 0) feeds.push_back(run.speed * 60.0);
        return feeds;
    }
};

// A slow move followed by a fast one and a rapid: each runs at its own
// feed, though the later feeds reach the card while the first still runs.
TEST_F(NmRunMotion, EveryMoveRunsAtItsProgrammedFeed) {
    platform::ScaledClock faster(10);
    platform::ScopedClock useFaster(faster);
    Start();
    ASSERT_NE(ctx_, nullptr);
    ASSERT_GT(ctx_->maxMovesBuffered, 1) << "the sample sends ahead";
    const RunOutcome outcome = Run("G90 G20\nG1 X0.3 F2\nG1 X1.3 F40\nG0 X0\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    const std::vector<double> feeds = FeedsOfAxis0();
    const std::vector<double> programmed = {2.0, 40.0, ctx_->rapidFeed};
    ASSERT_EQ(feeds.size(), programmed.size());
    for (size_t i = 0; i < feeds.size(); ++i) EXPECT_NEAR(feeds[i], programmed[i], programmed[i] * 0.05) << i;
    EXPECT_NEAR(CardPosition(0), 0.0, 1e-4);
}

// The operator's Feed Hold (the command the main frame sends, with the
// machine's immediate hold) stops the axes mid-move with the hold's text;
// Continue resumes the run, which ends where the program goes.
TEST_F(NmRunMotion, FeedHoldStopsMidMoveAndContinueEndsTheRun) {
    Start();
    ASSERT_NE(ctx_, nullptr);
    ASSERT_TRUE(ctx_->HasCapability(CAP_IMMEDIATE_HOLD)) << "the Feed Hold command is offered";
    double heldAt = 0.0, afterWait = 0.0;
    onPause = [&] {
        heldAt = CardPosition(0);
        platform::sleep_ms(300);
        afterWait = CardPosition(0);
    };
    std::atomic<bool> finished{false};
    std::thread hold([&] {
        const uint64_t deadline = platform::now_ms() + 20000;
        while (!finished && CardPosition(0) < 0.2 && platform::now_ms() < deadline) platform::sleep_ms(5);
        ctl_set_run_flags(ctx_, RUN_FEEDHOLD_REQUEST | RUN_HOLD_BUTTON, 1);
    });
    const RunOutcome outcome = Run("G90 G20\nG1 X1 F30\nG1 Y-0.2\nM2\n");
    finished = true;
    hold.join();
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    EXPECT_EQ(pauses_, 1);
    EXPECT_TRUE(SawStatus("Feedhold at Line 2")) << ::testing::PrintToString(Statuses());
    // The hold is asked for once X reaches 0.2; it may stop on that very count.
    EXPECT_GE(heldAt, 0.2 - 1e-9);
    EXPECT_LT(heldAt, 0.9) << "held in the middle of the move";
    EXPECT_NEAR(afterWait, heldAt, 0.01) << "the axes stay where the hold stopped them";
    EXPECT_NEAR(CardPosition(0), 1.0, 1e-4);
    EXPECT_NEAR(CardPosition(1), -0.2, 1e-4);
}

struct SetPositionCase {
    const char* name;
    const char* code;
    double xAtPause;  // the card's X counter right after the command
    double xAtEnd;
};

class SetPositionForms : public NmRunMotion, public ::testing::WithParamInterface<SetPositionCase> {};

// G92.1 zeroes the card's counter of each named axis where the machine
// stands; plain G92 only shifts the program's coordinates. Either way the
// program's next move goes where it means it: after X0 at X1, X0.5 is 0.5
// from there, on the zeroed counter 0.5, on the shifted one 1.5. Y, not
// named, keeps its counter.
TEST_P(SetPositionForms, ZeroTheNamedCountersOnlyInTheCounterForm) {
    const SetPositionCase& c = GetParam();
    Start();
    ASSERT_NE(ctx_, nullptr);
    std::vector<double> atPause;
    onPause = [&] { atPause = {Position(0), Position(1)}; };
    const RunOutcome outcome =
        Run(std::string("G90 G20\nG28 X0 Y0 Z0\nG0 X1 Y-1\n") + c.code + " X0\nM0\nG0 X0.5\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    ASSERT_EQ(atPause.size(), 2u);
    EXPECT_NEAR(atPause[0], c.xAtPause, 1e-4);
    EXPECT_NEAR(atPause[1], -1.0, 1e-4);
    EXPECT_NEAR(Position(0), c.xAtEnd, 1e-4);
    EXPECT_NEAR(Position(1), -1.0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetPositionForms,
                         ::testing::Values(SetPositionCase{"ZeroingCounters", "G92.1", 0.0, 0.5},
                                           SetPositionCase{"ShiftingOnly", "G92", 1.0, 1.5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nextmove
