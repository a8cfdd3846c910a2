// The operator's door and air-vise switches on the simulated card: the
// progress waits see the card's inputs change as the machine changes them.
#include "control/backends/nextmove/tests/nm_operator_fixture.h"
#include "control/kernel/core/control_context.h"

namespace nextmove::testing {
namespace {

// Switches the door (101), the spindle (0) and the air vise (3) through ctl_set_output and checks
// the result on the card's outputs. Each wait calls onWait with its text, and there the test plays
// the machine: it changes the input being waited for, or sets cancel to give up. Waits() then
// shows which waits ran and in what order. The machine must be started before Locked or Air, since
// both look at the device.
class DoorOperator : public NmOperatorRun {
protected:
    // A card input as the device has read it: `logical` is the device's
    // number of the input.
    void Machine(int bit, int logical, bool on) {
        Input(bit, on);
        CNM* device = nm_device(ctx_);
        // The device sees a changed input only after reading it, so a switch thrown earlier could
        // act on the old level. On a timeout the assertion leaves only this helper; the test
        // itself goes on.
        ASSERT_TRUE(platform::testing::eventually([&] { return device->IsStatusBitSet(logical) == on; })) << logical;
    }
    void Locked(bool on) { Machine(kLockedInput, 2, on); }
    void Air(bool on) { Machine(kAirInput, 4, on); }
};

TEST_F(DoorOperator, OpeningWaitsForTheLockToReleaseAndForAirThenSwitchesTheActuatorOn) {
    StartDoorMachine();
    Locked(true);
    Air(false);
    onWait = [&](const std::string& text) {
        if (text == "Waiting for Door to Unlock...") Locked(false);
        if (text == "Waiting for Sufficient Air Pressure...") Air(true);
    };
    EXPECT_EQ(ctl_set_output(ctx_, 101, 1), 1);
    EXPECT_TRUE(CardOutput(kDoorOutput));
    EXPECT_FALSE(CardOutput(kLockOutput));
    EXPECT_TRUE(ctl_output_is_on(ctx_, 101));
    EXPECT_EQ(Waits(),
              (std::vector<std::string>{"Waiting for Door to Unlock...", "Waiting for Sufficient Air Pressure..."}));
}

TEST_F(DoorOperator, OpeningIsRefusedWhileTheSpindleIsOnOrWhenTheAirWaitIsCancelled) {
    StartDoorMachine();
    Locked(true);
    Air(true);
    ASSERT_EQ(ctl_set_output(ctx_, 0, 1), 1);
    ASSERT_TRUE(CardOutput(kSpindleOutput));
    EXPECT_EQ(ctl_set_output(ctx_, 101, 1), 0);
    EXPECT_FALSE(CardOutput(kDoorOutput));
    EXPECT_TRUE(CardOutput(kLockOutput));  // the door stays locked

    // With the spindle off again, the second refusal can come only from the cancelled air wait.
    ASSERT_EQ(ctl_set_output(ctx_, 0, 0), 1);
    Air(false);
    onWait = [&](const std::string& text) {
        if (text == "Waiting for Door to Unlock...") Locked(false);
        if (text == "Waiting for Sufficient Air Pressure...") cancel = true;
    };
    EXPECT_EQ(ctl_set_output(ctx_, 101, 1), 0);
    EXPECT_FALSE(CardOutput(kDoorOutput));
}

TEST_F(DoorOperator, ClosingReleasesTheLockFirstAndWaitsForAir) {
    StartDoorMachine();
    Locked(false);
    Air(true);
    ASSERT_EQ(ctl_set_output(ctx_, 101, 1), 1);
    // Opening left the lock output off, so it is set directly on the device; otherwise the check
    // after closing would prove nothing.
    nm_device(ctx_)->SetOutput(102, true);
    ASSERT_TRUE(CardOutput(kLockOutput));
    // Air is taken away only after the door has opened, so the single wait recorded belongs to the
    // closing.
    Air(false);
    onWait = [&](const std::string& text) {
        if (text == "Waiting for Sufficient Air Pressure...") Air(true);
    };
    EXPECT_EQ(ctl_set_output(ctx_, 101, 0), 1);
    EXPECT_FALSE(CardOutput(kDoorOutput));
    EXPECT_FALSE(CardOutput(kLockOutput));
    EXPECT_FALSE(ctl_output_is_on(ctx_, 101));
    EXPECT_EQ(Waits(), std::vector<std::string>{"Waiting for Sufficient Air Pressure..."});
}

TEST_F(DoorOperator, AirViseGoesOnAtOnceAndOffOnlyWithAir) {
    StartDoorMachine();
    Air(false);
    ASSERT_EQ(ctl_set_output(ctx_, 3, 1), 1);
    EXPECT_TRUE(CardOutput(kAirViseOutput));
    EXPECT_TRUE(Waits().empty());
    onWait = [&](const std::string&) { cancel = true; };
    EXPECT_EQ(ctl_set_output(ctx_, 3, 0), 0);
    EXPECT_TRUE(CardOutput(kAirViseOutput));
    // Nothing in onWait clears cancel, so it is reset before the retry.
    cancel = false;
    onWait = [&](const std::string&) { Air(true); };
    EXPECT_EQ(ctl_set_output(ctx_, 3, 0), 1);
    EXPECT_FALSE(CardOutput(kAirViseOutput));
}

// Without the door and air-output options the switches do nothing.
TEST_F(DoorOperator, MachinesWithoutTheOptionsRefuseTheSwitches) {
    Start();
    EXPECT_EQ(nm_door_output(ctx_, 0), 0);
    EXPECT_EQ(nm_aux_output_3(ctx_, 0), 0);
    EXPECT_TRUE(Waits().empty());
}

}  // namespace
}  // namespace nextmove::testing
