#pragma once
// What the line parser reads of the interpreter to skip or stop at a block:
// the sub-program pass a pre-scan is in and the optional skip and stop
// switches. The interpreter points these at its own fields when it is
// created, so that the parser knows nothing else of it.

#include <cstdint>

constexpr uint8_t BLOCK_SWITCH_OPTIONAL_SKIP = 0x4;
constexpr uint8_t BLOCK_SWITCH_OPTIONAL_STOP = 0x8;

struct BlockSwitches {
    const int32_t* pass = nullptr;   // null: the first pass
    const uint8_t* flags = nullptr;  // null: no switch set

    int32_t current_pass() const { return pass ? *pass : 1; }
    uint8_t current_flags() const { return flags ? *flags : 0; }
};
