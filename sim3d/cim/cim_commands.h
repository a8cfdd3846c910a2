#pragma once
// The production line's command interpreter: each line read as a word and
// up to six numbers, device numbers above 200 redirected, the word tried
// against the command rows in order with their field counts, the accepted
// line echoed to the host, and what no row takes passed on to the scene
// commands.

#include <string_view>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

int ProcessCimCommand(SimWindowContext& context, std::string_view line);

// Device d, place i of a five-field line after the [Redirect] rule.
void ApplyRedirect(SimWindowContext& context, int& device, int& place);

}  // namespace ko3d
