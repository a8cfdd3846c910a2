// The stepper device against the stepper API's server over a simulated new
// card: configuration, card set-up order, axis-map routing, overrides,
// input codes, faults, pause and hold, and failing card calls.
#include <gtest/gtest.h>

#include <thread>

#include "control/backends/stepper/tests/pv_fixture.h"
#include "platform/testing/eventually.h"

namespace stepper::testing {
namespace {

using Calls = std::vector<std::string>;

// Keeps the order of the recorded calls and drops those that begin with `prefix`. Searching
// backwards from position 0 can match only at the very start, so a prefix found later in a call's
// text does not remove it.
Calls without(const Calls& all, const std::string& prefix) {
    Calls out;
    for (const auto& c : all) {
        if (c.rfind(prefix, 0) != 0) out.push_back(c);
    }
    return out;
}

// Each row pairs settings text with the tolerance and input level they must give. With
// MicroSteps=4 the tolerance is 0.002, or RefPtTolLow where given, even beside a RefPtTol; with
// MicroSteps=8 the same RefPtTolLow is ignored and 0.001 stands.
TEST_F(StepperTest, SettingsTakeTheirDefaultsAndRules) {
    struct Case {
        const char* ini;
        double tolerance;
        // An ActiveInLevel of 15 sets only the low 32 bits and leaves the upper half all ones,
        // while 0x100000001, which needs more than 32 bits, is taken whole.
        uint64_t activeIn;
    };
    const Case cases[] = {
        {"[PVConfig]\nMicroSteps=4\n", 0.002, ~0ull},
        {"[PVConfig]\nMicroSteps=4\n[Homing]\nRefPtTolLow=0.004\nRefPtTol=0.0001\n", 0.004, ~0ull},
        {"[PVConfig]\nMicroSteps=8\n[Homing]\nRefPtTolLow=0.004\n", 0.001, ~0ull},
        {"[PVConfig]\nActiveInLevel=15\n", 0.001, 0xFFFFFFFF0000000Full},
        {"[PVConfig]\nActiveInLevel=0x100000001\n", 0.001, 0x100000001ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        settings(c.ini);
        // Every row loads into a device made for it, but `ctx_` is shared, so the load must write
        // the tolerance each time, defaults included.
        CPV& device = make_device();
        load_pv_config(&ctx_, device);
        PVConfig config;
        device.GetConfig(config);
        EXPECT_DOUBLE_EQ(ctx_.refPointTol, c.tolerance);
        EXPECT_EQ(config.activeInLevel, c.activeIn);
    }
}

TEST_F(StepperTest, FunctionSectionsAreReadUpToFiftyEvenWhenFewerAreCounted) {
    // Defined sections take the context's map entries in order: INPUT30 is
    // the second defined input and maps to function 33.
    ctx_.inputMap = {InputMapEntry{}, InputMapEntry{}};
    ctx_.inputMap[0].mapTo = 0;
    ctx_.inputMap[1].mapTo = 33;
    ctx_.outputMap = {OutputMapEntry{}};
    ctx_.outputMap[0].mapTo = 1;
    // INPUT30 lies beyond NumInputs=10 and OUTPUT45 has no count at all, yet both must be read.
    // INPUT0 takes map entry 0 (function 0), INPUT30 entry 1 (function 33) and OUTPUT45 output
    // entry 0 (function 1).
    settings(
        "[Settings]\nNumInputs=10\n[INPUT0]\nDesc=E-stop\n[INPUT30]\nDesc=Stop\nInvert=1\n"
        "[OUTPUT45]\nDesc=Coolant\nReset=1\n");
    CPV& device = make_device();
    load_pv_config(&ctx_, device);
    PVConfig config;
    device.GetConfig(config);
    EXPECT_TRUE(config.inputInvert.Test(33));
    // Function 0 has a section too, but without Invert, so its bit must stay clear: the setting
    // belongs to its own section's function only.
    EXPECT_FALSE(config.inputInvert.Test(0));
    EXPECT_TRUE(config.resetOutputs.Test(1));
}

// Compares the complete call sequence, so an added, missing or reordered card call fails the test.
// Axis 1 is set up before axis 0, and the driver mode comes last.
TEST_F(StepperTest, CardIsSetUpInOrderWithFeedsPerSecondAndLimitInputsFromZero) {
    settings(
        "[Settings]\nNumAxes=2\nMinDist=0.0001\n[PVConfig]\nSPU=1000 2000\nAxisAccel=10 20\n"
        "AxisBaseFeed=60 120\nMicroSteps=4\nMotorEnableDelay=300\nInMap0=96 0 5 6\nInMap1=100 0 0 8\n"
        "InMap2=104 0 11 12\n");
    // Shows up as the final 1 of axis 0's configureAxisHoming call; axis 1, left alone, ends in 0.
    ctx_.axes[0].homeNegative = 1;
    ASSERT_TRUE(open_and_configure());
    // Base feeds are divided by 60: axis 1's 120 becomes 2. Input codes count from one and card
    // inputs from zero, so axis 1's codes 12, 6 and 8 become 11, 5 and 7. Code 0 has no input to
    // shift and stays 0, as in axis 0's last argument.
    const Calls expected = {
        "ActiveHighInputs ffffffffffffffff",
        "ActiveHighOutputs ffffffffffffffff",
        "AxisEnabled 1 1",
        "configureAxis 1 2000 20 2 0.0001 10 1 0 0 0",
        "setAxisInputs 1 11 5 7",
        "configureAxisHoming 1 0.5 0.1 0.2 0.05 0",
        "AxisEnabled 0 1",
        "configureAxis 0 1000 10 1 0.0001 10 1 0 0 0",
        "setAxisInputs 0 10 4 0",
        "configureAxisHoming 0 0.5 0.1 0.2 0.05 1",
        "MicroSteps 4",
        "AxesHomed 0",
        "setSystemParm4 51 300",
        "DriverMode 3",
    };
    // The setOutput calls are left out, so this test says nothing about how many there are or
    // where they fall.
    EXPECT_EQ(without(api_->calls(), "setOutput"), expected);
    EXPECT_TRUE(device_->InputOn(220));
    EXPECT_EQ(device_->AxisCount(), 2);
}

// AxisMap=1 0 2 swaps the first two axes: logical axis 0 drives motor 1 and logical axis 1 drives
// motor 0. Set-up, moves and home searches must all use the same mapping, or an axis would watch
// another motor's switch.
TEST_F(StepperTest, AxisMapRoutesEveryMoveAndHomeSearchToTheMappedMotor) {
    settings(
        "[PVConfig]\nAxisMap=1 0 2\nSPU=1000 1000 1000\nAxisAccel=50 50 50\nAxisBaseFeed=60 60 60\n"
        "InMap0=100 0 3 0 0\n");
    ctx_.axes[0].homeNegative = 1;
    ASSERT_TRUE(open_and_configure());
    // Homing direction and switches follow the logical axis onto its motor.
    const Calls calls = api_->calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "configureAxisHoming 1 0.5 0.1 0.2 0.05 1"), calls.end());
    // Function 100 belongs to logical axis 0 and holds code 3, which is card input 2; it must
    // arrive at motor 1.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "setAxisInputs 1 0 0 2"), calls.end());
    // Forgets the set-up calls, so that the exact comparison below sees only what the queue sends.
    api_->clear();
    PVQueueItem move;
    move.kind = PV_ITEM_FEED;
    move.command = 7;
    move.feed = 120;
    // Ends are given by logical axis. 0.5 for axis 0 and 0.25 for axis 1 reach the card as "0.25
    // 0.5 0", and the feed of 120 per minute as 2 per second.
    move.end[0] = 0.5;
    move.end[1] = 0.25;
    ASSERT_TRUE(device_->EnqueueCommand(move));
    PVQueueItem home;
    home.kind = PV_ITEM_HOME;
    home.command = 8;
    home.axis = 0;
    home.homeNegative = 1;
    ASSERT_TRUE(device_->EnqueueCommand(home));
    device_->Step();
    // The home search waits until the move before it has left the queue.
    EXPECT_EQ(api_->calls(), Calls{"bufferLinearX 7 axes 7 feed 2 mode 256 at 0.25 0.5 0"});
    ASSERT_TRUE(step_until([&] { return called("bufferHomeAxis"); }));
    // The item names logical axis 0; the card is told command 8 on motor 1.
    EXPECT_TRUE(called("bufferHomeAxis 8 1"));
}

TEST_F(StepperTest, CardTakesOneCombinedFeedOverride) {
    ASSERT_TRUE(open_and_configure());
    api_->clear();
    device_->SetJogOverride(0.5);
    // The two overrides multiply: 0.5 times 0.5 is sent as 25 percent.
    device_->SetFeedOverride(0.5);
    EXPECT_EQ(api_->calls().back(), "FeedrateOverride 25");
    // While this mode is on the card runs at 100 percent whatever the stored overrides are;
    // switching it off must send their current product, not the one from before.
    device_->SetModeBit(PV_MODE_NO_OVERRIDES, true);
    EXPECT_EQ(api_->calls().back(), "FeedrateOverride 100");
    device_->SetFeedOverride(1.0);
    EXPECT_EQ(api_->calls().back(), "FeedrateOverride 100");  // stored, not sent
    device_->SetModeBit(PV_MODE_NO_OVERRIDES, false);
    // The feed override of 1.0 stored meanwhile times the jog override of 0.5 gives 50.
    EXPECT_EQ(api_->calls().back(), "FeedrateOverride 50");
}

TEST_F(StepperTest, MovesCompleteByTheCardsLastCompletedNumber) {
    settings("[PVConfig]\nSPU=1000 1000 1000\nAxisAccel=50 50 50\nAxisBaseFeed=60 60 60\n");
    ASSERT_TRUE(open_and_configure());
    for (uint32_t id = 1; id <= 3; ++id) {
        PVQueueItem move;
        // The middle command is a rapid that refuses overrides, sent with mode 1; its feed of 600
        // per minute becomes 10 per second.
        move.kind = id == 2 ? PV_ITEM_RAPID : PV_ITEM_FEED;
        move.flags = id == 2 ? kPvItemNoOverride : 0;
        move.command = id;
        move.feed = 600;
        move.end[0] = 0.1 * id;
        ASSERT_TRUE(device_->EnqueueCommand(move));
    }
    ASSERT_TRUE(device_->EnqueueOutput(1, true));
    // Three moves and the output change make four completions. An output queued behind moves takes
    // part in the same ordered completion count.
    ASSERT_TRUE(step_until([&] { return device_->PendingCompletions() == 4; }));
    EXPECT_TRUE(called("bufferLinearX 2 axes 7 feed 10 mode 1 "));
    double positions[4];
    uint8_t changed = 0;
    device_->ReadPositions(positions, &changed);
    EXPECT_NEAR(positions[0], 0.3, 1e-3);
    // Bit 0 of `changed` stands for axis 0, the one that moved.
    EXPECT_EQ(changed & 1, 1);
    EXPECT_TRUE(device_->OutputOn(1));
    EXPECT_EQ(device_->QueueFillPercent(), 0);
}

TEST_F(StepperTest, InputCodesFormTheImage) {
    keyboard_set_key_down(65, true);
    struct Case {
        int function;
        // A plain positive code is a card input counted from one, and -1 and -2 read as constant
        // on and off. Larger codes pack an operation from bit 16 up, one operand in bits 8 to 15
        // and another in bits 0 to 7: operation 1 on functions 41 and 40 is 65536 + 10496 + 40 =
        // 76072.
        int32_t code;
        bool on;
    };
    // Card input 4 is on, 5 off (inputs the card scan owns); function 40 on, 41 off (set by earlier codes).
    const Case cases[] = {
        {40, 5, true},
        {41, 6, false},
        {42, -1, true},
        {43, -2, false},
        {44, (1 << 16) | (41 << 8) | 40, false},
        {45, (2 << 16) | (41 << 8) | 40, true},
        {46, (3 << 16) | (41 << 8) | 40, true},
        {47, (4 << 16) | (41 << 8) | 40, true},
        {48, (5 << 16) | (40 << 8) | 41, false},
        {49, (6 << 16) | (41 << 8) | 40, false},
        {50, (8 << 16) | 40, true},
        {51, (9 << 16) | 40, false},
        {52, 100, false},
        {53, (14 << 16) | 65, true},
        {54, (14 << 16) | 66, false},
        {55, (15 << 16) | 40, false},
    };
    // Builds one InMap line per case, numbered from the function: function 40 with code 5 becomes
    // "InMap0=40 0 5". The first case must therefore stay function 40.
    std::string ini = "[PVConfig]\n";
    for (const Case& c : cases)
        ini += "InMap" + std::to_string(c.function - 40) + "=" + std::to_string(c.function) + " 0 " +
               std::to_string(c.code) + "\n";
    settings(ini);
    ASSERT_TRUE(open_and_configure());
    card_->set_input(4, true);
    settle(4, true);
    // Codes are evaluated from function 511 down: two passes settle the
    // logic codes that read lower functions.
    device_->Step();
    device_->Step();
    for (const Case& c : cases) EXPECT_EQ(device_->InputOn(c.function), c.on) << "function " << c.function;
    // The key state lives outside the device, so releasing it here both proves that function 53
    // follows the key down and up and leaves no pressed key behind.
    keyboard_set_key_down(65, false);
    device_->Step();
    EXPECT_FALSE(device_->InputOn(53));
}

// The fault belongs to the change of the input, not to its level: pressing raises it, and a
// cleared fault stays cleared while the button is held. Code 15 for function 0 is card input 14.
TEST_F(StepperTest, EstopRaisesItsFaultOnceAndDropsAmplifierPower) {
    settings("[PVConfig]\nInMap0=0 0 15\nOutMap0=104 0 4\nPowerDelayAmps=0\n");
    ASSERT_TRUE(open_and_configure());
    // A pass with the button released comes first, so that the later press is seen as a change.
    device_->Step();
    ASSERT_EQ(device_->EnableDrives(true), 1);
    EXPECT_TRUE(device_->OutputOn(104));
    card_->set_input(14, true);
    settle(14, true);
    device_->Step();
    EXPECT_EQ(device_->FaultFlags(), PV_FAULT_ESTOP);
    EXPECT_FALSE(device_->OutputOn(104));
    EXPECT_TRUE(called("stopMotion 2"));
    device_->ClearFaults();
    device_->Step();
    EXPECT_EQ(device_->FaultFlags(), 0u);  // still pressed: raised once
    card_->set_input(14, false);
    settle(14, false);
    device_->Step();
    EXPECT_EQ(device_->FaultFlags(), 0u);  // releasing raises nothing
}

// Function 117 is not mapped here: it goes off when all six limit inputs, functions 96 to 98 and
// 104 to 106, are on together, which is taken as lost power.
TEST_F(StepperTest, WithoutPowerNothingSwitchesOnAndPowerLossIsRaisedOnce) {
    settings("[PVConfig]\nInMap0=96 0 4 5 6\nInMap1=104 0 7 8 9\nOutMap0=1 0 2\n");
    ASSERT_TRUE(open_and_configure());
    device_->Step();
    // Power must first be seen on, or its loss below would be no change to raise a fault for.
    ASSERT_TRUE(device_->InputOn(117));
    // Codes 4 to 9 are card inputs 3 to 8, hence the bounds.
    for (int n = 3; n < 9; ++n) card_->set_input(n, true);
    for (int n = 3; n < 9; ++n) settle(n, true);
    device_->Step();
    EXPECT_FALSE(device_->InputOn(117));
    EXPECT_TRUE(device_->FaultFlags() & PV_FAULT_POWER);
    EXPECT_FALSE(device_->IsFunctionAllowed(1, true));
    // Only switching on is refused without power; switching off stays possible.
    EXPECT_TRUE(device_->IsFunctionAllowed(1, false));
    device_->ClearFaults();
    device_->Step();
    EXPECT_FALSE(device_->FaultFlags() & PV_FAULT_POWER);
}

TEST_F(StepperTest, DoorOpenedOnRequestOnlyMarksTheMode) {
    settings("[Settings]\nOptions=16\n[PVConfig]\nInMap0=1 0 19\nOutMap0=101 0 5\n");
    ASSERT_TRUE(open_and_configure());
    device_->Step();
    // Output 101 being on is what makes the coming door opening a requested one, so it marks the
    // mode and raises no fault.
    device_->SetOutput(101, true);
    card_->set_input(18, true);
    settle(18, true);
    device_->Step();
    EXPECT_EQ(device_->FaultFlags(), 0u);
    EXPECT_TRUE(device_->ModeFlags() & PV_MODE_DOOR_REQUESTED);
    // The door is closed again before the output goes off, so that the second opening is a new
    // change, this time without a request.
    card_->set_input(18, false);
    settle(18, false);
    device_->Step();
    device_->SetOutput(101, false);
    card_->set_input(18, true);
    settle(18, true);
    device_->Step();
    EXPECT_EQ(device_->FaultFlags(), PV_FAULT_DOOR);
}

TEST_F(StepperTest, SpindleLoadFaultComesAfterTheOverloadTime) {
    settings("[PVConfig]\nInMap0=115 0 8\n[Spindle]\nSpindleOverloadTime=200\n");
    ASSERT_TRUE(open_and_configure());
    device_->Step();
    card_->set_input(7, true);
    settle(7, true);
    device_->Step();
    // The input is already on, but the overload time of 200 has only begun.
    EXPECT_EQ(device_->FaultFlags(), 0u);
    EXPECT_TRUE(step_until([&] { return device_->FaultFlags() == PV_FAULT_SPINDLE_LOAD; }, 2000));
    device_->ClearFaults();
    // The input stays on after the fault is cleared, and further passes must not raise it again.
    for (int i = 0; i < 20; ++i) device_->Step();
    EXPECT_EQ(device_->FaultFlags(), 0u);
}

TEST_F(StepperTest, HoldAppliesTheCardsFeedholdAndResumeReleasesIt) {
    ASSERT_TRUE(open_and_configure());
    device_->SetModeBit(PV_MODE_RUN, true);
    // With true the pause is an immediate hold on the card; with false, as in the next test, the
    // motion already sent is finished first.
    device_->RequestPause(true);
    device_->Step();
    EXPECT_EQ(device_->State(), PV_HELD);
    EXPECT_TRUE(called("Feedhold 1"));
    EXPECT_TRUE(device_->InputOn(kPvInputHold));
    device_->RequestResume();
    // Resuming is only a request until the next pass, which changes the state and releases the
    // card's feedhold.
    device_->Step();
    EXPECT_EQ(device_->State(), PV_FEEDING);
    EXPECT_EQ(api_->calls().back(), "Feedhold 0");
    EXPECT_FALSE(device_->InputOn(kPvInputHold));
}

TEST_F(StepperTest, PauseDrainsThenManualQueueRunsAndResumeRestoresTheProgram) {
    settings("[PVConfig]\nSPU=1000 1000 1000\nAxisAccel=50 50 50\nAxisBaseFeed=60 60 60\n");
    ASSERT_TRUE(open_and_configure());
    device_->SetModeBit(PV_MODE_RUN, true);
    PVQueueItem move;
    move.kind = PV_ITEM_FEED;
    move.command = 1;
    move.feed = 300;
    move.end[0] = 0.2;
    ASSERT_TRUE(device_->EnqueueCommand(move));
    // This pass hands the first move to the card. The second is queued after it, and the pause is
    // requested before another pass can send it.
    device_->Step();
    move.command = 2;
    move.end[0] = 0.4;
    ASSERT_TRUE(device_->EnqueueCommand(move));  // after the pause: not sent
    device_->RequestPause(false);
    ASSERT_TRUE(step_until([&] { return device_->IsPaused(); }));
    EXPECT_FALSE(called("bufferLinearX 2 "));
    // Sets the program's queue aside, with move 2 still in it, and works on an empty one; hence
    // the count of 0.
    device_->EnterManualQueue();
    EXPECT_TRUE(device_->InputOn(kPvInputHold));
    EXPECT_EQ(device_->QueueCount(), 0);
    device_->RequestResume();
    // Stops stepping as soon as the program's queue is back, so that the count of 1 still finds
    // move 2 waiting in it.
    ASSERT_TRUE(step_until([&] { return !device_->IsSwapped(); }));
    EXPECT_EQ(device_->QueueCount(), 1);
    ASSERT_TRUE(step_until([&] { return called("bufferLinearX 2 "); }));
}

TEST_F(StepperTest, SingleStepPausesAtTheLineMarkOnceTheMotionBeforeItIsDone) {
    settings("[PVConfig]\nSPU=1000 1000 1000\nAxisAccel=50 50 50\nAxisBaseFeed=60 60 60\n");
    ASSERT_TRUE(open_and_configure());
    device_->SetModeBit(PV_MODE_RUN, true);
    device_->SetModeBit(PV_MODE_SINGLE_STEP, true);
    PVQueueItem move;
    move.kind = PV_ITEM_FEED;
    move.command = 1;
    move.feed = 300;
    move.end[0] = 0.1;
    ASSERT_TRUE(device_->EnqueueCommand(move));
    // The line mark sits between the moves, so the pause must let move 1 finish and keep move 2
    // from the card.
    ASSERT_TRUE(device_->EnqueueLine(5));
    move.command = 2;
    move.end[0] = 0.2;
    ASSERT_TRUE(device_->EnqueueCommand(move));
    // The run thread takes completions as its handlers poll.
    int taken = 0;
    // Completions are taken between passes, while the device is still running, and counted so that
    // one reported twice or lost shows up in the total.
    ASSERT_TRUE(step_until([&] {
        while (device_->TakeCompletion()) ++taken;
        return device_->State() == PV_PAUSED;
    }));
    while (device_->TakeCompletion()) ++taken;
    EXPECT_TRUE(called("bufferLinearX 1 "));
    EXPECT_FALSE(called("bufferLinearX 2 "));
    EXPECT_EQ(taken, 2);  // the move and the line mark, each once
}

TEST_F(StepperTest, FailingCardCallOnTheStatusThreadIsCaughtAndReported) {
    ASSERT_TRUE(open_and_configure());
    api_->fail("getInputs");
    // On the caller's own thread the error comes out of the pass. On the status thread an escaping
    // exception would end the process, so there it must be caught and kept for TakeThreadFailure.
    EXPECT_THROW(device_->Step(), PvComError);
    ASSERT_TRUE(device_->StartStatusThread());
    const bool reported = platform::testing::eventually([&] { return device_->TakeThreadFailure(); });
    // The thread is stopped before the result is checked, so it no longer runs when the test ends,
    // whichever way the wait went.
    device_->StopStatusThread();
    EXPECT_TRUE(reported);
}

TEST_F(StepperTest, ConnectRefusesAMissingApiAndAWrongHandshake) {
    // The factory returns a null pointer here, and Initialize must answer false rather than use
    // it.
    set_pravo_factory([] { return std::shared_ptr<pravo::IPravo>(); });
    EXPECT_FALSE(make_device().Initialize(true));
    // No card behind the API: Connect fails without a message.
    set_pravo_factory([this] { return api_; });
    hwsim::pravo::set_cards({});
    EXPECT_FALSE(make_device().Initialize(true));
}

}  // namespace
}  // namespace stepper::testing
