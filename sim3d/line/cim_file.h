#pragma once
// The production-line loader of a mode-3 window: the scene's objects and
// conveyors, then the line file's own settings (command log, move steps,
// approach points and angles).

#include <string>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// 1 when loaded.
int LoadCimFile(SimWindowContext& context, const std::string& path);

// "%s %f %f %f " and "%s " items: the name cut to 11 characters.
bool ReadApproachPoint(const std::string& text, struct ApproachPoint& point);
void ReadApproachName(const std::string& text, char (&name)[12]);

}  // namespace ko3d
