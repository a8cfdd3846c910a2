#pragma once
// The command queue of a render window and the arrival of a command line.

#include <optional>
#include <string>

#include "sim3d/engine/protocol_codes.h"
#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// Texts of this many bytes or more are dropped on arrival.
inline constexpr std::int32_t kQueueTextLimit = 4096;
// SendMsg holds 1,023 characters and the NUL.
inline constexpr std::size_t kSendMsgText = 1023;

// The command a copy-data message carries, upper-cased; none for a text of
// two characters or less or of 4,096 bytes or more (dropped), and for one
// longer than a node holds (refused with "Cannot process", never cut).
std::optional<std::string> CommandOfCopyData(SimWindowContext& context, const SimCopyData& data);
// Appends the message's command to the queue; false when there was none.
bool QueueCommand(SimWindowContext& context, const SimCopyData& data);
// Runs the queued commands in arrival order, each taken off the queue before
// it runs; the result of the last one (0 for an empty queue).
int DrainCommandQueue(SimWindowContext& context);
void DiscardQueuedCommands(SimWindowContext& context);

// WM_COPYDATA 0x8064 at a render window: modes 4 and 5 run it at once and
// redraw when it asks; mode 3 only queues it for the timer; modes 1 and 2
// ignore it. A command that arrives while one of the window's commands runs
// (a host answering a reply) runs at once by itself.
void SimCommandArrived(SimWindowContext& context, const SimCopyData& data);
// The render window's part of WM_COPYDATA: serial bytes and commands; false
// for other codes (the window's default processing).
bool SimHandleCopyData(SimWindowContext& context, const SimCopyData& data);

// The automation method SendMsg: the text as a command to the render window.
// A text longer than 1,023 characters is refused, not cut. 1 when sent.
int SendMsgToWindow(SimWindowContext& context, std::string_view text);

}  // namespace ko3d
