#pragma once
// The scene words of the text commands: LOADFILE, SETENVIRONMENT,
// SETGRIPPERTYPE, MOVECAMERA and SETCAMERAPOS.

#include <string>
#include <string_view>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

int SceneCommand(SimWindowContext& context, const std::string& word, std::string_view text);
// Lets the command interpreters reach them.
void InstallSceneCommands();

}  // namespace ko3d
