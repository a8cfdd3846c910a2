// The shared input-code evaluator against the table every device runs, and
// when the follow codes switch their output.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "control/backends/shared/input_code.h"
#include "control/backends/tests/input_code_table.h"
#include "control/kernel/machine/keyboard_state.h"

namespace backend_tests {
namespace {

// Fills the input and output images and the keyboard state that input_code_value reads, then
// compares its results with the table for both ways of reading an output operand. The callback
// just records the follow switches it is asked for; the output image stays as set, so no case
// disturbs the next.
struct InputCodeImage : ::testing::Test {
    InputCodeImage() {
        inputs.Set(kInOn, true);
        inputs.Set(kWideInOn, true);
        outputs.Set(kOutOn, true);
        outputs.Set(kWideOutOn, true);
        keyboard_release_all();
        keyboard_set_key_down(kKeyDown, true);
    }
    ~InputCodeImage() override { keyboard_release_all(); }
    bool value(int32_t code, OutputOperand operand, int function = kFirstFunction) {
        return input_code_value(code, function, {inputs, outputs}, operand,
                                [this](int out, bool on) { followed.emplace_back(out, on); });
    }
    BitSet512 inputs, outputs;
    std::vector<std::pair<int, bool>> followed;
};

TEST_F(InputCodeImage, TableForBothOutputOperands) {
    for (OutputOperand operand : {OutputOperand::FirstByte, OutputOperand::LowWord}) {
        for (const InputCodeCase& c : input_code_cases()) {
            followed.clear();
            // For op 10 with first 61 and second 1, FirstByte reads output 61, which is off, while
            // LowWord reads 256 + 61 = 317, which is on.
            EXPECT_EQ(value(c.code, operand), expected(c, operand)) << c.what;
            if (c.followOutput >= 0) {
                EXPECT_EQ(followed, (std::vector<std::pair<int, bool>>{{c.followOutput, c.followLevel}})) << c.what;
            } else {
                EXPECT_TRUE(followed.empty()) << c.what;
            }
        }
    }
}

TEST_F(InputCodeImage, FollowSwitchesOnlyWhenTheFunctionsBitIsAboutToChange) {
    // With the function's bit already on, op 12 gives on again and asks for nothing; op 13 gives
    // off, a change, so one switch to off is recorded.
    inputs.Set(kFirstFunction, true);
    EXPECT_TRUE(value(input_code(12, kInOn, kFollowOut), OutputOperand::FirstByte));
    EXPECT_FALSE(value(input_code(13, kInOn, kFollowOut), OutputOperand::FirstByte));
    EXPECT_EQ(followed, (std::vector<std::pair<int, bool>>{{kFollowOut, false}}))
        << "an unchanged bit leaves the output alone, so the operator can still switch it";
}

}  // namespace
}  // namespace backend_tests
