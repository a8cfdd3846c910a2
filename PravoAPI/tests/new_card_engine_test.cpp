#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "PravoAPI/tests/new_card_fixture.h"
#include "PravoAPI/tests/trace_capture.h"

namespace pravo {
namespace {

using Writes = std::vector<std::pair<int, std::uint8_t>>;
using pravo03::StepCustomAction;

// The register writes of loading a 24-bit value and strobing its target.
void latch(Writes& w, std::uint32_t value, int target) {
    w.emplace_back(112, static_cast<std::uint8_t>(value));
    w.emplace_back(113, static_cast<std::uint8_t>(value >> 8));
    w.emplace_back(114, static_cast<std::uint8_t>(value >> 16));
    w.emplace_back(target, 0);
}

class NewCardEngineTest : public NewCardTest {
protected:
    void SetUp() override {
        NewCardTest::SetUp();
        card_->clear_write_log();
    }
    HRESULT command(std::uint32_t code, std::uint32_t w1 = 0, double real = 0, std::int32_t w4 = 0,
                    std::uint32_t w5 = 0, StepCustomAction* out = nullptr) {
        StepCustomAction b;
        b.set_word(0, code);
        b.set_word(1, w1);
        b.set_real(8, real);
        b.set_word(4, static_cast<std::uint32_t>(w4));
        b.set_word(5, w5);
        unsigned long reply = 0;
        const HRESULT hr = engine_->dispatchRequest(&b, reply);
        if (out) *out = b;
        return hr;
    }
    void enableAll(double spu = 100) {
        for (std::uint32_t a = 0; a < 5; ++a) {
            engine_->enableAxis(a, true);
            engine_->configureAxis(a, CPVFloat::fromDouble(spu), 500, 5, 0, 0, 100, false, 0, 0);
        }
        card_->clear_write_log();
    }
};

TEST_F(NewCardTest, ConstructionWritesTheControlWordSequence) {
    Writes expected;
    latch(expected, 0x102, 2);
    latch(expected, 0x102, 18);
    latch(expected, 0x142, 34);
    latch(expected, 0x142, 50);
    latch(expected, 0x142, 2);  // channel 0 after the 50 ms pause
    const std::uint32_t lowCurrent[8] = {0x162, 0x122, 0x162, 0x162, 0x122, 0x20, 0x20, 0x20};
    for (int c = 0; c < 8; ++c) latch(expected, lowCurrent[c], 16 * c + 2);
    expected.emplace_back(178, 0);
    auto fresh = std::make_shared<hwsim::pravo::NewStepCard>();
    hwsim::pravo::set_cards({fresh});
    std::unique_ptr<CStepDevice> device = CStepDevice::create();
    ASSERT_EQ(device->Open(0), kOk);
    EXPECT_EQ(fresh->write_log(), expected);
    EXPECT_EQ(static_cast<CNewPCIStepper*>(device->getEngine())->getMicroSteps(), 8);
}

TEST_F(NewCardEngineTest, ClockControlWordIsCachedAndWrittenOnlyOnChange) {
    EXPECT_EQ(engine_->getClockCtlValue(false), 0x492492u);
    EXPECT_EQ(engine_->getClockCtlValue(true), 7606u);
    engine_->latchClockControl(engine_->getClockCtlValue(false));
    engine_->latchClockControl(engine_->getClockCtlValue(false));
    Writes expected;
    latch(expected, 0x492492, 64);
    EXPECT_EQ(card_->write_log(), expected);
    EXPECT_EQ(card_->clock_control(), 0x492492u);
}

TEST_F(NewCardEngineTest, MicroStepsScaleEverySpuAndControlWord) {
    enableAll();
    EXPECT_EQ(command(pravo03::STEP_CMD_SET_MICRO_STEPS, 8), 1);  // unchanged: S_FALSE
    EXPECT_EQ(command(pravo03::STEP_CMD_SET_MICRO_STEPS, 12), kInvalidArg);
    EXPECT_TRUE(card_->write_log().empty());
    EXPECT_EQ(command(pravo03::STEP_CMD_SET_MICRO_STEPS, 0x10010), kOk);  // low 16 bits: 16
    for (std::uint32_t a = 0; a < 5; ++a) {
        EXPECT_EQ(card_->control_word(static_cast<int>(a)) & 0xF, 3u) << "axis " << a;
        EXPECT_DOUBLE_EQ(engine_->getAxisFeedStepsForFeed(a, CPVFloat(1)).toDouble(), 2062500.0 / 200) << "axis " << a;
    }
    StepCustomAction b;
    command(pravo03::STEP_CMD_GET_MICRO_STEPS, 0, 0, 0, 0, &b);
    EXPECT_EQ(b.word(1), 16u);
}

TEST_F(NewCardEngineTest, FixedAtcAxisIsDrivenOnChannelThree) {
    enableAll();
    ASSERT_EQ(command(pravo03::STEP_CMD_ASSIGN_ATC_AXIS2, 2, 400, 63, ATCF_IS_FIXED_AXIS), kOk);
    card_->clear_write_log();
    engine_->latchAxisRate(2, 100);
    engine_->latchAxisDist(2, 200);
    engine_->latchAxisControl(2, 0x1A2);
    Writes expected;
    latch(expected, 100, 48);
    latch(expected, 200, 49);
    latch(expected, 0x1A2, 50);
    EXPECT_EQ(card_->write_log(), expected);
}

TEST_F(NewCardEngineTest, RelativeAtcMoveWithAnEncoderTakesTheShorterWay) {
    enableAll();
    ASSERT_EQ(command(pravo03::STEP_CMD_ASSIGN_ATC_AXIS2, 4, 400, 63, ATCF_HAS_ENCODER), kOk);
    EXPECT_EQ(command(pravo03::STEP_CMD_BUFFER_ATC_RELATIVE, 5, 0.9), kInvalidArg);  // not enabled yet
    ASSERT_EQ(command(pravo03::STEP_CMD_SET_ATC_ENABLED, 0xFFFFFFFF), kOk);
    StepCustomAction b;
    command(pravo03::STEP_CMD_GET_ATC_ENABLED, 0, 0, 0, 0, &b);
    EXPECT_EQ(b.word(1), 255u);
    ASSERT_EQ(command(pravo03::STEP_CMD_BUFFER_ATC_RELATIVE, 5, 0.9), kOk);
    EXPECT_EQ(engine_->GetParsePositionSteps(nullptr)[4], -10);  // -0.1 units at 100 steps per unit
}

TEST_F(NewCardEngineTest, AtcMovesToNoStepCountAreRefused) {
    enableAll();
    ASSERT_EQ(command(pravo03::STEP_CMD_ASSIGN_ATC_AXIS2, 4, 400, 63, ATCF_IS_FIXED_AXIS), kOk);
    ASSERT_EQ(command(pravo03::STEP_CMD_SET_ATC_ENABLED, 0xFFFFFFFF), kOk);
    const struct {
        std::uint32_t code;
        double units;
        double parkedAt;  // where the axis' parse position stands, in units
    } refused[] = {
        {pravo03::STEP_CMD_BUFFER_ATC_ABSOLUTE, std::nan(""), 0},
        {pravo03::STEP_CMD_BUFFER_ATC_RELATIVE, -HUGE_VAL, 0},
        {pravo03::STEP_CMD_BUFFER_ATC_ABSOLUTE, 21474836.48, 0},
        // Each a step count, but the move from -2.1e9 steps to it is not.
        {pravo03::STEP_CMD_BUFFER_ATC_ABSOLUTE, 21000000, -21000000},
        {pravo03::STEP_CMD_BUFFER_ATC_RELATIVE, -1000000, -21000000},
    };
    std::uint32_t id = 1;
    for (const auto& r : refused) {
        if (engine_->GetParsePositionSteps(nullptr)[4] != static_cast<std::int32_t>(r.parkedAt * 100)) {
            ASSERT_EQ(command(pravo03::STEP_CMD_BUFFER_ATC_ABSOLUTE, id++, r.parkedAt), kOk);
        }
        const std::int32_t parked = engine_->GetParsePositionSteps(nullptr)[4];
        EXPECT_EQ(command(r.code, id++, r.units), kInvalidArg) << r.code << " " << r.units;
        EXPECT_EQ(engine_->GetParsePositionSteps(nullptr)[4], parked) << r.code << " " << r.units;
    }
    const std::int32_t parked = engine_->GetParsePositionSteps(nullptr)[4];
    EXPECT_EQ(command(pravo03::STEP_CMD_BUFFER_ATC_RELATIVE, id, 1000000), kOk);
    EXPECT_EQ(engine_->GetParsePositionSteps(nullptr)[4], parked + 100000000);
}

// The ATC axis indexes the card's eight-axis tables.
TEST_F(NewCardEngineTest, AtcAxisBeyondTheCardIsRefusedAndTheEarlierOneStands) {
    enableAll();
    ASSERT_EQ(command(pravo03::STEP_CMD_ASSIGN_ATC_AXIS2, 4, 400, 63, ATCF_HAS_ENCODER), kOk);
    for (const std::int32_t axis : {8, 9, -2}) {
        EXPECT_EQ(
            command(pravo03::STEP_CMD_ASSIGN_ATC_AXIS2, static_cast<std::uint32_t>(axis), 400, 63, ATCF_IS_FIXED_AXIS),
            kInvalidArg)
            << "axis " << axis;
        EXPECT_EQ(command(pravo03::STEP_CMD_ASSIGN_ATC_AXIS, static_cast<std::uint32_t>(axis), 400), kInvalidArg)
            << "axis " << axis;
    }
    ASSERT_EQ(command(pravo03::STEP_CMD_SET_ATC_ENABLED, 1), kOk);
    ASSERT_EQ(command(pravo03::STEP_CMD_BUFFER_ATC_HOME, 7), kOk);
    EXPECT_EQ(engine_->GetParsePositionSteps(nullptr)[4], 200);  // a home search of 2 units on axis 4
}

// A disabled ATC takes no home search either: a fixed ATC axis has handed
// channel 3 back to axis 3 by then, whose motor would take the steps
// while nobody counts them.
TEST_F(NewCardEngineTest, AtcHomeSearchIsRefusedUntilTheAtcIsEnabled) {
    for (const std::uint32_t flags :
         {std::uint32_t{ATCF_IS_FIXED_AXIS | ATCF_HAS_ENCODER}, std::uint32_t{ATCF_HAS_ENCODER}}) {
        enableAll();
        ASSERT_EQ(command(pravo03::STEP_CMD_ASSIGN_ATC_AXIS2, 2, 400, 63, flags), kOk);
        EXPECT_EQ(command(pravo03::STEP_CMD_BUFFER_ATC_HOME, 7), kInvalidArg) << "flags " << flags;
        for (int i = 0; i < 40; ++i) {
            clock_.advance(25);
            engine_->Process();
        }
        EXPECT_EQ(card_->motor_position(3), 0) << "flags " << flags;
        EXPECT_EQ(engine_->GetAxesMoving(), 0u) << "flags " << flags;
    }
    ASSERT_EQ(command(pravo03::STEP_CMD_SET_ATC_ENABLED, 1), kOk);  // the second, not fixed
    EXPECT_EQ(command(pravo03::STEP_CMD_BUFFER_ATC_HOME, 8), kOk);
}

// Another micro-step size changes what a step is, not where the motors
// stand: the positions read the same in units, and a move to where the axis
// is already makes no steps.
TEST_F(NewCardEngineTest, MicroStepChangeKeepsThePositionsInUnits) {
    enableAll();
    const auto run = [this] {
        for (int i = 0; i < 800 && engine_->GetAxesMoving() == 0; ++i) {
            clock_.advance(25);
            engine_->Process();
        }
        for (int i = 0; i < 2000 && engine_->GetAxesMoving() != 0; ++i) {
            clock_.advance(25);
            engine_->Process();
        }
    };
    const double target[8] = {10};
    ASSERT_EQ(engine_->bufferLinearTo(1, 0x01, target, 50, 0), 0);
    run();
    ASSERT_EQ(engine_->lastCompleted(), 1u);
    const std::int64_t motor = card_->motor_position(0);
    ASSERT_EQ(command(pravo03::STEP_CMD_SET_MICRO_STEPS, 16), kOk);
    double position = 0;
    ASSERT_EQ(engine_->getAxisPosition(0, position), kOk);
    EXPECT_DOUBLE_EQ(position, 10.0);
    EXPECT_EQ(engine_->GetParsePositionSteps(nullptr)[0], 2000);
    ASSERT_EQ(engine_->bufferLinearTo(2, 0x01, target, 50, 0), 0);
    run();
    EXPECT_EQ(card_->motor_position(0), motor);
    ASSERT_EQ(command(pravo03::STEP_CMD_SET_MICRO_STEPS, 4), kOk);
    ASSERT_EQ(engine_->getAxisPosition(0, position), kOk);
    EXPECT_DOUBLE_EQ(position, 10.0);
}

TEST_F(NewCardEngineTest, StatusWalkCoversAGapInTheEnabledAxes) {
    engine_->enableAxis(0, true);
    engine_->enableAxis(2, true);  // two enabled axes, the highest is 2
    const std::int32_t steps[8] = {0, 0, 30};
    engine_->StartMotion(steps, 0, 0x04, 0);
    std::int32_t positions[8] = {};
    std::int32_t remaining[8] = {};
    std::uint32_t status[8] = {};
    EXPECT_EQ(engine_->GetAxesStatus(0x04, positions, remaining, nullptr, status), 0x04u);
    EXPECT_EQ(remaining[2], 30);
    EXPECT_EQ(status[2], 4u);
    EXPECT_TRUE(engine_->StillMoving(0x04));
}

TEST_F(NewCardEngineTest, OutputsReachTheirRegisters) {
    TraceCapture trace;
    engine_->SetOutput(16, false);
    engine_->SetOutput(16, true);
    engine_->SetOutput(9, true);
    card_->clear_write_log();
    engine_->SetOutput(20, true);  // no such output
    EXPECT_TRUE(card_->write_log().empty());
    EXPECT_TRUE(trace.contains("CNewPCIStepper"));
    EXPECT_EQ(card_->register_value(144), 7);
    EXPECT_EQ(card_->register_value(224), 0x02);
}

TEST_F(NewCardEngineTest, PoweringUpWaitsTheConfiguredDelaysInTenthsOfASecond) {
    StepCustomAction b;
    b.set_word(0, pravo03::STEP_CMD_SET_PARM);
    unsigned long reply = 0;
    for (const auto& [parm, ms] : {std::pair{SPARM_AMP_POWER_DELAY, 250u}, std::pair{SPARM_MOTOR_ENABLE_DELAY, 100u}}) {
        b.set_word(1, static_cast<std::uint32_t>(parm));
        b.set_word(2, ms);
        engine_->dispatchRequest(&b, reply);
    }
    TraceCapture trace;
    const std::uint64_t before = platform::now_ms();
    engine_->SetMotors(true);
    // 3 x 100 ms for the amplifiers, 100 ms for channel 0's start pulse, 1 x 100 ms for the enables.
    EXPECT_EQ(platform::now_ms() - before, 500u);
    EXPECT_EQ(card_->register_value(128), 0x02);
    EXPECT_TRUE(trace.contains("Waiting for Amps..."));
    EXPECT_TRUE(trace.contains("Waiting for MotorEnable..."));
    EXPECT_EQ(card_->control_word(0) & 0xC0, 0xC0u);
    engine_->SetMotors(true);  // powered already: no new waits
    EXPECT_TRUE(trace.contains("Power Outputs Already Powered") || platform::now_ms() - before == 500u);
}

// The first move after power-up: channel 0's drive start pulse (line low
// 50 ms, high 50 ms, then the enables) runs over the beats before the move,
// and no beat sleeps for it. The manual clock only moves when a beat sleeps
// or the test advances it.
TEST_F(NewCardEngineTest, DriveStartPulseRunsOverBeatsAheadOfTheFirstMove) {
    engine_->enableAxis(0, true);
    engine_->configureAxis(0, 100, 500, 5, 0, 0, 100, false, 0, 0);
    const double target[8] = {1};
    ASSERT_EQ(engine_->bufferLinearTo(1, 0x01, target, 50, 0), 0);
    const struct {
        std::uint64_t at;             // ms after the first beat
        std::uint32_t lineAndEnable;  // channel 0's bits 6 and 7 after that beat
        bool moving;
    } beats[] = {{0, 0x00, false}, {25, 0x00, false}, {50, 0x40, false}, {75, 0x40, false}, {100, 0xC0, true}};
    const std::uint64_t start = platform::now_ms();
    for (const auto& beat : beats) {
        clock_.advance(start + beat.at - platform::now_ms());
        const std::uint64_t before = platform::now_ms();
        engine_->Process();
        EXPECT_EQ(platform::now_ms(), before) << "the beat at " << beat.at << " ms slept";
        EXPECT_EQ(card_->control_word(0) & 0xC0, beat.lineAndEnable) << "at " << beat.at << " ms";
        EXPECT_EQ(engine_->GetAxesMoving() != 0, beat.moving) << "at " << beat.at << " ms";
        EXPECT_EQ(card_->register_value(128) & 0x02, 0x02) << "amplifiers at " << beat.at << " ms";
    }
    // The drives run now: the next move starts at its first beat, without a pulse.
    for (int i = 0; i < 400 && engine_->GetAxesMoving() != 0; ++i) {
        clock_.advance(25);
        engine_->Process();
    }
    ASSERT_EQ(engine_->lastCompleted(), 1u);
    card_->clear_write_log();
    const double back[8] = {0};
    ASSERT_EQ(engine_->bufferLinearTo(2, 0x01, back, 50, 0), 0);
    clock_.advance(25);
    engine_->Process();
    EXPECT_NE(engine_->GetAxesMoving(), 0u);
}

// A stop while the pulse runs drops the move; the line does not stay low
// once the mode changes, and the next move pulses afresh.
TEST_F(NewCardEngineTest, AnAbandonedDriveStartLeavesTheLineHigh) {
    engine_->enableAxis(0, true);
    engine_->configureAxis(0, 100, 500, 5, 0, 0, 100, false, 0, 0);
    const double target[8] = {1};
    ASSERT_EQ(engine_->bufferLinearTo(1, 0x01, target, 50, 0), 0);
    engine_->Process();
    ASSERT_EQ(card_->control_word(0) & 0x40, 0u);
    engine_->processAsyncCmd(ASYNC_STOP, 0);
    engine_->Process();
    EXPECT_EQ(engine_->lastCompleted(), 1u);  // purged
    EXPECT_EQ(card_->control_word(0) & 0xC0, 0x00u);
    engine_->setDriverMode(0);
    EXPECT_EQ(card_->control_word(0) & 0xC0, 0x40u);
    ASSERT_EQ(engine_->bufferLinearTo(2, 0x01, target, 50, 0), 0);
    clock_.advance(200);
    engine_->Process();
    EXPECT_EQ(card_->control_word(0) & 0xC0, 0x00u);
    EXPECT_EQ(engine_->GetAxesMoving(), 0u);
}

TEST_F(NewCardEngineTest, InputsNeedTwoEqualScansAndTheLatchedEstopIsReset) {
    TraceCapture trace;
    BitMap64 map = 0;
    card_->set_input(5, true);
    engine_->ScanInputs(map);
    EXPECT_EQ(map & (1ull << 5), 0u);
    engine_->ScanInputs(map);
    EXPECT_EQ(map & (1ull << 5), 1ull << 5);
    card_->clear_write_log();
    // Channel 0 runs in hard E-stop mode from construction: a latch with the
    // E-stop switch (input 12) released is reset at once.
    card_->set_input(24, true);
    engine_->ScanInputs(map);
    EXPECT_TRUE(trace.contains("Latched Estop Reset."));
    EXPECT_EQ(card_->writes_to(178), std::vector<std::uint8_t>{0});
    EXPECT_TRUE(engine_->IsMotionInterrupted(0));
    card_->set_input(12, true);
    engine_->ScanInputs(map);
    EXPECT_FALSE(trace.contains("HARD ESTOP Detected."));  // one scan only
    engine_->ScanInputs(map);
    EXPECT_TRUE(trace.contains("HARD ESTOP Detected."));
}

}  // namespace
}  // namespace pravo
