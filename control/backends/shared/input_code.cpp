/*
 * Evaluates a packed input code against the input and output images: the high word selects the
 * operation, the low bytes its operands. For example 0x00010503 is operation 1 on inputs 3 and 5,
 * true when both are on.
 */
#include "control/backends/shared/input_code.h"

#include "control/kernel/machine/keyboard_state.h"

namespace {

constexpr int32_t kAlwaysOn = -1;
constexpr int32_t kFirstOpCode = 1 << 16;

}  // namespace

bool input_code_value(int32_t code, int function, const InputCodeImages& images, OutputOperand outputOperand,
                      const FollowOutput& follow) {
    if (code == kAlwaysOn) return true;
    // Also catches the negative codes other than -1, so the shift below sees only positive values.
    if (code < kFirstOpCode) return false;
    const int op = code >> 16;
    const int first = code & 0xFF;
    const int second = (code >> 8) & 0xFF;
    const int output = outputOperand == OutputOperand::LowWord ? code & 0xFFFF : first;
    const bool a = images.inputs.Test(first), b = images.inputs.Test(second);
    switch (op) {
    case 1: return a && b;
    case 2: return a || b;
    case 3: return a != b;
    case 4: return a && !b;
    case 5: return a || !b;
    case 6: return a == b;
    case 8: return a;
    case 9: return !a;
    case 10: return images.outputs.Test(output);
    case 11: return !images.outputs.Test(output);
    case 12:
    case 13: {
        const bool value = op == 12 ? a : !a;
        // `follow` is called only while the function's own input differs from the result, not on
        // every evaluation.
        if (images.inputs.Test(function) != value) follow(second, value);
        return value;
    }
    case 14: return keyboard_key_down(first);  // this application's key state, not the desktop's
    default: return false;
    }
}
