/*
 * Packs PLC output bytes into one word for the board and spreads its two input words over the
 * input bytes.
 */
#include "Lib/Nolvex/board/board_image.h"

#include "Lib/Nolvex/image/plc_memory.h"
#include "Lib/Nolvex/image/shared_field.h"

namespace nolvex::board {

uint64_t board_output_word(PlcMemory& plc) {
    PlcDataImage& data = plc.data;
    uint64_t word = 0;
    for (int k = 0; k < kBoardOutputBytes; ++k) {
        const int at = kFirstBoardByte + k;
        const uint8_t byte = load_shared(data.outputs[at]) | load_shared(data.forcedOutputs[at]);
        word |= uint64_t(byte) << (8 * k);
    }
    return word;
}

void take_board_inputs(PlcMemory& plc, const uint32_t inputs[2]) {
    for (int k = 0; k < kBoardInputBytes; ++k) {
        const int at = kFirstBoardByte + k;
        // k / 4 picks the word and k % 4 the byte in it: k = 5 is bits 8-15 of word 1 and goes to
        // image byte 15.
        const auto byte = static_cast<uint8_t>(inputs[k / 4] >> (8 * (k % 4)));
        store_shared(plc.data.inputs[at], byte | load_shared(plc.data.forcedInputs[at]));
    }
}

}  // namespace nolvex::board
