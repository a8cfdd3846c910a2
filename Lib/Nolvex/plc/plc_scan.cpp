// The scan: the program run once from its first word, instruction by
// instruction, until its end, a HALT or an opcode without a handler.
#include <algorithm>

#include "Lib/Nolvex/image/shared_field.h"
#include "Lib/Nolvex/plc/plc_instruction.h"

namespace nolvex::plc {

// A set stack bit 0 means reset: the RLO becomes 0 and the calling handler is told not to do its
// work.
bool passes_reset(PlcLogic& logic) {
    if (!logic.stack_bit(0)) return true;
    logic.rlo = 0;
    return false;
}

bool passes_enable(PlcLogic& logic) {
    if (logic.enabled()) return true;
    logic.rlo = kRloNoResult;
    return false;
}

namespace {

// These opcodes take one word and leave the RLO alone; without this test, handler_of would pass
// them on to bit_handler.
bool no_operation(uint8_t op) { return op == 47 || op == 48 || op > 50; }

Handler handler_of(uint8_t op) {
    if (op >= 13 && op <= 31) return function_handler(op);
    if (op >= 32 && op <= 38) return binary_handler(op);
    return bit_handler(op);
}

}  // namespace

void take_tables(const PlcMemory& memory, PlcLogic& logic) {
    std::copy(std::begin(memory.conversionTable), std::end(memory.conversionTable), logic.conversion.begin());
    std::copy(std::begin(memory.byteTable), std::end(memory.byteTable), logic.bytes.begin());
}

void execute_program(PlcMemory& memory, PlcLogic& logic) {
    // The mask and the limit bound any stored count: -1 becomes 65535 and is then cut to at most
    // kPlcMaxWords.
    const uint32_t count =
        std::min<uint32_t>(static_cast<uint32_t>(load_shared(memory.wordCount)) & 0xFFFF, kPlcMaxWords);
    Instruction in{memory.data, logic, memory.words, count, 0};
    bool ended = false;
    while (in.pc < count && !ended) {
        const uint8_t op = opcode_of(memory.words[in.pc]);
        if (no_operation(op)) {
            ++in.pc;
            continue;
        }
        const Handler handler = handler_of(op);
        if (!handler) break;
        // A handler returns its instruction's length in words, such as 2 for timer and 3 for
        // fixed_timer.
        in.pc += handler(in);
        ended = logic.halt;
    }
    // After a HALT, resume is the word behind it; a program that ran to its end resumes at 0.
    logic.resume = in.pc < count ? in.pc : 0;
    logic.halt = false;
}

void update_timers(PlcMemory& memory, PlcLogic& logic, uint32_t now) {
    if (!logic.ticked) {
        logic.previousTick = now;
        logic.ticked = true;
    }
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFFA to 4 is 10 ms.
    const uint32_t elapsed = now - logic.previousTick;
    for (const PlcTimer& timer : logic.timers) {
        if (!timer.enabled) continue;
        // Rebuilds a word operand as parameter_of and type_of split it; run_timer has already
        // added the offset to the address.
        const uint32_t place = (static_cast<uint32_t>(timer.address) << 16) | (timer.type << 8);
        const uint32_t accumulator = read_value(memory.data, place, 2);
        uint32_t next = accumulator;
        // Accumulator 0 is a timer just enabled and 1 its first tick, so with 10 ms ticks it runs
        // 0, 1, 10, 20. From 64000 on it holds.
        if (accumulator == 0)
            next = 1;
        else if (accumulator == 1)
            next = elapsed & 0xFFFF;
        else if (accumulator < 64000)
            next = accumulator + elapsed;
        write_value(memory.data, place, 2, next);
    }
    logic.previousTick = now;
}

}  // namespace nolvex::plc
