// Operations of the networked back-end the operator's windows and the run
// start call, against the real broker and netctl's mill: the door switch,
// the limits the status poll leaves in the context, and a run's start after
// a stopped run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/backends/networked/backend/sc_backend.h"
#include "control/backends/networked/tests/device_inputs_fixture.h"
#include "control/kernel/core/control_flags.h"
#include "control/kernel/machine/tool_change_atc.h"
#include "control/tooling/atc_operator.h"

namespace networked {
namespace {

using testing::DeviceInputs;
using testing::kOff;
using testing::kOn;

constexpr int kDoor = 101;
constexpr int kAirPresent = 121;  // becomes input 3 (air OK) in the input pass

// A changer whose air and spindle checks the test sets.
class WaitingChanger : public CATC {
public:
    int IsAirPressureOk() override { return air; }
    int IsSpindleTurning() override { return turning; }
    int air = 1, turning = 0;
};

class DoorSwitch : public DeviceInputs {
protected:
    std::string MachineSettings() override { return "[Settings]\nOptions=16\n"; }
    void SetUp() override {
        DeviceInputs::SetUp();
        ctx.toolChanger = &changer;
        atc_operator().waitDialog = [this](ControlContext*, const std::string& text, int) {
            waits.push_back(text);
            return waitEnds;
        };
    }
    void TearDown() override {
        ctx.toolChanger = nullptr;  // the fixture's own
        reset_atc_operator();
        DeviceInputs::TearDown();
    }
    WaitingChanger changer;
    std::vector<std::string> waits;
    int waitEnds = 0;  // the operator stops waiting
};

// Opening: never with the spindle output on; a turning spindle or missing air
// is waited for in the changer's wait windows, and the door opens only when
// both waits end well. Closing waits for air only.
TEST_F(DoorSwitch, OpensOnlyWithTheSpindleOffAndStoppedAndAirThere) {
    Inputs({{kAirPresent, kOn}});
    const struct {
        const char* name;
        bool open, spindle;
        int turning, air, waitEnds;
        bool doorAfter;
        size_t waitsShown;
    } cases[] = {
        {"spindle output on", true, true, 0, 1, 1, false, 0},
        {"spindle turning, operator stops waiting", true, false, 1, 1, 0, false, 1},
        {"spindle turning, it stops", true, false, 1, 1, 1, true, 1},
        {"no air, operator stops waiting", true, false, 0, 0, 0, false, 1},
        {"ready", true, false, 0, 1, 0, true, 0},
        {"closing without air, operator stops waiting", false, false, 0, 0, 0, true, 1},
        {"closing with air", false, false, 0, 1, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(device->SetOutput(kDoor, !c.open));
        ASSERT_TRUE(device->SetOutput(0, c.spindle));
        changer.turning = c.turning;
        changer.air = c.air;
        waitEnds = c.waitEnds;
        waits.clear();
        const int result = sc_ctl_set_output(&ctx, kDoor, c.open ? 1 : 0);
        EXPECT_EQ(device->OutputOn(kDoor), c.doorAfter);
        EXPECT_EQ(ctx.outputs.Test(kDoor), c.doorAfter) << "the context's image follows";
        EXPECT_EQ(result, c.doorAfter == c.open ? 1 : 0);
        EXPECT_EQ(waits.size(), c.waitsShown);
        device->SetOutput(0, false);
    }
    device->SetOutput(kDoor, false);
}

// Run start, spindle start and jogs read the context's limit masks: the
// status poll must leave this pass's tripped limits there.
TEST_F(DeviceInputs, TheStatusPollLeavesTheTrippedLimitsInTheContext) {
    const struct {
        int input;
        uint8_t limits, negative;
    } cases[] = {{96, 0x1, 0x1}, {105, 0x2, 0x0}, {98, 0x4, 0x4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        Inputs({{c.input, kOn}});
        device->TakeAlarms();
        ctx.limitMask = 0;
        ctx.negLimitMask = 0;
        ASSERT_EQ(sc_ctl_poll_status(&ctx), 1);
        EXPECT_EQ(ctx.limitMask.load(), c.limits);
        EXPECT_EQ(ctx.negLimitMask.load(), c.negative);
        Inputs({{c.input, kOff}});
        device->TakeAlarms();
        ASSERT_EQ(sc_ctl_poll_status(&ctx), 1);
        EXPECT_EQ(ctx.limitMask.load(), 0) << "a limit released is gone at the next poll";
    }
}

// A stop retires what the run had queued, and every retired entry counts as
// a completion: the next run must start without them, or its first nodes end
// before the controller ran anything.
TEST_F(DeviceInputs, ARunStartsWithoutTheCompletionsOfAStoppedRun) {
    ASSERT_EQ(sc_ctl_begin_run(&ctx), 1);
    ASSERT_TRUE(device->EnqueueLine(1));
    ASSERT_TRUE(device->EnqueueLine(2));
    ASSERT_TRUE(device->EnqueueOutput(1, true, true));
    device->Abort(false);
    ASSERT_EQ(sc_ctl_end_run(&ctx), 1);
    ASSERT_GT(device->PendingCompletions(), 0) << "the stop leaves completions behind";

    ASSERT_EQ(sc_ctl_begin_run(&ctx), 1);
    EXPECT_EQ(device->PendingCompletions(), 0);
    EXPECT_FALSE(device->TakeCompletion()) << "a node of the next run completes with nothing executed";
    sc_ctl_end_run(&ctx);
}

}  // namespace
}  // namespace networked
