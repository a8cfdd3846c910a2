// Whole runs on the sample networked mill: a run after a stopped one, and
// the direct move the pause window makes to return to where a pause began.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "control/backends/networked/tests/sc_run_fixture.h"
#include "control/kernel/core/control_flags.h"
#include "control/kernel/machine/ctl_functions.h"
#include "platform/time/clock.h"

namespace networked {
namespace {

using testing::SampleMillRun;

// The first run is stopped in the middle of its first move: the entries the
// stop throws away must not finish the next run's nodes before the
// controller runs them, or that run ends early yet normally.
TEST_F(SampleMillRun, ARunAfterAStoppedRunRunsToItsEnd) {
    std::atomic<bool> finished{false};
    std::thread stopper([&] {
        const uint64_t deadline = platform::now_ms() + 30000;
        while (!finished && Inches(0) < 0.3 && platform::now_ms() < deadline) platform::sleep_ms(5);
        ctx_->stopCode = STOP_OPERATOR;
    });
    const RunOutcome first = Run("G90 G20\nG1 X2 F30\nG1 Y0.1\nG1 Y0.2\nG1 Y0.3\nG1 Y0.4\nG1 Y0.5\nM2\n");
    finished = true;
    stopper.join();
    ASSERT_EQ(first.stopCode, STOP_OPERATOR);
    ASSERT_LT(Inches(0), 1.9) << "stopped in its first move";

    const RunOutcome second = Run("G90 G20\nG0 X0 Y0\nG1 X0.2 F30\nG1 X0.4\nG1 X0.6\nG1 X0.8\nG1 X1.0\nM2\n");
    EXPECT_EQ(second.stopCode, STOP_NORMAL) << second.text;
    EXPECT_NEAR(Inches(0), 1.0, 1e-3) << "the second run ended before its last moves ran";
    EXPECT_NEAR(Inches(1), 0.0, 1e-3);
}

// In a pause the operator's window moves the axes with the back-end's direct
// move (inside the soft limits: X 0 to 10, Y -6 to 0); the controller must
// get there, and the run then goes on from there.
TEST_F(SampleMillRun, ADirectMoveInAPauseReachesItsTarget) {
    double reached[2] = {-1.0, -1.0};
    onPause = [&] {
        const double target[4] = {0.5, -0.25, 0.0, 0.0};
        ASSERT_EQ(ctl_move_to(ctx_, target, 60.0), 1);
        const uint64_t deadline = platform::now_ms() + 20000;
        while ((std::fabs(Inches(0) - 0.5) > 1e-4 || std::fabs(Inches(1) + 0.25) > 1e-4) &&
               platform::now_ms() < deadline)
            platform::sleep_ms(5);
        reached[0] = Inches(0);
        reached[1] = Inches(1);
    };
    const RunOutcome outcome = Run("G90 G20\nG0 X0 Y0\nG1 X0.2 F60\nM0\nG1 X0.3 F60\nM2\n");
    EXPECT_EQ(pauses_, 1);
    EXPECT_NEAR(reached[0], 0.5, 1e-3) << "the direct move did not reach X";
    EXPECT_NEAR(reached[1], -0.25, 1e-3) << "the direct move did not reach Y";
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    EXPECT_NEAR(Inches(0), 0.3, 1e-3);
}

}  // namespace
}  // namespace networked
