// The shared input-code table through the NextMove device's input pass.
#include "control/backends/nextmove/tests/device_fixture.h"
#include "control/backends/tests/input_code_table.h"

namespace nextmove::testing {
namespace {

using namespace backend_tests;

TEST_F(DeviceTest, InputCodeTable) {
    card_loaded_before();
    ASSERT_TRUE(make_device().Initialize(true));
    NMConfig config;
    int function = kFirstFunction;
    for (const InputCodeCase& c : input_code_cases()) config.inMap[function++] = c.code;
    config.inMap[kInOn] = config.inMap[kWideInOn] = -1;
    config.inMap[kInOff] = config.inMap[kWideInOff] = -2;
    device_->SetConfig(config);
    device_->SetOutput(kOutOn, true);
    device_->SetOutput(kWideOutOn, true);
    keyboard_set_key_down(kKeyDown, true);
    // Functions are evaluated from 511 down: the second pass sees the
    // image functions the first one set.
    device_->PollInputs();
    device_->PollInputs();
    keyboard_set_key_down(kKeyDown, false);
    function = kFirstFunction;
    for (const InputCodeCase& c : input_code_cases()) {
        EXPECT_EQ(device_->IsStatusBitSet(function++), expected(c, OutputOperand::FirstByte)) << c.what;
        if (c.followOutput >= 0) {
            EXPECT_EQ(device_->IsOutputOn(c.followOutput), c.followLevel) << c.what;
        }
    }
}

}  // namespace
}  // namespace nextmove::testing
