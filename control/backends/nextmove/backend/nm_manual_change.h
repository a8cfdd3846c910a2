#pragma once
// The hand-operated parts of the NextMove back-end: the manual tool change
// and the program commands on the door actuator (output 101) and the
// auxiliary air output (output 3). Every wait is a poll step: the run
// thread never blocks in them.

#include <cstdint>

namespace nextmove {

// The generator of CMD_TOOL_CHANGE: one command per call.
int32_t nm_manual_tool_change(void* engine, void* sequence, int32_t message);
// Node handlers of CMD_OUTPUT_ON/OFF on output 101 and on output 3.
int32_t nm_door_output_command(void* first, void* second, int32_t message);
int32_t nm_aux3_output_command(void* first, void* second, int32_t message);

}  // namespace nextmove
