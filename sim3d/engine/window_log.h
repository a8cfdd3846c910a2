#pragma once
// The cell log of a render window: commands and replies appended while the
// window's log is on (the scene file names the log).

#include <string_view>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

void AppendToWindowLog(const SimWindowContext& context, std::string_view text);

}  // namespace ko3d
