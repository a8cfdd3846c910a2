// A whole run on the sample networked mill in the test's process (started
// as ncrun starts it, the controller on loopback): the operator's Feed Hold
// in the middle of a move, and Continue.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "control/backends/networked/tests/sc_run_fixture.h"
#include "control/kernel/core/control_flags.h"
#include "platform/profile/profile.h"
#include "platform/time/clock.h"

namespace networked {
namespace {

namespace fs = std::filesystem;

using ScRun = testing::SampleMillRun;

TEST_F(ScRun, FeedHoldStopsMidMoveAndContinueEndsTheRun) {
    ASSERT_NE(ctx_, nullptr);
    ASSERT_TRUE(ctx_->HasCapability(CAP_IMMEDIATE_HOLD)) << "the Feed Hold command is offered";
    double heldAt = 0.0, afterWait = 0.0;
    onPause = [&] {
        heldAt = Inches(0);
        platform::sleep_ms(300);
        afterWait = Inches(0);
    };
    std::atomic<bool> finished{false};
    std::thread hold([&] {
        const uint64_t deadline = platform::now_ms() + 30000;
        while (!finished && Inches(0) < 0.2 && platform::now_ms() < deadline) platform::sleep_ms(5);
        ctl_set_run_flags(ctx_, RUN_FEEDHOLD_REQUEST | RUN_HOLD_BUTTON, 1);
    });
    // A 4 s move: a loaded machine may be slow to pass the hold on.
    const RunOutcome outcome = Run("G90 G20\nG1 X2 F30\nG1 Y-0.2\nM2\n");
    finished = true;
    hold.join();
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    EXPECT_EQ(pauses_, 1);
    EXPECT_TRUE(SawStatus("Feedhold at Line")) << ::testing::PrintToString(Statuses());
    // The hold is asked for once X reaches 0.2; it may stop on that very count.
    EXPECT_GE(heldAt, 0.2 - 1e-9);
    EXPECT_LT(heldAt, 1.9) << "held in the middle of the move";
    EXPECT_NEAR(afterWait, heldAt, 0.01) << "the axes stay where the hold stopped them";
    EXPECT_NEAR(Inches(0), 2.0, 1e-3);
    EXPECT_NEAR(Inches(1), -0.2, 1e-3);
}

// A negative entry ends the homing order: the axes after it are left, and
// nothing closes the sequence, neither a last "Setting" message nor a
// check's delay and report.
class ScRunHomingOrder : public ScRun {
protected:
    void Configure(const fs::path& machine) override {
        platform::write_private_profile_string("Homing", "Order", "2 -1 0 1", machine / "Machine.ini");
    }
};

TEST_F(ScRunHomingOrder, ANegativeEntryEndsTheReferenceReturnWithoutClosingMessages) {
    const RunOutcome outcome = Run("G90 G20\nG28 X0 Y0 Z0\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    const std::vector<std::string> statuses = Statuses();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Setting Z-Axis Reference Position"), 1)
        << ::testing::PrintToString(statuses);
    EXPECT_FALSE(SawStatus("Setting X-Axis Reference Position")) << ::testing::PrintToString(statuses);
}

}  // namespace
}  // namespace networked
