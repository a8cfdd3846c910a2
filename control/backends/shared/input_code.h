#pragma once
// Input codes of the hardware devices' input maps: what an input function
// reads when its map entry is a code rather than a card input. A code is
// op << 16 | second << 8 | first; the device reads its own card inputs
// (small positive codes) before it asks here.

#include <cstdint>
#include <functional>

#include "control/kernel/core/bitset512.h"

// Which bits name the output function of ops 10/11. The NextMove and the
// networked tables read it from the first operand (bits 0-7) like every
// other op; the stepper's table gives ops 10/11 a function number of its
// own, bits 0-15, so outputs above 255 can be read there.
enum class OutputOperand { FirstByte, LowWord };

struct InputCodeImages {
    const BitSet512& inputs;
    const BitSet512& outputs;
};

// Switches output `out` to `on` for ops 12/13, each device through its own
// output path.
using FollowOutput = std::function<void(int out, bool on)>;

// The value of input function `function` for `code`: -1 is on, every other
// code below 65536 is off; ops 1-6 combine the input functions first and
// second, 8/9 read input first, 10/11 read an output (see OutputOperand),
// 12/13 read input first and make output second follow it whenever the
// function's own bit is about to change, 14 reads the keyboard key first;
// ops 0, 7 and above 14 are off.
bool input_code_value(int32_t code, int function, const InputCodeImages& images, OutputOperand outputOperand,
                      const FollowOutput& follow);
