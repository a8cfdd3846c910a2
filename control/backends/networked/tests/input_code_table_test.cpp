// The shared input-code table through the networked device's input pass,
// against the real broker and netctl's mill.
#include "control/backends/networked/tests/device_inputs_fixture.h"
#include "control/backends/tests/input_code_table.h"
#include "control/kernel/machine/keyboard_state.h"

namespace networked {
namespace {

using namespace backend_tests;
using testing::DeviceInputs;

TEST_F(DeviceInputs, InputCodeTable) {
    int function = kFirstFunction;
    for (const InputCodeCase& c : input_code_cases()) device->Config().inMap[function++] = c.code;
    device->Config().inMap[kInOn] = device->Config().inMap[kWideInOn] = -1;
    device->Config().inMap[kInOff] = device->Config().inMap[kWideInOff] = -2;
    ASSERT_TRUE(device->SetOutput(kOutOn, true));
    ASSERT_TRUE(device->SetOutput(kWideOutOn, true));
    keyboard_set_key_down(kKeyDown, true);
    // Functions are evaluated from 511 down: the second pass sees the
    // image functions the first one set.
    device->InputPass();
    device->InputPass();
    keyboard_set_key_down(kKeyDown, false);
    function = kFirstFunction;
    for (const InputCodeCase& c : input_code_cases()) {
        EXPECT_EQ(device->InputOn(function++), expected(c, OutputOperand::FirstByte)) << c.what;
        if (c.followOutput >= 0) {
            EXPECT_EQ(device->OutputOn(c.followOutput), c.followLevel) << c.what;
        }
    }
}

}  // namespace
}  // namespace networked
