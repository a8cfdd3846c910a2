// The shared input-code table through the stepper device's input pass.
#include <string>

#include "control/backends/stepper/tests/pv_fixture.h"
#include "control/backends/tests/input_code_table.h"

namespace stepper::testing {
namespace {

using namespace backend_tests;

TEST_F(StepperTest, InputCodeTable) {
    std::string cases = "InMap0=" + std::to_string(kFirstFunction) + " 0";
    for (const InputCodeCase& c : input_code_cases()) cases += " " + std::to_string(c.code);
    settings("[PVConfig]\n" + cases + "\nInMap1=" + std::to_string(kInOn) +
             " 0 -1 -2\nInMap2=" + std::to_string(kWideInOff) + " 0 -2 -1\n");
    ASSERT_TRUE(open_and_configure());
    device_->SetOutput(kOutOn, true);
    device_->SetOutput(kWideOutOn, true);
    keyboard_set_key_down(kKeyDown, true);
    // Functions are evaluated from 511 down: the second pass sees the
    // image functions the first one set.
    device_->Step();
    device_->Step();
    keyboard_set_key_down(kKeyDown, false);
    int function = kFirstFunction;
    for (const InputCodeCase& c : input_code_cases()) {
        EXPECT_EQ(device_->InputOn(function++), expected(c, OutputOperand::LowWord)) << c.what;
        if (c.followOutput >= 0) {
            EXPECT_EQ(device_->OutputOn(c.followOutput), c.followLevel) << c.what;
        }
    }
}

}  // namespace
}  // namespace stepper::testing
