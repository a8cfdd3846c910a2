#pragma once
// Texts from a render window to its host: replies filtered by the window's
// INIT state, and LINEMSG lines for the host's message line, which always
// go out. Both are logged when the window's log is on.

#include <string_view>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// A reply of this many bytes or more is dropped.
inline constexpr std::size_t kReplyLimit = 512;

bool ReplyPassesInitState(std::int32_t initState, std::string_view text);
void SendToHost(SimWindowContext* context, std::string_view text);
// "LINEMSG " and the text; empty texts are not sent.
void SendLineMessage(SimWindowContext* context, std::string_view text);
// "LINEMSG Cannot process: <command>" (the language file's CannotProcess text
// when the caller gives it), the command shortened so the line fits a reply.
void SendCannotProcess(SimWindowContext* context, std::string_view command,
                       std::string_view format = "Cannot process: %s");

}  // namespace ko3d
