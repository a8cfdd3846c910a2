// The stepper back-end's decisions that stand on their own: the order in
// which fault bits become StopCodes, the changer kinds it makes, and the
// boundary that turns a failing card call into a plain failure.
#include <gtest/gtest.h>

#include "control/backends/stepper/backend/pv_backend.h"
#include "control/backends/stepper/tests/pv_fixture.h"
#include "control/kernel/core/control_flags.h"
#include "control/kernel/core/control_context.h"
#include "control/kernel/machine/ctl_functions.h"
#include "control/kernel/core/kernel_services.h"
#include "control/kernel/core/queue_node.h"
#include "control/tooling/stepper_changer_link.h"
#include "platform/testing/eventually.h"
#include "platform/time/clock.h"

namespace stepper::testing {
namespace {

TEST(StepperFaults, FirstFaultInTheOperatorsOrderDecidesTheStopCode) {
    struct Case {
        uint32_t faults;
        int stopCode;
    };
    const Case cases[] = {
        {0x400 | 0x1, 41},     {0x1 | 0x80, 3},    {0x80 | 0x2, 2},      {0x2 | 0x4, 7},
        {0x4 | 0x8, 6},        {0x8 | 0x10, 23},   {0x10 | 0x200, 4},    {0x200, 40},
        {0x8000 | 0x40, 54},   {0x40 | 0x800, 55}, {0x800 | 0x1000, 43}, {0x1000 | 0x2000, 44},
        {0x2000 | 0x4000, 49}, {0x4000, 52},       {0x100, 0},           {0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pv_stop_code_for_faults(c.faults), c.stopCode) << std::hex << c.faults;
}

TEST(StepperChangers, OnlyTheStepperKindsAreMade) {
    for (const char* name : {"4StationLPT", "xtsim", "TableMount-PV", "ManualDrawbar", "12Tool-PV"})
        EXPECT_TRUE(pv_changer_kind_known(name)) << name;
    for (const char* name : {"", "TableMount", "20StationTurret", "12Tool"})
        EXPECT_FALSE(pv_changer_kind_known(name)) << name;
}

TEST_F(StepperTest, FailingCardCallMakesTheOperationFailInsteadOfThrowing) {
    ASSERT_TRUE(open_and_configure());
    ctx_.kind = KIND_STEPPER;
    hw_ctl_alloc_record(&ctx_);
    hw_record(&ctx_)->device = device_.get();
    api_->fail("getAxisPositions");
    EXPECT_EQ(pv_ctl_update_positions(&ctx_), 0);
    api_->fail("FeedrateOverride");
    EXPECT_NO_THROW(pv_operations().ops_set_feed_override(&ctx_, 0.5));
    hw_record(&ctx_)->device = nullptr;
}

// The set step of a reference return zeroes an axis where the card stands:
// a card still running (here a move on its queue) is waited for within a
// bound and then stops the run naming the axis, with the axis unzeroed.
TEST_F(StepperTest, AnAxisIsZeroedOnlyOnceTheCardStands) {
    platform::ManualClock clock(platform::now_ms(), true);  // the bounded wait passes at once
    platform::ScopedClock scoped(clock);
    const uint64_t start = platform::now_ms();
    ctx_.kind = KIND_STEPPER;
    hw_ctl_alloc_record(&ctx_);
    CPV& device = make_device();
    hw_record(&ctx_)->device = &device;
    PVQueueItem move;
    move.kind = PV_ITEM_FEED;
    move.command = 1;
    move.end[0] = 1;
    ASSERT_TRUE(device.EnqueueCommand(move));
    QueueNode node{};
    node.block = block_new_callback(pv_home_set_callback, nullptr);  // axis X
    EXPECT_EQ(pv_home_set_callback(&ctx_, &node, HM_SEND), 1);
    EXPECT_NE(node.result, 0);
    ASSERT_EQ(node.block->type, CMD_ERROR);
    EXPECT_STREQ(node.block->error.text, "The Card Did Not Come to Rest before Zeroing the Axis: X");
    EXPECT_GE(platform::now_ms() - start, 5000u);
    block_free(node.block);
    hw_record(&ctx_)->device = nullptr;
}

// A spindle speed set outside the run (the spindle dialog) goes through the
// card's queue in step with the motion but gives no completion: the node
// polled next (a home search) must not take it for its own and end early.
TEST_F(StepperTest, ASpeedSetOutsideTheRunGivesNoCompletion) {
    ASSERT_TRUE(open_and_configure());
    ctx_.kind = KIND_STEPPER;
    hw_ctl_alloc_record(&ctx_);
    hw_record(&ctx_)->device = device_.get();
    ASSERT_TRUE(device_->EnqueueOutput(1, true));  // a run node's entry
    EXPECT_EQ(pv_operations().ops_set_spindle_speed(&ctx_, 1000), 1);
    ASSERT_TRUE(step_until([&] { return device_->QueueCount() == 0; }));
    EXPECT_EQ(device_->PendingCompletions(), 1);
    hw_record(&ctx_)->device = nullptr;
}

TEST_F(StepperTest, ChangerLinkLivesFromConnectToClose) {
    settings("[PVConfig]\nOutMap0=112 0 5\n");
    ASSERT_EQ(pv_ctl_init(&ctx_), 1);
    CPV* device = pv_device(&ctx_);
    ASSERT_NE(device, nullptr);
    StepperChangerLink* link = stepper_changer_link();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Api(), api_.get());
    EXPECT_EQ(link->PlatterCallback(), &pv_platter_callback);
    load_pv_config(&ctx_, *device);
    ASSERT_TRUE(device->Initialize(false));
    link->SetOutput(112, true);
    EXPECT_TRUE(link->IsOutputOn(112));
    EXPECT_TRUE(called("setOutput 4 1"));
    EXPECT_EQ(pv_operations().ops_close(&ctx_), 1);
    EXPECT_EQ(stepper_changer_link(), nullptr);
}

// The back-end record of a context whose device is the fixture's.
class StepperBackendTest : public StepperTest {
protected:
    void attach() {
        ASSERT_TRUE(open_and_configure());
        ctx_.kind = KIND_STEPPER;
        hw_ctl_alloc_record(&ctx_);
        hw_record(&ctx_)->device = device_.get();
        ctx_.ops = &pv_operations();
        ctx_.capabilities |= CAP_PAUSE;
    }
    void TearDown() override {
        if (hw_record(&ctx_)) hw_record(&ctx_)->device = nullptr;
        reset_kernel_services();
        StepperTest::TearDown();
    }
};

TEST_F(StepperBackendTest, HoldButtonAppliesTheCardsHoldBeforeThePause) {
    attach();
    device_->SetModeBit(PV_MODE_RUN, true);
    ctx_.line = 41;
    ctl_set_run_flags(&ctx_, RUN_HOLD_BUTTON, 1);
    std::thread status([&] {
        platform::testing::eventually([&] {
            device_->Step();
            return device_->State() == PV_HELD;
        });
    });
    EXPECT_EQ(pv_pause_at_line(&ctx_, 0), 1);
    status.join();
    EXPECT_EQ(device_->State(), PV_HELD);
    EXPECT_TRUE(called("Feedhold 1"));
    EXPECT_TRUE(ctx_.HasRunFlags(RUN_HOLD_ACTIVE));
    EXPECT_FALSE(ctx_.HasRunFlags(RUN_FEEDHOLD_REQUEST));
    EXPECT_EQ(hw_record(&ctx_)->savedCounter, hw_record(&ctx_)->commandCounter);
}

TEST_F(StepperBackendTest, ResumeThatNeverLeavesTheHoldStopsTheRunAfterFiveSeconds) {
    attach();
    device_->SetModeBit(PV_MODE_RUN, true);
    device_->RequestPause(true);
    device_->Step();
    ASSERT_EQ(device_->State(), PV_HELD);
    // Nothing steps the device: the hold is never released.
    platform::ManualClock clock(1000);
    platform::ScopedClock scoped(clock);
    clock.drive_from_this_thread();
    EXPECT_EQ(pv_ctl_resume(&ctx_), 1);
    EXPECT_EQ(ctx_.stopCode, STOP_BACKEND_FAULT);
    EXPECT_GE(clock.now_ms(), 6000u);
    // The card's engine thread waits on this clock: it stops before the
    // clock goes.
    clock.drive_from_any_thread();
    hw_record(&ctx_)->device = nullptr;
    device_.reset();
    api_->put_DriverMode(0);
}

// The spindle that is not at speed three seconds after the wait began stops
// the run, but only once the device has read its inputs afresh: a status
// thread kept from running past the bound (a loaded machine) must not turn
// an input it has not read yet into a spindle fault.
TEST_F(StepperBackendTest, TheSpindleWaitGivesUpOnlyOnInputsReadAfterItsBound) {
    attach();
    platform::ManualClock clock(1000);
    platform::ScopedClock scoped(clock);
    clock.drive_from_this_thread();
    ctx_.spindleSpeed = 1000;
    PVQueueItem item;
    QueueNode node;
    node.block = block_new_wait_spindle(1);
    node.backendStorage = &item;
    ASSERT_NE(node.block, nullptr);
    EXPECT_EQ(pv_wait_spindle_handler(&ctx_, &node, HM_START), 1);
    clock.advance(3500);
    EXPECT_EQ(pv_wait_spindle_handler(&ctx_, &node, HM_POLL), 0) << "no input pass since the bound";
    device_->InputPass();
    EXPECT_EQ(pv_wait_spindle_handler(&ctx_, &node, HM_POLL), 0) << "a pass that may have begun before it";
    device_->InputPass();
    device_->InputPass();
    EXPECT_EQ(pv_wait_spindle_handler(&ctx_, &node, HM_POLL), 1);
    pv_wait_spindle_handler(&ctx_, &node, HM_STOP);
    EXPECT_EQ(ctx_.stopCode, STOP_SPINDLE_FAULT);
    block_free(node.block);
    // The card's engine thread waits on this clock: it stops before the
    // clock goes.
    clock.drive_from_any_thread();
    hw_record(&ctx_)->device = nullptr;
    device_.reset();
    api_->put_DriverMode(0);
}

TEST_F(StepperBackendTest, CardFailureOnTheStatusThreadStopsTheRunWithACommunicationError) {
    attach();
    api_->fail("getInputs");
    ASSERT_TRUE(device_->StartStatusThread());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    device_->StopStatusThread();
    ctl_set_run_flags(&ctx_, RUN_RUNNING, 1);
    pv_ctl_poll_status(&ctx_);
    EXPECT_EQ(ctx_.stopCode, STOP_COMM_ERROR);
}

}  // namespace
}  // namespace stepper::testing
