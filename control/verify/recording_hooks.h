#pragma once
// The recording hooks: while a run that shows the verification window runs,
// the command handlers of moves, arcs, tool selections and auxiliary moves
// are wrapped. Each wrapper calls the real handler and writes a record; in a
// verify-only run it also paces the run by the player and the replay speed.

#include <cstdint>

struct ControlContext;

namespace verify {

class VerifySession;
struct ToolValues;

// Wraps the handlers of `ctx` for `session` (which must outlive the run).
// `realRun`: the machine moves (the run is not verify-only).
void install_recording_hooks(ControlContext* ctx, VerifySession* session);
// Puts the saved handlers back; nothing when none are installed.
void remove_recording_hooks(ControlContext* ctx);
bool recording_hooks_installed();
// The session the hooks write to (forgotten when its window goes).
void forget_hooks_session(VerifySession* session);

// The tool record for tool `n` from the application's tool library.
ToolValues tool_record_for(ControlContext* ctx, int n);
// The players' initial tool: tool 0 of the library as it is, also when it
// is not defined (the recording's default tool applies only without a
// library).
ToolValues initial_tool_of_library();

}  // namespace verify
