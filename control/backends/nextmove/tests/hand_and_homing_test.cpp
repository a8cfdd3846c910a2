// Whole runs on the simulated card: the manual tool change and the door
// and air commands driven by the card's inputs, and the reference return
// with its homing order and check report.
#include <algorithm>

#include "control/backends/nextmove/tests/nm_run_fixture.h"
#include "control/backends/nextmove/backend/nm_handlers.h"
#include "control/kernel/core/block_list.h"

namespace nextmove::testing {
namespace {

TEST_F(NmRun, ManualToolChangeStopsCoolantAndSpindleAroundTheOperatorsPause) {
    Start();
    struct Seen {
        bool spindle, coolant;
        double z;
    };
    std::vector<Seen> atPauses;
    onPause = [&] { atPauses.push_back({CardOutput(kSpindleOutput), CardOutput(kCoolantOutput), Position(2)}); };
    const RunOutcome outcome = Run("G90 G20\nG28 X0 Y0 Z0\nG0 X1 Y-1 Z-0.5\nM8\nM3 S1000\nT2 M6\nM0\nG1 X2 F30\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    EXPECT_TRUE(SawStatus("Insert Tool 2 now"));
    ASSERT_EQ(atPauses.size(), 2u);
    EXPECT_FALSE(atPauses[0].spindle);  // off before the operator's message
    EXPECT_FALSE(atPauses[0].coolant);
    EXPECT_NEAR(atPauses[0].z, 0.0, 1e-3);  // lifted to machine zero
    EXPECT_TRUE(atPauses[1].spindle);       // back on once the operator went on
    EXPECT_TRUE(atPauses[1].coolant);
    EXPECT_EQ(ctx_->currentTool.load(), 2);
    EXPECT_NEAR(Position(0), 2.0, 1e-3);
}

TEST_F(NmRun, RemovingTheReferenceToolEndsAtItsMessageWithTheSpindleOff) {
    Start();
    std::vector<bool> spindleAtPause;
    onPause = [&] { spindleAtPause.push_back(CardOutput(kSpindleOutput)); };
    const RunOutcome outcome = Run("G90 G20\nG28 X0 Y0 Z0\nM3 S1000\nM6 Q4321\nM0\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    EXPECT_TRUE(SawStatus("Remove the Tool from the spindle now"));
    ASSERT_EQ(spindleAtPause.size(), 2u);
    EXPECT_FALSE(spindleAtPause[1]);  // not restarted after the removal
}

// Opening waits for the lock to release and for air; closing waits for the
// operator to close the door until it reports locked.
TEST_F(NmRun, DoorCommandsWaitOnTheDoorAndAirInputs) {
    StartDoorMachine();
    Input(kLockedInput, true);
    Input(kAirInput, false);
    onStatus = [&](const std::string& text) {
        if (text == "Waiting for Door to Unlock...") Input(kLockedInput, false);
        if (text == "Waiting for Sufficient Air Pressure...") Input(kAirInput, true);
        if (text == "Waiting for Door to Lock.  Make sure it is closed.") Input(kLockedInput, true);
    };
    struct Seen {
        bool open, locked;
    };
    std::vector<Seen> atPauses;
    onPause = [&] { atPauses.push_back({CardOutput(kDoorOutput), CardOutput(kLockOutput)}); };
    const RunOutcome outcome = Run("M63 H102\nM0\nM62 H102\nM0\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    ASSERT_EQ(atPauses.size(), 2u);
    EXPECT_TRUE(atPauses[0].open);
    EXPECT_FALSE(atPauses[0].locked);
    EXPECT_FALSE(atPauses[1].open);
    EXPECT_TRUE(atPauses[1].locked);
    for (const char* text : {"Waiting for Door to Unlock...", "Waiting for Sufficient Air Pressure...",
                             "Waiting for Door to Lock.  Make sure it is closed."})
        EXPECT_TRUE(SawStatus(text)) << text;
}

TEST_F(NmRun, OpeningTheDoorWithTheSpindleOnStopsTheRun) {
    StartDoorMachine();
    Input(kLockedInput, true);
    Input(kAirInput, true);
    const RunOutcome outcome = Run("M3 S1000\nM63 H102\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_DOOR_SPINDLE_ON) << outcome.text;
    EXPECT_FALSE(CardOutput(kDoorOutput));
}

TEST_F(NmRun, AirOutputWaitsForAirPressureBeforeItGoesOff) {
    StartDoorMachine();
    Input(kAirInput, false);
    onStatus = [&](const std::string& text) {
        if (text == "Waiting for Sufficient Air Pressure...") Input(kAirInput, true);
    };
    const RunOutcome outcome = Run("M62 H4\nM63 H4\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    EXPECT_TRUE(SawStatus("Waiting for Sufficient Air Pressure..."));
}

// Homing takes Z, X, Y in the sample's order, each to its switch, which
// becomes the reference position; a later check reports each deviation and
// fails the axes beyond the tolerance.
TEST_F(NmRun, HomingFollowsTheOrderAndTheCheckReportsDeviations) {
    Start();
    Card("home-switch 2 0.3");
    Card("home-switch 0 -0.4");
    onPause = [&] {
        Card("home-switch 0 0.01");
        Card("home-switch 2 -0.02");
    };
    const RunOutcome outcome = Run("G90 G20\nG28 X0 Y0 Z0\nM0\nG30 X0 Y0 Z0\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_PARSE_ERROR);
    EXPECT_NE(outcome.text.find("Reference Point Check Failed: X Z "), std::string::npos) << outcome.text;
    const int z = StatusIndex("Setting Z-Axis Reference Position");
    const int x = StatusIndex("Setting X-Axis Reference Position");
    const int y = StatusIndex("Setting Y-Axis Reference Position");
    EXPECT_GE(z, 0);
    EXPECT_LT(z, x);
    EXPECT_LT(x, y);
    EXPECT_TRUE(SawStatus("Checking Y-Axis Reference Position\nErrors: Z=-0.02 X=0.01 Y=0 "));
}

TEST_F(NmRun, CheckReportIsInMillimetresAndPassesWithinTheTolerance) {
    Start();
    onPause = [&] { Card("home-switch 0 0.0005"); };
    const RunOutcome outcome = Run("G90 G21\nG28 X0 Y0 Z0\nM0\nG30 X0 Y0 Z0\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    EXPECT_TRUE(SawStatus("\nErrors: Z=0 X=0.0127 Y=0 "));
}

TEST_F(NmRun, ANegativeEntryEndsTheHomingOrder) {
    Start("", "Order=2 -1 0 1\n");
    Card("home-switch 0 -0.4");
    const RunOutcome outcome = Run("G90 G20\nG28 X0 Y0 Z0\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_NORMAL) << outcome.text;
    EXPECT_TRUE(SawStatus("Setting Z-Axis Reference Position"));
    EXPECT_FALSE(SawStatus("Setting X-Axis Reference Position"));
    EXPECT_TRUE(ctx_->HasRunFlags(RUN_HOMED));
}

// A negative entry ends the order without the closing "Setting" message,
// the check's delay and its report; the check still fails the axes it
// measured beyond the tolerance.
TEST_F(NmRun, ANegativeEntrySkipsTheClosingMessagesButNotTheVerdict) {
    Start("", "Order=2 -1 0 1\n");
    onPause = [&] { Card("home-switch 2 -0.02"); };
    const RunOutcome outcome = Run("G90 G20\nG28 X0 Y0 Z0\nM0\nG30 X0 Y0 Z0\nM2\n");
    EXPECT_EQ(outcome.stopCode, STOP_PARSE_ERROR);
    EXPECT_NE(outcome.text.find("Reference Point Check Failed: Z "), std::string::npos) << outcome.text;
    const std::vector<std::string> statuses = Statuses();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Setting Z-Axis Reference Position"), 1);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), "Checking Z-Axis Reference Position"), 1);
    for (const std::string& text : statuses) EXPECT_EQ(text.find("Errors:"), std::string::npos) << text;
}

}  // namespace
}  // namespace nextmove::testing

namespace nextmove::testing {
namespace {

// A caller that sends one command at a time (ncrun's trace reads each line
// at rest so) keeps that window once an exact stop pair (a tool change's,
// a measuring sequence's) has ended.
TEST_F(NmRun, AnExactStopPutsBackTheSendWindowItFound) {
    Start();
    ctx_->sendWindow = ctx_->maxMovesBuffered = 1;
    CommandBlock* on = block_new_exact_stop(1);
    CommandBlock* off = block_new_exact_stop(0);
    ASSERT_TRUE(on && off);
    QueueNode nodeOn{}, nodeOff{};
    nodeOn.block = on;
    nodeOff.block = off;
    nm_handle_exact_stop(ctx_, &nodeOn, HM_START);
    nm_handle_exact_stop(ctx_, &nodeOn, HM_START);  // nested
    nm_handle_exact_stop(ctx_, &nodeOff, HM_START);
    EXPECT_EQ(ctx_->sendWindow, 1);
    nm_handle_exact_stop(ctx_, &nodeOff, HM_START);
    EXPECT_EQ(ctx_->sendWindow, 1) << "as the caller set it";
    EXPECT_EQ(ctx_->maxMovesBuffered, 1);
    ctx_->sendWindow = 40;
    ctx_->maxMovesBuffered = 511;
    nm_handle_exact_stop(ctx_, &nodeOn, HM_START);
    EXPECT_EQ(ctx_->sendWindow, 1) << "exact stop: one command at a time";
    nm_handle_exact_stop(ctx_, &nodeOff, HM_START);
    EXPECT_EQ(ctx_->sendWindow, 40);
    EXPECT_EQ(ctx_->maxMovesBuffered, 511);
    block_free(on);
    block_free(off);
}

}  // namespace
}  // namespace nextmove::testing
