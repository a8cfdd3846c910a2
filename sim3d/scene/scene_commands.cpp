#include "sim3d/scene/scene_commands.h"

#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/scene_hooks.h"
#include "sim3d/scene/camera_navigation.h"
#include "sim3d/scene/scene_files.h"

namespace ko3d {
namespace {

// The rest of the line after "LOADFILE ", or the current scene file.
std::string file_of_load(const SimWindowContext& context, std::string_view text) {
    constexpr std::string_view kPrefix = "LOADFILE ";
    std::string_view rest = text.size() > kPrefix.size() ? text.substr(kPrefix.size()) : std::string_view{};
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
    return rest.empty() ? context.sceneFile : std::string(rest);
}

}  // namespace

int SceneCommand(SimWindowContext& context, const std::string& word, std::string_view text) {
    SetCurrentContext(&context);
    if (word == "LOADFILE") return SimLoad3DFile(file_of_load(context, text));
    if (word == "SETENVIRONMENT") {
        // The host changed what the views show: they show it now, not at
        // whatever next happens to draw them.
        LoadEnvironment(context, context.sceneFile);
        scene_views().render_all(context);
        return 0;
    }
    if (word == "SETGRIPPERTYPE") return LoadCellFile(context.sceneFile);
    if (word == "MOVECAMERA") return MoveCameraCommand(context, text);
    if (word == "SETCAMERAPOS") return SetCameraPosCommand(context, text);
    return 0;
}

void InstallSceneCommands() { scene_hooks().sceneCommand = SceneCommand; }

}  // namespace ko3d
