#pragma once
// Scene files of the 3D control (INI text): their kinds by extension, the
// reset of a scene, reading its environment, cameras and objects, the cell
// file's extras, and the load entry that every host call and command uses.

#include <string>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

enum SceneFileKind : int {
    kKindUnknown = 0,
    kKindProductionLine = 1,
    kKindCell = 2,
    kKindScript = 3,
    kKindObjects = 4
};

// ASCII letters upper-cased, as the file kinds and script words compare.
std::string UpperText(std::string text);

int GetFileKind(const std::string& path);
// The kind; a path of another kind or one too long for the context is
// refused with a message (0). Scripts (3) are not stored.
int SetSceneFile(SimWindowContext& context, const std::string& path);

void ResetScene(SimWindowContext& context, const std::string& file);
void ResetCurrentScene(const std::string& file);
int LoadEnvironment(SimWindowContext& context, const std::string& file);
int LoadSceneObjects(const std::string& path);
int LoadCellFile(const std::string& path);

// Where a load comes from: a script's own LOADFILE switches the process to
// the file's mode, any other load closes a running script first.
enum class LoadOrigin { host, script };
int SimLoad3DFile(const std::string& name, LoadOrigin origin = LoadOrigin::host);

}  // namespace ko3d
