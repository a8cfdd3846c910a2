#pragma once
// The program commands on the door actuator (output 101) and the auxiliary
// air output (output 3) of the NextMove back-end. Every wait is a poll
// step: the run thread never blocks in them.

#include <cstdint>

namespace nextmove {

// Node handlers of CMD_OUTPUT_ON/OFF on output 101 and on output 3.
int32_t nm_door_output_command(void* first, void* second, int32_t message);
int32_t nm_aux3_output_command(void* first, void* second, int32_t message);

}  // namespace nextmove
