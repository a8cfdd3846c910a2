#pragma once
// Demonstration scripts (.DMO): one command a line, played on the render
// window's timer without a host. DELAY n waits n seconds, RESET starts
// again, LOADFILE loads a scene in the file's mode, anything else goes to
// the render window as a command. One script at a time in the process.

#include <string>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// A script line is read with at most this many characters; the rest of a
// longer line is the next line.
inline constexpr std::size_t kMaxScriptLine = 254;

// 1: closes an open script and opens this one with the timed step on; a
// file that cannot be read leaves the timed step off after its message.
int OpenDemoScript(const std::string& path);
// One line of the open script, unless its DELAY still runs.
void StepDemoScript(SimWindowContext& context);
void CloseDemoScript();
bool IsDemoScriptOpen();

}  // namespace ko3d
