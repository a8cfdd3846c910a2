/*
 * Finds the resource folder by looking for a probe model, then records it in the engine state and
 * as the model library's path. LocateResourceDir picks the first candidate where the probe file is
 * readable, while LocateSceneResourceDir has the library probe each candidate until one succeeds.
 * File checks by name then use the recorded folder.
 */
#include "sim3d/engine/resource_dir.h"

#include <unistd.h>

#include <optional>
#include <vector>

#include "platform/files/files.h"
#include "platform/profile/profile.h"
#include "sim3d/engine/engine_state.h"
#include "sim3d/engine/sim_message.h"

namespace ko3d {
namespace {

constexpr int kResourceFromSceneFile = 1001;

bool readable_in(const std::string& folder, std::string_view name) {
    // Without this an empty folder would turn the name into a path from the root.
    if (folder.empty()) return false;
    const auto path = platform::resolve_windows_path(folder + "/" + std::string(name));
    return ::access(path.c_str(), R_OK) == 0;
}

std::string scene_resource_setting(const std::string& sceneFile) {
    if (sceneFile.empty()) return {};
    return platform::from_windows_path(
        platform::get_private_profile_string("Loading", "Resource", "", platform::resolve_windows_path(sceneFile)));
}

void report_missing(const std::string& folder) {
    SimMessageBox box;
    box.caption = kSimCaption;
    box.text = "Can't locate the RESOURCE directory (" + folder + ").";
    box.style = SimBoxStyle::error;
    host_sink().show_message_box(box);
}

// The accepted folder becomes the library's model path; the probe model must
// then load through the library too.
void accept(const std::string& folder) {
    engine().resourceFolder = folder;
    model_library().set_model_path(folder);
    // A readable probe that fails to load is reported, but the folder stays accepted.
    if (!model_library().probe_model(kResourceProbe)) report_missing(folder);
}

}  // namespace

void LocateResourceDir() {
    const EngineState& state = engine();
    std::vector<std::string> candidates;
    // The scene file's own setting goes ahead of the host's folder, because the first match wins.
    if (state.open3dReserved == kResourceFromSceneFile)
        candidates.push_back(scene_resource_setting(state.open3dSceneFile));
    candidates.push_back(state.hostFolder + "RESOURCE");
    if (!state.windowsFolder.empty()) candidates.push_back(state.windowsFolder + "/CORVANE/RESOURCE");
    // If no candidate matches, resourceFolder and the library's path keep their old values and no
    // box is shown.
    for (const std::string& folder : candidates) {
        if (readable_in(folder, kResourceProbe)) return accept(folder);
    }
}

int LocateSceneResourceDir(SimWindowContext& context) {
    std::vector<std::string> candidates{scene_resource_setting(context.sceneFile)};
    if (engine().mode == kModeTovrana || engine().mode == kModeCimSimulation)
        candidates.push_back("../tovrana/resource");
    for (const std::string& folder : candidates) {
        model_library().set_model_path(folder);
        if (model_library().probe_model(kResourceProbe)) {
            engine().resourceFolder = folder;
            return 1;
        }
    }
    // A failed search leaves resourceFolder unchanged and names only the last candidate tried.
    report_missing(candidates.back());
    return 0;
}

std::string GetResourceDir() { return engine().resourceFolder; }

int ResourceFileExists(std::string_view name) { return readable_in(engine().resourceFolder, name) ? 1 : 0; }

}  // namespace ko3d
