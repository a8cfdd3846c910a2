// The stepper back-end's decisions that stand on their own: the order in
// which fault bits become StopCodes, the changer kinds it makes, and the
// boundary that turns a failing card call into a plain failure.
#include <gtest/gtest.h>

#include "control/backends/stepper/backend/pv_backend.h"
#include "control/backends/stepper/tests/pv_fixture.h"
#include "control/kernel/control_flags.h"

namespace stepper::testing {
namespace {

TEST(StepperFaults, FirstFaultInTheOperatorsOrderDecidesTheStopCode) {
    struct Case {
        uint32_t faults;
        int stopCode;
    };
    const Case cases[] = {
        {0x400 | 0x1, 41}, {0x1 | 0x80, 3},  {0x80 | 0x2, 2},  {0x2 | 0x4, 7},    {0x4 | 0x8, 6},
        {0x8 | 0x10, 23},  {0x10 | 0x200, 4}, {0x200, 40},     {0x8000 | 0x40, 54}, {0x40 | 0x800, 55},
        {0x800 | 0x1000, 43}, {0x1000 | 0x2000, 44}, {0x2000 | 0x4000, 49}, {0x4000, 52}, {0x100, 0}, {0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pv_stop_code_for_faults(c.faults), c.stopCode) << std::hex << c.faults;
}

TEST(StepperChangers, OnlyTheStepperKindsAreMade) {
    for (const char* name : {"4StationLPT", "xtsim", "TableMount-PV", "ManualDrawbar", "12Tool-PV"})
        EXPECT_TRUE(pv_changer_kind_known(name)) << name;
    for (const char* name : {"", "TableMount", "20StationTurret", "12Tool"}) EXPECT_FALSE(pv_changer_kind_known(name)) << name;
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

}  // namespace
}  // namespace stepper::testing
