#pragma once
// One table of input codes (op << 16 | second operand << 8 | first operand)
// run against every device's input pass, so that the devices cannot drift
// apart on what a code reads. Each device maps the table's functions onto
// the codes, sets the image below and compares the functions' bits.
#include <cstdint>
#include <vector>

#include "control/backends/shared/input_code.h"

namespace backend_tests {

// The image every run starts from: input functions by code -1/-2, output
// functions switched through the device. The "wide" ones are the same
// functions with 1 in bits 8-15, set the other way round, so that a code
// reading bits 8-15 lands on a different bit than one reading bits 0-7.
constexpr int kInOn = 40, kInOff = 41, kWideInOff = 256 + kInOn, kWideInOn = 256 + kInOff;
constexpr int kOutOn = 60, kOutOff = 61, kWideOutOff = 256 + kOutOn, kWideOutOn = 256 + kOutOff;
// Outputs the follow codes (ops 12/13) switch; off at the start.
constexpr int kFollowOut = 70, kFollowNotOut = 71;
// The key held down while the table runs.
constexpr int kKeyDown = 65, kKeyUp = 66;
// The table's first function; case i is mapped onto kFirstFunction + i.
constexpr int kFirstFunction = 140;

constexpr int32_t input_code(int op, int first, int second = 0) { return op * 65536 + second * 256 + first; }

struct InputCodeCase {
    const char* what;
    int32_t code;
    // Expected bit where ops 10/11 read their output from bits 0-7
    // (NextMove, networked) and where from bits 0-15 (stepper).
    bool firstByte, lowWord;
    // For ops 12/13: the output the code switches and the level it must have after the pass.
    int followOutput = -1;
    bool followLevel = false;
};

inline bool expected(const InputCodeCase& c, OutputOperand outputOperand) {
    return outputOperand == OutputOperand::LowWord ? c.lowWord : c.firstByte;
}

inline const std::vector<InputCodeCase>& input_code_cases() {
    static const std::vector<InputCodeCase> cases = {
        {"-1 always on", -1, true, true},
        {"-2 always off", -2, false, false},
        {"op 0 below the ops", 300, false, false},
        {"1 and", input_code(1, kInOn, kInOff), false, false},
        {"1 and, both on", input_code(1, kInOn, kInOn), true, true},
        {"2 or", input_code(2, kInOff, kInOn), true, true},
        {"2 or, both off", input_code(2, kInOff, kInOff), false, false},
        {"3 xor", input_code(3, kInOn, kInOff), true, true},
        {"3 xor, same", input_code(3, kInOn, kInOn), false, false},
        {"4 and not", input_code(4, kInOn, kInOff), true, true},
        {"4 and not, second on", input_code(4, kInOn, kInOn), false, false},
        {"5 or not", input_code(5, kInOff, kInOn), false, false},
        {"5 or not, second off", input_code(5, kInOff, kInOff), true, true},
        {"6 equals", input_code(6, kInOn, kInOff), false, false},
        {"6 equals, both off", input_code(6, kInOff, kInOff), true, true},
        {"7 unused", input_code(7, kInOn, kInOn), false, false},
        {"8 input", input_code(8, kInOn), true, true},
        {"8 input, bits 8-15 set", input_code(8, kInOff, 1), false, false},
        {"9 not input", input_code(9, kInOff), true, true},
        {"9 not input, bits 8-15 set", input_code(9, kInOn, 1), false, false},
        {"10 output", input_code(10, kOutOn), true, true},
        {"10 output, bits 8-15 set", input_code(10, kOutOff, 1), false, true},
        {"11 not output", input_code(11, kOutOff), true, true},
        {"11 not output, bits 8-15 set", input_code(11, kOutOn, 1), false, true},
        {"12 follow", input_code(12, kInOn, kFollowOut), true, true, kFollowOut, true},
        {"13 follow inverted", input_code(13, kInOff, kFollowNotOut), true, true, kFollowNotOut, true},
        {"14 key down", input_code(14, kKeyDown), true, true},
        {"14 key up", input_code(14, kKeyUp), false, false},
        {"14 key, bits 8-15 set", input_code(14, kKeyDown, 1), true, true},
        {"15 above the ops", input_code(15, kInOn), false, false},
    };
    return cases;
}

}  // namespace backend_tests
