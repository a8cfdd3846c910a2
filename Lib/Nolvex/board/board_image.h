#pragma once
// How the board's words meet the PLC memory: the board serves input image
// bytes 10-17 and output image bytes 10-15, each ORed with its overlay.

#include <cstdint>

namespace nolvex {

struct PlcMemory;

namespace board {

constexpr int kFirstBoardByte = 10;
constexpr int kBoardInputBytes = 8;
constexpr int kBoardOutputBytes = 6;

// Output image bytes 10-15 ORed with the output overlay; the top two bytes
// of the word stay 0 whatever the image holds beyond.
uint64_t board_output_word(PlcMemory& plc);
// Input image bytes 10-17 := the input word ORed with the input overlay.
void take_board_inputs(PlcMemory& plc, const uint32_t inputs[2]);

}  // namespace board
}  // namespace nolvex
