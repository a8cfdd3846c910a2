#pragma once
// Builds soft-PLC programs word by word for the tests.

#include <cstdint>

namespace nolvex::plc::assemble {

// Areas: I 1, O 2, M 3, S 4, C 5, D 6.
inline uint32_t bit(uint8_t op, uint8_t area, uint32_t address, uint32_t bit_number) {
    return op | (uint32_t{area} << 8) | (bit_number << 16) | (address << 20);
}
inline uint32_t op(uint8_t code, uint16_t parameter = 0, uint8_t type = 0) {
    return code | (uint32_t{type} << 8) | (uint32_t{parameter} << 16);
}
// A word operand in memory, optionally as the first word of an instruction
// that names its first operand itself.
inline uint32_t mem(uint8_t area, uint16_t address, uint8_t code = 0) {
    return op(code, address, static_cast<uint8_t>(area * 16 + 2));
}
inline uint32_t constant(uint16_t value, uint8_t code = 0) { return op(code, value, 1); }

enum : uint8_t {
    HALT = 0,
    LOAD = 1,
    LOAD_NOT = 2,
    AND = 3,
    AND_NOT = 4,
    OR = 5,
    OR_NOT = 6,
    PUSH_LOAD = 7,
    PUSH_LOAD_NOT = 8,
    AND_BLOCK = 9,
    OR_BLOCK = 10,
    OUT = 11,
    OUT_NOT = 12,
    TIMER = 13,
    FIXED_TIMER = 14,
    COUNTER = 15,
    DECODE = 16,
    ROTATE_CONTROL = 17,
    COINCIDENCE = 18,
    CODE_CONVERSION = 19,
    MASKED_MOVE = 20,
    PARITY = 21,
    CONVERT = 22,
    COMPARE = 23,
    DATA_SEARCH = 24,
    INDEXED_TRANSFER = 25,
    BCD_ADD = 26,
    BCD_SUBTRACT = 27,
    BCD_MULTIPLY = 28,
    BCD_DIVIDE = 29,
    BCD_CONSTANT = 30,
    TABLE_LOOKUP = 31,
    CONVERT_LONG = 32,
    ADD = 33,
    SUBTRACT = 34,
    MULTIPLY = 35,
    DIVIDE = 36,
    CONSTANT = 37,
    COMPARE_BINARY = 38,
    RESUME_JUMP = 39,
    RESUME_CLEAR = 40,
    SEGMENT = 41,
    MASTER_CONTROL = 42,
    MASTER_CONTROL_END = 43,
    SKIP = 44,
    SKIP_END = 45,
    END_SCAN = 46,
    SET_BIT = 49,
    RESET_BIT = 50
};

}  // namespace nolvex::plc::assemble
