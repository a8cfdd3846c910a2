#pragma once
// Conveyors in scene files: one section "Conveyer%d" per conveyor, written
// after the objects and read before them.

#include <string>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// Writes every placed conveyor and [General] NumConveyers; false when the
// file cannot be written.
bool SaveConveyers(SimWindowContext& context, const std::string& file);
// Builds the file's conveyors (at most 10) into the scene; 0 when the file
// has none or one cannot be built.
int LoadConveyers(SimWindowContext& context, const std::string& file);

}  // namespace ko3d
