/*
 * Maps a command code to the fewest bytes its request and answer may occupy, so that the driver
 * can turn away short buffers before a command is carried out.
 */
#include "Drivers/Pravo03/command/step_command.h"

namespace pravo03 {

BlockLengths command_lengths(std::uint32_t code, std::uint32_t count, std::uint32_t axes) {
    switch (code) {
    case STEP_CMD_READ_REGISTER:
    case STEP_CMD_READ_BYTE:
    case STEP_CMD_GET_AXIS_OUTPUTS:
    case STEP_CMD_GET_AXIS_STATUS:
    case STEP_CMD_GET_INPUT:
    case STEP_CMD_GET_OUTPUT: return {8, 12};
    case STEP_CMD_WRITE_REGISTER: return {12, 12};
    case STEP_CMD_WRITE_BYTE:
    case STEP_CMD_ENABLE_AXIS:
    case STEP_CMD_SET_AXIS_OUTPUTS:
    case STEP_CMD_SET_OUTPUT: return {12, 0};
    // The code, register index and count take 12 bytes ahead of the data, so 16 data bytes make
    // 28. The sum is 32-bit and wraps for a huge count, so callers must bound the count first.
    case STEP_CMD_READ_MULTI_BYTE: return {12, 12 + count};
    case STEP_CMD_WRITE_MULTI_BYTE: return {12 + count, 0};
    case STEP_CMD_GET_PARM:
    case STEP_CMD_GET_AXIS_POSITION: return {8, 16};
    case STEP_CMD_SET_PARM: return {16, 0};
    case STEP_CMD_CONFIGURE_AXIS: return {52, 0};
    case STEP_CMD_GET_AXIS_INPUTS: return {8, 20};
    case STEP_CMD_SET_AXIS_INPUTS: return {20, 0};
    case STEP_CMD_SET_INPUT_ACTIVE_HIGH:
    case STEP_CMD_SET_OUTPUT_ACTIVE_HIGH:
    case STEP_CMD_SET_DRIVER_MODE:
    case STEP_CMD_SELF_TEST:
    case STEP_CMD_STOP: return {8, 0};
    case STEP_CMD_GET_INPUT_ACTIVE_HIGH:
    case STEP_CMD_GET_OUTPUT_ACTIVE_HIGH:
    case STEP_CMD_GET_DRIVER_MODE:
    case STEP_CMD_GET_SELF_TEST_RESULTS: return {4, 8};
    // Two header words, then 8 bytes per axis: 3 axes need 32 bytes, 8 or more need 72.
    case STEP_CMD_GET_AXIS_POSITIONS: return {8, 8 + 8 * (axes > 8 ? 8 : axes)};
    case STEP_CMD_GET_INPUTS:
    case STEP_CMD_GET_OUTPUTS: return {4, 12};
    case STEP_CMD_BUFFER_OUTPUT: return {16, 0};
    case STEP_CMD_BUFFER_LINEAR: return {88, 0};
    // Passing with just the code word does not mean that the engine serves the code.
    default: return {4, 0};
    }
}

}  // namespace pravo03
