// The networked device's derived inputs and the door procedure, against the
// real broker and netctl's mill: the rotating-safe input held on after the
// spindle stops, the door opened with air already present, closed on its
// switch.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "control/backends/networked/backend/sc_backend.h"
#include "control/backends/networked/tests/device_inputs_fixture.h"
#include "control/backends/shared/hw_routines.h"
#include "control/kernel/core/command_records.h"
#include "control/kernel/core/control_flags.h"
#include "control/kernel/machine/keyboard_state.h"
#include "control/kernel/core/queue_node.h"

namespace networked {
namespace {

using testing::DeviceInputs;
using testing::kOff;
using testing::kOn;

// Input 222 is derived from 113. With a 2000 ms stop delay, it must still read on right after 113
// drops and go off between 1950 and 2500 ms later.
TEST_F(DeviceInputs, RotatingSafeStaysOnForTheStopDelay) {
    device->Config().spindleStopDelay = 2000;
    Inputs({{113, kOn}});
    EXPECT_TRUE(device->InputOn(222));
    Inputs({{113, kOff}});
    // The clock is read after the pass that saw 113 drop, so the measured time can come out
    // slightly shorter than the delay. The lower bound of 1950 ms leaves room for that.
    const auto dropped = std::chrono::steady_clock::now();
    EXPECT_TRUE(device->InputOn(222)) << "held on while the spindle may still turn";
    // The four-second limit only keeps a stuck input from hanging the test; the check after the
    // loop then reports it. Polling every 20 ms adds little to the measured time.
    while (device->InputOn(222) && std::chrono::steady_clock::now() - dropped < std::chrono::seconds(4)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        device->InputPass();
    }
    const auto held = std::chrono::steady_clock::now() - dropped;
    EXPECT_FALSE(device->InputOn(222));
    EXPECT_GE(held, std::chrono::milliseconds(1950));
    EXPECT_LT(held, std::chrono::milliseconds(2500));
}

TEST_F(DeviceInputs, ReadyByteIsInput511AndNothingSwitchesOnWithoutIt) {
    Inputs({{32, kOn}});  // cycle start pressed: its held-for-a-second timer runs
    EXPECT_TRUE(device->InputOn(511));
    EXPECT_TRUE(device->IsFunctionAllowed(1, true));
    // The peer stops answering, but the device notices only after a while, so the loop makes
    // passes for up to ten seconds until 511 falls.
    controller.peer->set_silent(true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (device->InputOn(511) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        device->InputPass();
    }
    EXPECT_FALSE(device->InputOn(511));
    EXPECT_FALSE(device->IsFunctionAllowed(1, true));
    // Only switching on depends on the ready input: function 1 may still be switched off with the
    // controller gone.
    EXPECT_TRUE(device->IsFunctionAllowed(1, false));
    EXPECT_EQ(device->TakeAlarms() & SC_ALARM_POWER_LOST, SC_ALARM_POWER_LOST);
    EXPECT_FALSE(device->InputOn(124));
    // 1100 ms is longer than the one-second hold, so a timer that had survived the loss would show
    // here as input 124 on.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    device->InputPass();
    EXPECT_FALSE(device->InputOn(124)) << "losing the controller cancels the held cycle start";
}

TEST_F(DeviceInputs, KeyCodeReadsTheApplicationsKeyState) {
    // The low 16 bits hold the key number, 65, the same number passed to keyboard_set_key_down
    // below.
    constexpr int32_t keyA = (14 << 16) | 65;
    // The key state belongs to the process and not to the device, so it is cleared both before and
    // after the test to keep keys from leaking between tests.
    keyboard_release_all();
    Inputs({{140, keyA}});
    EXPECT_FALSE(device->InputOn(140));
    keyboard_set_key_down(65, true);
    device->InputPass();
    EXPECT_TRUE(device->InputOn(140)) << "a key held in this application switches the input on";
    // Key 66 goes down before 65 comes up, so some key is held at the next pass; an input that
    // answered to any key would stay on.
    keyboard_set_key_down(66, true);
    keyboard_set_key_down(65, false);
    device->InputPass();
    EXPECT_FALSE(device->InputOn(140)) << "only the mapped key counts";
    keyboard_release_all();
}

// A queue node holding a block that switches output 101 on (open) or off (close). It owns the
// block and frees it on destruction, so it must outlive the handler calls that use it.
struct DoorNode {
    QueueNode node;
    explicit DoorNode(bool open) { node.block = block_new_output(open, 101); }
    ~DoorNode() { block_free(node.block); }
};

// The test plays the queue's part by calling the handler with each message in turn. A poll returns
// 0 while the procedure is still waiting and 1 once it is finished. START alone leaves the output
// as it was; the first poll switches it.
TEST_F(DeviceInputs, DoorOpensAtTheFirstPollWithAirAndWaitsForTheShield) {
    Inputs({{121, kOn}, {131, kOff}, {113, kOff}});
    DoorNode door(true);
    sc_door_handler(&ctx, &door.node, HM_QUEUED);
    sc_door_handler(&ctx, &door.node, HM_START);
    EXPECT_FALSE(device->OutputOn(101));
    EXPECT_EQ(sc_door_handler(&ctx, &door.node, HM_POLL), 0);
    EXPECT_TRUE(device->OutputOn(101)) << "air is there: the door opens at once";
    EXPECT_EQ(sc_door_handler(&ctx, &door.node, HM_POLL), 0) << "the shield is not open yet";
    Inputs({{131, kOn}});
    EXPECT_EQ(sc_door_handler(&ctx, &door.node, HM_POLL), 1);
    sc_door_handler(&ctx, &door.node, HM_STOP);
    EXPECT_TRUE(ctx.outputs.Test(101));

    // Closing starts from the state the opening left, with output 101 still on. Both the air and
    // the closed switch 132 begin off, so each wait can be seen separately.
    DoorNode close(false);
    Inputs({{121, kOff}, {132, kOff}});
    sc_door_handler(&ctx, &close.node, HM_QUEUED);
    sc_door_handler(&ctx, &close.node, HM_START);
    EXPECT_EQ(sc_door_handler(&ctx, &close.node, HM_POLL), 0);
    EXPECT_TRUE(device->OutputOn(101)) << "no air: the door stays";
    Inputs({{121, kOn}});
    // This poll switches the output off but still returns 0, because the door counts as closed
    // only when input 132 comes on.
    EXPECT_EQ(sc_door_handler(&ctx, &close.node, HM_POLL), 0);
    EXPECT_FALSE(device->OutputOn(101));
    Inputs({{132, kOn}});
    EXPECT_EQ(sc_door_handler(&ctx, &close.node, HM_POLL), 1);
}

// The platter's shop air and drawbar button reach the back-end as the sample
// mill maps them (air present 121 from the controller's input 15, so input
// 3; the button 138 from input 14): a door closing waits while the air is
// gone and closes when it is back.
TEST_F(DeviceInputs, TheControllersAirAndDrawbarButtonReachTheDoorAndInput138) {
    constexpr int32_t kAirInput = 16, kButtonInput = 15;  // map codes: controller input + 1
    Inputs({{121, kAirInput}, {138, kButtonInput}, {132, kOff}});
    auto input_becomes = [&](int n, bool on) { return PassUntil([&] { return device->InputOn(n) == on; }); };
    // Waiting for input 3 proves that controller inputs have arrived, so the check that 138 is off
    // reads a real button state and not just the initial one.
    ASSERT_TRUE(input_becomes(3, true));
    EXPECT_FALSE(device->InputOn(138));
    controller.model.press_drawbar_button(true);
    EXPECT_TRUE(input_becomes(138, true));
    controller.model.press_drawbar_button(false);
    EXPECT_TRUE(input_becomes(138, false));

    // The output is set directly, without the opening procedure, to give the closing something to
    // switch off.
    ASSERT_TRUE(device->SetOutput(101, true));
    controller.model.set_air(false);
    // The loss of air must have reached the device before the first poll, or that poll would still
    // see air and close the door.
    ASSERT_TRUE(input_becomes(3, false));
    DoorNode close(false);
    sc_door_handler(&ctx, &close.node, HM_QUEUED);
    sc_door_handler(&ctx, &close.node, HM_START);
    EXPECT_EQ(sc_door_handler(&ctx, &close.node, HM_POLL), 0);
    EXPECT_TRUE(device->OutputOn(101)) << "no air: the door stays";
    controller.model.set_air(true);
    ASSERT_TRUE(input_becomes(3, true));
    EXPECT_EQ(sc_door_handler(&ctx, &close.node, HM_POLL), 0);
    EXPECT_FALSE(device->OutputOn(101)) << "air back: the door closes";
}

// START sets the stop code when output 0, the spindle, is on. The next poll reports the procedure
// finished, and the door output stays off although air is present.
TEST_F(DeviceInputs, OpeningTheDoorWithTheSpindleOnStopsTheRun) {
    Inputs({{121, kOn}});
    ASSERT_TRUE(device->SetOutput(0, true));
    DoorNode door(true);
    sc_door_handler(&ctx, &door.node, HM_QUEUED);
    sc_door_handler(&ctx, &door.node, HM_START);
    EXPECT_EQ(ctx.stopCode.load(), STOP_DOOR_SPINDLE_ON);
    EXPECT_EQ(sc_door_handler(&ctx, &door.node, HM_POLL), 1);
    EXPECT_FALSE(device->OutputOn(101));
    device->SetOutput(0, false);
}

TEST_F(DeviceInputs, ASpindleSpeedOutOfRangeStopsTheRun) {
    device->Config().spindleMin = 100;
    device->Config().spindleMax = 5000;
    device->SetModeBit(SC_MODE_STREAMING, true);
    // 1200 lies within 100 to 5000, so the step writes it to the controller, where it is read back
    // through the broker. 9000 is above the maximum: it sets the stop code and leaves 1200 in
    // place.
    ASSERT_TRUE(device->EnqueueSpindleSpeed(1200));
    device->Step();
    EXPECT_EQ(ctx.stopCode.load(), STOP_NONE);
    double written = 0;
    ASSERT_EQ(device->Broker().ReadDouble({1, 95, 0, 0}, &written), 0);
    EXPECT_EQ(written, 1200);
    ASSERT_TRUE(device->EnqueueSpindleSpeed(9000));
    device->Step();
    EXPECT_EQ(ctx.stopCode.load(), STOP_BAD_SPINDLE_SPEED);
    ASSERT_EQ(device->Broker().ReadDouble({1, 95, 0, 0}, &written), 0);
    EXPECT_EQ(written, 1200) << "the speed out of range is not sent";
    // Two entries were queued and each call takes one completion, so the second call succeeds only
    // if the refused speed was completed too.
    EXPECT_TRUE(device->TakeCompletion());
    EXPECT_TRUE(device->TakeCompletion()) << "the refused entry still completes";
    device->SetModeBit(SC_MODE_STREAMING, false);
}

TEST_F(DeviceInputs, APauseTheDeviceNeverReachesEndsAfterFiveSeconds) {
    // No worker runs: the device never gets to its paused state.
    device->SetModeBit(SC_MODE_STREAMING, true);
    const auto start = std::chrono::steady_clock::now();
    // The call blocks this thread until the wait runs out. It returns 1 even then, so the failure
    // shows only in the stop code.
    EXPECT_EQ(sc_ctl_on_run_flags(&ctx, RUN_PAUSED, 1), 1);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(ctx.stopCode.load(), STOP_BACKEND_FAULT);
    EXPECT_GE(waited, std::chrono::milliseconds(4900));
    EXPECT_LT(waited, std::chrono::milliseconds(6000));
    EXPECT_FALSE(device->Swapped()) << "the program queue stays in place";
    device->SetModeBit(SC_MODE_STREAMING, false);
}

// The lathe's spindle-turning input 113 follows the speed the controller
// measures: on above 10 revolutions per minute, off at 10 and below, and
// never set in the mill edition.
TEST_F(DeviceInputs, TheLathesInput113IsOnAbove10Rpm) {
    controller.model.write_register(1, 13, 1);  // turning forward
    // The expected levels alternate, so each wait needs a real change: 500 on, 10 off, 11 on, 0
    // off. Two equal levels in a row would let the second pass on the old reading.
    const struct {
        int rpm;
        bool on;
    } speeds[] = {{500, true}, {10, false}, {11, true}, {0, false}};
    device->Config().latheBlocks = true;
    for (const auto& s : speeds) {
        controller.model.write_register(3, 31, s.rpm);
        EXPECT_TRUE(PassUntil([&] { return device->InputOn(113) == s.on; })) << s.rpm << " rpm";
    }
    device->Config().latheBlocks = false;
    controller.model.write_register(3, 31, 500);
    // PassUntil would return at the first pass that finds the input off, which it already is after
    // speed 0. A fixed twenty passes give the 500 a chance to show instead.
    for (int pass = 0; pass < 20; ++pass) device->InputPass();
    EXPECT_FALSE(device->InputOn(113)) << "the mill has no such input";
}

}  // namespace
}  // namespace networked
