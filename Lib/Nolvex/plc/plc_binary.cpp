// The functional instructions on binary data of 1, 2 or 4 bytes: long
// conversion, the four operations, constants and comparison.
#include <cstdint>

#include "Lib/Nolvex/plc/plc_instruction.h"

namespace nolvex::plc {

namespace {

bool valid_length(uint32_t length) { return length == 1 || length == 2 || length == 4; }

// The shift is done in 64 bits so that length 4 gives 0xFFFFFFFF; a 32-bit shift by 32 would be
// undefined.
uint64_t max_of(uint32_t length) { return (uint64_t{1} << (8 * length)) - 1; }

uint64_t max_bcd_of(uint32_t length) {
    switch (length) {
    case 1: return 99;
    case 2: return 9999;
    default: return 99'999'999;
    }
}

// The length in the parameter, or 0 after RLO = 1 when it is none of 1, 2, 4.
int checked_length(Instruction& in) {
    const uint32_t length = in.parameter();
    if (valid_length(length)) return static_cast<int>(length);
    in.logic.rlo = 1;
    return 0;
}

// Stack bit 1 picks the direction: set reads BCD and writes binary, clear does the reverse. RLO
// becomes 1 before the checks, so an early return reports failure with the destination untouched.
uint32_t convert_long(Instruction& in) {
    PlcLogic& l = in.logic;
    if (!passes_reset(l) || !passes_enable(l)) return 3;
    const int length = checked_length(in);
    if (!length) return 3;
    const uint32_t value = in.read(1, length);
    l.rlo = 1;
    if (l.stack_bit(1)) {
        if (!valid_bcd(value, length)) return 3;
        const uint32_t binary = from_bcd(value, length);
        // Stack bit 2 negates in two's complement, and the write keeps the low bytes: 5 at length
        // 1 is stored as 0xFB.
        in.write(2, length, l.stack_bit(2) ? 0u - binary : binary);
    } else {
        if (value > max_bcd_of(length)) return 3;
        in.write(2, length, to_bcd(value, length));
    }
    l.rlo = 0;
    return 3;
}

enum class BinaryOp { Add, Subtract, Multiply, Divide };

// Adds, subtracts, multiplies or divides words 1 and 2 into word 3. Sums and products are formed
// in 64 bits so the overflow test sees the full result. An overflow is still written, cut to the
// length, with RLO 1: 200 + 100 at length 1 stores 44.
template <BinaryOp Op>
uint32_t binary_arithmetic(Instruction& in) {
    PlcLogic& l = in.logic;
    if (!passes_reset(l) || !passes_enable(l)) return 4;
    const int length = checked_length(in);
    if (!length) return 4;
    const uint32_t a = in.read(1, length);
    const uint32_t b = in.read(2, length);
    uint64_t result = 0;
    bool over = false;
    switch (Op) {
    case BinaryOp::Add:
        result = uint64_t{a} + b;
        over = result > max_of(length);
        break;
    case BinaryOp::Subtract:
        result = static_cast<uint32_t>(a - b);
        // A borrow counts as overflow: 3 - 5 at length 1 stores 0xFE with RLO 1.
        over = b > a;
        break;
    case BinaryOp::Multiply:
        result = uint64_t{a} * b;
        over = result > max_of(length);
        break;
    case BinaryOp::Divide:
        // Unlike an overflow, a zero divisor leaves the destination as it was.
        if (b == 0) {
            l.rlo = 1;
            return 4;
        }
        // Signed as 32-bit values; the one quotient that overflows is cut.
        result = static_cast<uint32_t>(static_cast<int64_t>(static_cast<int32_t>(a)) / static_cast<int32_t>(b));
        break;
    }
    in.write(3, length, static_cast<uint32_t>(result));
    l.rlo = over;
    return 4;
}

// Word 0 holds the length and word 1 the 16-bit constant, so at length 4 the upper two bytes
// become 0. RLO is left alone.
uint32_t constant(Instruction& in) {
    if (in.logic.enabled() && valid_length(in.parameter())) in.write(2, in.parameter(), in.parameter(1));
    return 3;
}

// The outcome goes to marker byte 1 and not to RLO: 1 for equal, 2 for a below b, 0 for a above b.
// When disabled or given a bad length, the marker keeps its earlier value.
uint32_t compare_binary(Instruction& in) {
    if (in.logic.enabled() && valid_length(in.parameter())) {
        const int length = in.parameter();
        const auto a = static_cast<int32_t>(in.read(1, length));
        const auto b = static_cast<int32_t>(in.read(2, length));
        store_byte(in.image.markers[1], a == b ? 1 : (a < b ? 2 : 0));
    }
    return 3;
}

}  // namespace

Handler binary_handler(uint8_t op) {
    switch (op) {
    case 32: return convert_long;
    case 33: return binary_arithmetic<BinaryOp::Add>;
    case 34: return binary_arithmetic<BinaryOp::Subtract>;
    case 35: return binary_arithmetic<BinaryOp::Multiply>;
    case 36: return binary_arithmetic<BinaryOp::Divide>;
    case 37: return constant;
    case 38: return compare_binary;
    default: return nullptr;
    }
}

}  // namespace nolvex::plc
