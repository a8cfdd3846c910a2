#pragma once
// The RESOURCE folder of models, textures and bitmaps: a folder counts when
// its probe model ANALOG.RWX can be read.

#include <string>
#include <string_view>

namespace ko3d {

struct SimWindowContext;

inline constexpr const char* kResourceProbe = "ANALOG.RWX";

// At window creation: the Open3D scene file's [Loading] Resource (only for
// the reserved value 1001), then <host folder>RESOURCE, then
// <Windows folder>/CORVANE/RESOURCE. Silent when none is found.
void LocateResourceDir();
// When a scene is stored while no resource folder is known: the scene file's
// [Loading] Resource, then ../tovrana/resource in modes 1 and 3. 1 when one
// was accepted; otherwise a message box and 0.
int LocateSceneResourceDir(SimWindowContext& context);
std::string GetResourceDir();
// 1 when <resource folder>/<name> can be read.
int ResourceFileExists(std::string_view name);

}  // namespace ko3d
