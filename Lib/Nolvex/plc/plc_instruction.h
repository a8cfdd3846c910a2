#pragma once
// What one instruction handler sees: the data image, the logic state and the
// instruction's words. Handlers return the instruction's length in words.

#include <cstdint>

#include "Lib/Nolvex/plc/plc_logic.h"
#include "Lib/Nolvex/plc/plc_operands.h"

namespace nolvex::plc {

struct Instruction {
    PlcDataImage& image;
    PlcLogic& logic;
    const uint32_t* words;  // the program
    uint32_t count;         // words in the program
    uint32_t pc;            // this instruction's first word

    // Word k of the instruction (0 = the opcode word); words past the
    // program read as 0.
    uint32_t word(uint32_t k) const { return pc + k < count ? words[pc + k] : 0; }
    uint16_t parameter(uint32_t k = 0) const { return parameter_of(word(k)); }
    // Operand width picked by a stack bit: 2 bytes when set, else 1.
    int width_by(int k) const { return logic.stack_bit(k) ? 2 : 1; }

    uint32_t read(uint32_t k, int width, uint32_t offset = 0) const {
        return read_value(image, word(k), width, offset);
    }
    void write(uint32_t k, int width, uint32_t value, uint32_t offset = 0) const {
        write_value(image, word(k), width, value, offset);
    }
};

using Handler = uint32_t (*)(Instruction&);

// Handlers by opcode; empty slots end the scan.
Handler bit_handler(uint8_t op);       // 0-12, 39-45, 49, 50
Handler function_handler(uint8_t op);  // 13-31
Handler binary_handler(uint8_t op);    // 32-38

// Functional instructions with a reset input: stack bit 0 set gives RLO 0
// and nothing else. True when the instruction goes on.
bool passes_reset(PlcLogic& logic);
// True when enabled; otherwise RLO becomes "no result".
bool passes_enable(PlcLogic& logic);

}  // namespace nolvex::plc
