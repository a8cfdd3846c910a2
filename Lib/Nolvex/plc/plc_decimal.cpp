// The functional instructions on decimal (BCD) data, tables and selections.
// Operand widths are picked by bits of the logic stack; the first word of an
// instruction without a parameter names its first operand itself.
#include <algorithm>
#include <bit>

#include "Lib/Nolvex/plc/plc_instruction.h"
#include "Lib/Nolvex/plc/plc_timers.h"

namespace nolvex::plc {

namespace {

uint32_t max_bcd(int width) { return width == 1 ? 99 : 9999; }

// A constant is written in binary by the programmer; compared with BCD data
// it is taken as its BCD.
uint32_t as_bcd_operand(Instruction& in, uint32_t k, int width) {
    // A constant 25 becomes 0x25 and so matches a BCD byte showing 25; other operands are taken as
    // read.
    const uint32_t value = in.read(k, width);
    return is_constant(in.word(k)) ? to_bcd(value, width) : value;
}

// Compares a BCD byte with the code in the top byte of word 1, digit by digit. A zero nibble in
// the selector leaves that digit out: selector 0x0F with code 0x03 accepts 0x73, because only the
// units count. A selector of 0 gives RLO 0.
uint32_t decode(Instruction& in) {
    PlcLogic& l = in.logic;
    if (!l.enabled()) {
        l.rlo = 0;
        return 2;
    }
    const uint32_t value = in.read(0, 1);
    const uint8_t selector = (in.word(1) >> 16) & 0xFF;
    const uint8_t code = in.word(1) >> 24;
    const bool tens = (selector & 0xF0) != 0;
    const bool units = (selector & 0x0F) != 0;
    const bool tens_equal = !tens || ((value ^ code) & 0xF0) == 0;
    const bool units_equal = !units || ((value ^ code) & 0x0F) == 0;
    l.rlo = selector != 0 && tens_equal && units_equal;
    return 2;
}

// Works out a target position, a neighbouring position or a step count on a ring of n positions,
// where n is the parameter. Stack bit 3 picks the width, bit 4 a lowest position of 1 instead of
// 0, bit 2 the shortest way. Bit 1 asks for the neighbour and outranks bit 0, which asks for
// steps; with neither, the target itself is written.
uint32_t rotate_control(Instruction& in) {
    PlcLogic& l = in.logic;
    if (!passes_enable(l)) return 4;
    const int width = l.stack_bit(3) ? 2 : 1;
    const int32_t n = in.parameter();
    const int32_t current = from_bcd(in.read(1, width), width);
    const int32_t target = from_bcd(in.read(2, width), width);
    // The remainder of a negative number is negative in C++, hence the second step: with n 12, -8
    // becomes 4. An n of 0 yields 0 instead of a division by zero.
    const auto modulo = [n](int32_t v) { return n ? ((v % n) + n) % n : 0; };
    // f counts the steps upwards and g the steps downwards: from 10 to 2 with n 12, f is 4 and g
    // is 8.
    const int32_t f = modulo(target - current);
    const int32_t g = modulo(current - target);
    const bool shortest = l.stack_bit(2);
    int32_t output = target;
    if (l.stack_bit(1)) {
        const int32_t low = l.stack_bit(4) ? 1 : 0;
        output = shortest && g <= f ? target - 1 : target + 1;
        // Wraps around the ring: with n 12 and low 1, position 0 becomes 12 and 13 becomes 1.
        if (output < low)
            output = n;
        else if (output > n)
            output = low;
    } else if (l.stack_bit(0)) {
        output = shortest ? std::min(g, f) : g;
    }
    in.write(3, width, to_bcd(static_cast<uint32_t>(std::max(output, 0)), width));
    // RLO is 1 when the shortest way is asked for and counting up takes fewer steps; a tie gives
    // 0.
    l.rlo = shortest && g > f;
    return 4;
}

uint32_t coincidence(Instruction& in) {
    if (passes_enable(in.logic)) {
        const int width = in.width_by(0);
        in.logic.rlo = as_bcd_operand(in, 0, width) == in.read(1, width);
    }
    return 2;
}

// Entries past the 99 of the table are never read: the index fails.
uint32_t code_conversion(Instruction& in) {
    PlcLogic& l = in.logic;
    if (!passes_reset(l) || !passes_enable(l)) return 3;
    const int width = in.width_by(1);
    const uint32_t index = from_bcd(in.read(1, width), width);
    l.rlo = 1;
    // The parameter is the table size the program states; the second test keeps the index inside
    // the working table whatever that says.
    if (index < in.parameter() && index < kPlcTableEntries) {
        const uint32_t entry = l.conversion[index];
        // An entry too large for the destination fails too: 100 does not fit one BCD byte, so RLO
        // stays 1 and nothing is written.
        if (entry <= max_bcd(width)) {
            in.write(2, width, to_bcd(entry, width));
            l.rlo = 0;
        }
    }
    return 3;
}

uint32_t masked_move(Instruction& in) {
    if (in.logic.enabled()) {
        // The first parameter gives the high nibble and the second the low one: 0 and 15 make
        // 0x0F. Masked-out bits are written as 0, not kept from the destination.
        const uint32_t mask = ((in.parameter(0) & 0xFF) * 16) | (in.parameter(1) & 0xFF);
        in.write(3, 1, mask & in.read(2, 1));
    }
    return 4;
}

uint32_t parity(Instruction& in) {
    PlcLogic& l = in.logic;
    if (passes_reset(l) && passes_enable(l)) {
        const bool even = std::popcount(in.read(0, 1)) % 2 == 0;
        // Stack bit 1 picks the parity that gives RLO 1: even when set, odd when clear. 0x07 has
        // three bits set, so it gives 1 with the bit clear.
        l.rlo = even == l.stack_bit(1);
    }
    return 1;
}

// Stack bit 1 set turns BCD into binary (0x25 becomes 25), clear turns binary into BCD. Bad digits
// or a value too large for the width leave RLO 1 and the destination untouched.
uint32_t convert(Instruction& in) {
    PlcLogic& l = in.logic;
    if (!passes_reset(l) || !passes_enable(l)) return 2;
    const int width = in.width_by(2);
    const uint32_t value = in.read(0, width);
    l.rlo = 1;
    if (l.stack_bit(1)) {
        if (valid_bcd(value, width)) {
            in.write(1, width, from_bcd(value, width));
            l.rlo = 0;
        }
    } else if (value <= max_bcd(width)) {
        in.write(1, width, to_bcd(value, width));
        l.rlo = 0;
    }
    return 2;
}

uint32_t compare(Instruction& in) {
    if (passes_enable(in.logic)) {
        const int width = in.width_by(0);
        const uint16_t a = as_bcd_operand(in, 0, width);
        const uint16_t b = in.read(1, width);
        // Packed BCD sorts like the numbers it stands for (0x19 is below 0x20), so the raw values
        // can be compared without decoding.
        in.logic.rlo = a <= b;
    }
    return 2;
}

uint32_t data_search(Instruction& in) {
    PlcLogic& l = in.logic;
    if (!passes_reset(l) || !passes_enable(l)) return 4;
    const int width = in.width_by(1);
    const uint32_t wanted = in.read(2, width);
    l.rlo = 1;
    // The first match wins and its element number, not its byte offset, is written in binary.
    // Without a match, or with a table size of 0, RLO stays 1 and word 3 is not written.
    for (uint32_t i = 0; i < in.parameter(); ++i) {
        if (in.read(1, width, i * width) == wanted) {
            in.write(3, width, i);
            l.rlo = 0;
            break;
        }
    }
    return 4;
}

// Word 1 is the start of a table, word 2 the single value and word 3 the binary index. Stack bit 1
// set stores into the table, clear fetches from it.
uint32_t indexed_transfer(Instruction& in) {
    PlcLogic& l = in.logic;
    if (!passes_reset(l) || !passes_enable(l)) return 4;
    const int width = in.width_by(2);
    const uint32_t index = in.read(3, width);
    if (index >= in.parameter()) {
        l.rlo = 1;
        return 4;
    }
    if (l.stack_bit(1))
        in.write(1, width, in.read(2, width), index * width);
    else
        in.write(2, width, in.read(1, width, index * width));
    l.rlo = 0;
    return 4;
}

enum class DecimalOp { Add, Subtract, Multiply, Divide };

// Decodes both operands, calculates in binary and encodes the result into word 2. RLO is set to 1
// ahead of the checks, so each early return means failure with the destination unchanged.
template <DecimalOp Op>
uint32_t decimal_arithmetic(Instruction& in) {
    PlcLogic& l = in.logic;
    if (!passes_reset(l) || !passes_enable(l)) return 3;
    const int width = in.width_by(1);
    const uint32_t raw_a = in.read(0, width);
    const uint32_t raw_b = in.read(1, width);
    // For a subtraction, a second operand of type 1 is used as read, without the digit check or
    // decoding.
    const bool binary_b = Op == DecimalOp::Subtract && type_of(in.word(1)) == 1;
    l.rlo = 1;
    if (!valid_bcd(raw_a, width) || (!binary_b && !valid_bcd(raw_b, width))) return 3;
    const uint32_t a = from_bcd(raw_a, width);
    const uint32_t b = binary_b ? raw_b : from_bcd(raw_b, width);
    uint32_t result = 0;
    switch (Op) {
    case DecimalOp::Add: result = a + b; break;
    case DecimalOp::Subtract:
        // The values are unsigned, so a negative difference is reported as failure instead of
        // wrapping.
        if (a < b) return 3;
        result = a - b;
        break;
    case DecimalOp::Multiply: result = (a * b) & 0xFFFF; break;
    case DecimalOp::Divide:
        if (b == 0) return 3;
        result = a / b;
        break;
    }
    // At width 1, 60 + 50 gives 110, which needs a third digit and therefore fails.
    if (result > max_bcd(width)) return 3;
    in.write(2, width, to_bcd(result, width));
    l.rlo = 0;
    return 3;
}

uint32_t bcd_constant(Instruction& in) {
    if (in.logic.enabled()) {
        const int width = in.width_by(0);
        // Digits beyond the width are dropped: 123 at width 1 is written as 0x23. RLO is not
        // changed.
        in.write(1, width, to_bcd(in.parameter(), width));
    }
    return 2;
}

// Entries past the 99 of the byte table are never read: the lookup fails.
uint32_t table_lookup(Instruction& in) {
    PlcLogic& l = in.logic;
    if (!passes_reset(l) || !passes_enable(l)) return 4;
    const uint32_t length = in.parameter(0);
    const uint32_t index = in.read(2, 1);
    l.rlo = 1;
    // The last byte needed must still lie in the table, so the length is added to the index before
    // the test.
    if ((length != 1 && length != 2 && length != 4) || index + length > kPlcTableEntries) return 4;
    uint32_t value = 0;
    // The lowest index supplies the lowest byte: 0x34 followed by 0x12 reads as 0x1234.
    for (uint32_t i = 0; i < length; ++i) value |= static_cast<uint32_t>(l.bytes[index + i]) << (8 * i);
    in.write(3, static_cast<int>(length), value);
    l.rlo = 0;
    return 4;
}

}  // namespace

Handler function_handler(uint8_t op) {
    switch (op) {
    case 13: return timer;
    case 14: return fixed_timer;
    case 15: return counter;
    case 16: return decode;
    case 17: return rotate_control;
    case 18: return coincidence;
    case 19: return code_conversion;
    case 20: return masked_move;
    case 21: return parity;
    case 22: return convert;
    case 23: return compare;
    case 24: return data_search;
    case 25: return indexed_transfer;
    case 26: return decimal_arithmetic<DecimalOp::Add>;
    case 27: return decimal_arithmetic<DecimalOp::Subtract>;
    case 28: return decimal_arithmetic<DecimalOp::Multiply>;
    case 29: return decimal_arithmetic<DecimalOp::Divide>;
    case 30: return bcd_constant;
    case 31: return table_lookup;
    default: return nullptr;
    }
}

}  // namespace nolvex::plc
