#pragma once
// Tool-height measuring (G131.2): the interpreter action that checks the
// sensor data and builds the measuring sequence, the sequence, and the
// plunge onto the sensor whose captured Z becomes the tool's length.

#include <cstdint>

struct InterpreterContext;
struct BlockList;
struct CommandBlock;
struct ExecEngine;

namespace nextmove {

// Action of group 1 code 5. P1 measures without storing, P99 only readies
// the spindle; Q is the largest change of length the measurement accepts.
int32_t nm_measure_tool_action(int32_t phase, InterpreterContext* in, BlockList* out);
int32_t nm_measure_tool_sequence(ExecEngine* engine, CommandBlock* sequence);
int32_t nm_handle_measure_move(void* first, void* second, int32_t message);

}  // namespace nextmove
