#pragma once
// Lines from the serial link: received chunks are assembled into lines cut
// at any of seven terminators, and each line becomes a command of the
// current render window, except DELAY, which holds further lines back.

#include <string>
#include <string_view>

#include "sim3d/engine/protocol_codes.h"

namespace ko3d {

// The line buffer holds 4,095 characters and its NUL.
inline constexpr std::size_t kSerialLineLimit = 4095;

// Carriage return, line feed, '#', ':', '>', '?' and 'e'.
bool IsSerialLineEnd(char c);
// One chunk of COPYDATA_SERIAL_BYTES; a line may span several chunks. A line
// that outgrows the buffer is dropped whole when it ends.
void AssembleSerialLines(const SimCopyData& data);
void HandleSerialLine(std::string_view line);
// Sends the text as a command to the current render window, ended at its
// last line feed and then at its last carriage return.
void SendCommandToSelf(std::string_view text);

}  // namespace ko3d
