#pragma once
// Joins the production line to scene loading (its loader and robot
// registration), the scene's reset and the text commands.

#include "sim3d/engine/command_words.h"

namespace ko3d {

void InstallLineServices();
// SETSPEED and GETSPEED in a production-line window; -1 for other words.
int HandleLineWord(SimWindowContext& context, const CommandArgs& command);

}  // namespace ko3d
