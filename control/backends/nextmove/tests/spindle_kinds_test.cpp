// The spindle kinds against a simulated card: which kind "Technology" makes,
// the turret spindle's mode switch-over and stop timer, its homing in
// segments, and the high-speed spindle's direction outputs.
#include "control/backends/nextmove/device/nm_spindle_xt.h"
#include "control/backends/nextmove/tests/device_fixture.h"
#include "platform/time/clock.h"

namespace nextmove::testing {
namespace {

class SpindleKinds : public DeviceTest {
protected:
    CNM& configured(int technology, const std::string& spindle_extra = "") {
        card_loaded_before();
        settings("[Settings]\nNumAxes=3\n[Spindle]\nTechnology=" + std::to_string(technology) + "\n" + spindle_extra +
                 "[NMConfig]\nSPU=2000 2000 2000 4000\nKP=1 1 1 0\nPowerDelaySpindle=0\nPowerDelayAmps=0\n");
        EXPECT_TRUE(open_and_configure());
        return *device_;
    }
};

TEST_F(SpindleKinds, TechnologyNamesTheKind) {
    struct Case {
        int technology;
        const char* kind;
        bool closed;
    };
    const Case cases[] = {{0, "NM", true}, {1, "XT", false}, {2, "45K", false}, {3, "45K", true}, {4, "NM", false}};
    for (const Case& c : cases) {
        settings("[Spindle]\nTechnology=" + std::to_string(c.technology) + "\n");
        CNM& d = make_device();
        CSpindle* s = d.Spindle();
        ASSERT_NE(s, nullptr) << c.technology;
        if (std::string(c.kind) == "NM") {
            auto* nm = dynamic_cast<CNMSpindle*>(s);
            ASSERT_NE(nm, nullptr) << c.technology;
            EXPECT_EQ(nm->closed_loop(), c.closed) << c.technology;
        } else if (std::string(c.kind) == "45K") {
            auto* fast = dynamic_cast<CXT45KSpindle*>(s);
            ASSERT_NE(fast, nullptr) << c.technology;
            EXPECT_EQ(fast->closed_loop(), c.closed) << c.technology;
        } else {
            EXPECT_NE(dynamic_cast<CXTSpindle*>(s), nullptr);
            EXPECT_EQ(s->SupportsOrientation(), 1);
        }
        device_.reset();
    }
}

TEST_F(SpindleKinds, TurretSpindleSwitchesToPositionModeOnceAndBack) {
    CNM& d = configured(1);
    CSpindle& s = *d.Spindle();
    ASSERT_EQ(d.SpindleAxis(), 3);
    EXPECT_EQ(s.IsPositionMode(), 0);  // Initialize left it in velocity mode
    ASSERT_EQ(s.SetPositionMode(1), 1);
    EXPECT_EQ(s.IsPositionMode(), 1);
    EXPECT_TRUE(d.IsOutputOn(106));
    EXPECT_FALSE(d.Config().resetOutputs.Test(0));  // the spindle output survives an output reset
    EXPECT_EQ(s.SetSpeed(100, 1), 0);               // no speed in position mode
    const uint64_t before = card_.card().requests();
    EXPECT_EQ(s.SetPositionMode(1), 1);
    EXPECT_EQ(card_.card().requests(), before);  // already there: nothing sent
    s.SetHomed(1);
    ASSERT_EQ(s.SetPositionMode(0), 1);
    EXPECT_FALSE(d.IsOutputOn(106));
    EXPECT_TRUE(d.Config().resetOutputs.Test(0));
    EXPECT_EQ(s.IsHomed(), 0);
    EXPECT_EQ(s.SetSpeed(100, 1), 1);
    ASSERT_TRUE(d.Initialize(false));  // configured again: the poll hook is not chained to itself
    d.PollCycle();
    EXPECT_TRUE(d.IsStatusBitSet(113));
}

TEST_F(SpindleKinds, TurretSpindleLeavesPositionModeAfterFiveSecondsOfMotion) {
    CNM& d = configured(1);
    CSpindle& s = *d.Spindle();
    ASSERT_EQ(s.SetPositionMode(1), 1);
    static platform::ManualClock clock(platform::now_ms(), true);  // each wait's sleep moves time on
    platform::ScopedClock scoped(clock);
    clock.set_auto_advance(true);
    const int axis = d.SpindleCardAxis();
    ASSERT_EQ(d.Wrapper().MoveRelative(axis, 1000.0), 0);  // a long turn the axis never finishes
    ASSERT_EQ(d.Wrapper().Go(axis), 0);
    platform::sleep_ms(100);
    const uint64_t started = platform::now_ms();
    ASSERT_EQ(s.SetPositionMode(0), 1);
    EXPECT_GE(platform::now_ms() - started, CXTSpindle::kStopWaitMs);
    EXPECT_TRUE(logged("Spindle velocity failed to reach ZERO leaving position mode!"));
    EXPECT_EQ(s.IsPositionMode(), 0);
    EXPECT_FALSE(d.IsOutputOn(106));
    clock.set_auto_advance(false);
}

TEST_F(SpindleKinds, TurretSpindleCountsAsTurningUntilIdleTimeHasPassed) {
    CNM& d = configured(1, "IdleTimeForStopped=200\n");
    static platform::ManualClock clock(platform::now_ms(), false);  // outlives the card thread's reads
    platform::ScopedClock scoped(clock);
    auto& xt = dynamic_cast<CXTSpindle&>(*d.Spindle());
    xt.OnDevicePoll(d);  // the card reports speed 0: the stop timer is armed
    EXPECT_TRUE(d.IsStatusBitSet(113));
    clock.advance(199);
    xt.OnDevicePoll(d);
    EXPECT_TRUE(d.IsStatusBitSet(113));
    clock.advance(1);
    xt.OnDevicePoll(d);
    EXPECT_FALSE(d.IsStatusBitSet(113));
}

TEST_F(SpindleKinds, TurretSpindleAngleAndHolderLockAngles) {
    CNM& d = configured(1, "HomeOffset=0.25\nHolderLockOffsets=0.1 0.2 0.3 0.4\nFlags=1\nAxisSPU=2000\n");
    auto& xt = dynamic_cast<CXTSpindle&>(*d.Spindle());
    EXPECT_DOUBLE_EQ(xt.IndexOffset(), 0.5);  // AxisSPU over the axis's SPU
    double angle = 0.0;
    ASSERT_EQ(xt.GetAngle(&angle, 1), 1);
    EXPECT_DOUBLE_EQ(angle, (0.0 + 0.5 - 0.25) * 360.0);
    // A zero the operator sets counts at once, without configuring again.
    xt.SetHomeOffset(0.75);
    ASSERT_EQ(xt.GetAngle(&angle, 1), 1);
    EXPECT_DOUBLE_EQ(angle, (0.0 + 0.5 - 0.75) * 360.0);
    const double expected[] = {36.0, 72.0, 108.0, 180.0, 0.0};
    for (int holder = 0; holder < 5; ++holder)
        EXPECT_NEAR(xt.HolderLockAngle(holder), expected[holder], 1e-9) << holder;
}

TEST_F(SpindleKinds, HomingInSegmentsConvertsOnlyBlocksWithoutTheFinalBit) {
    CommandBlock* plain = block_new_int(CMD_SPINDLE_HOME, 0);
    CommandBlock* converted = xt_home_spindle_transform(nullptr, plain);
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->type, static_cast<uint32_t>(CMD_SEQUENCE));
    EXPECT_EQ(converted->sequence.generator, &xt_home_spindle_steps);
    EXPECT_TRUE(logged("Converting HomeSpindle Command into MultiSeg Proc"));
    block_free(converted);
    CommandBlock* segment = block_new_int(CMD_SPINDLE_HOME, 0x300C8);
    EXPECT_EQ(xt_home_spindle_transform(nullptr, segment), segment);  // a segment is never converted again
    block_free(segment);
}

TEST_F(SpindleKinds, HighSpeedSpindleSwitchesItsDirectionOutputs) {
    CNM& d = configured(2);
    CSpindle& s = *d.Spindle();
    d.OutputImage().Set(0, true);  // spindle on
    struct Step {
        int value;
        int forward;
        bool run_forward;
        bool run_reverse;
    };
    const Step steps[] = {
        {9000, 1, true, false},  // forward
        {9000, 0, false, true},  // reverse: forward output off first
        {0, 0, false, false},    // zero stops both
    };
    for (const Step& step : steps) {
        ASSERT_EQ(s.SetSpeed(step.value, step.forward), 1);
        EXPECT_EQ(d.IsOutputOn(107), step.run_forward) << step.value << " " << step.forward;
        EXPECT_EQ(d.IsOutputOn(8), step.run_reverse) << step.value << " " << step.forward;
    }
    d.OutputImage().Set(0, false);  // spindle output off: a speed request stops
    s.SetSpeed(9000, 1);
    EXPECT_FALSE(d.IsOutputOn(107));
}

}  // namespace
}  // namespace nextmove::testing
