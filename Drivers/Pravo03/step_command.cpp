/*
 * Maps a command code to its request and answer sizes in bytes; a multi-byte read of 3 answers 12
 * + 3 = 15, and an unlisted code gives {4, 0}.
 */
#include "Drivers/Pravo03/step_command.h"

namespace pravo03 {

BlockLengths register_command_lengths(std::uint32_t code, std::uint32_t count) {
  switch (code) {
    case STEP_CMD_READ_REGISTER:
    case STEP_CMD_READ_BYTE:
      return {8, 12};
    case STEP_CMD_WRITE_REGISTER:
      return {12, 12};
    case STEP_CMD_WRITE_BYTE:
      return {12, 0};
    case STEP_CMD_READ_MULTI_BYTE:
      return {12, 12 + count};
    case STEP_CMD_WRITE_MULTI_BYTE:
      return {12 + count, 0};
    default:
      return {4, 0};
  }
}

}  // namespace pravo03
