#pragma once
// Writing a scene back to its file (objects, floor, textures, cameras),
// the environment set by a host, and object records handed to a host.

#include <cstdint>
#include <string>

#include "sim3d/engine/sim_window_context.h"

namespace ko3d {

// The environment as Set3DEnvironment carries it: show flag, picture flag,
// colour and texture name of the backdrop, floor, wall and land.
struct EnvironmentItemData {
    std::int32_t show = 0;
    std::int32_t picture = 0;
    std::int32_t color = 0;
    const char* texture = nullptr;
};
struct EnvironmentData {
    EnvironmentItemData backdrop, floor, wall, land;
};

// An empty path saves under the current scene file.
int SimSave3DFile(const std::string& path);
int SimSaveCameraPos();
int SimSaveCameraPosExt(const std::string& name, int number);
int SimSetFloorSize(float x, float z);
// 0, changing nothing, when a texture name is longer than 255 characters.
int SimSet3DEnvironment(const EnvironmentData& data);
int SimGetObjectData(int intId, koObjectData& out);
// Also hands out the object's clump; a name over 63 characters is refused.
int SimGetObjectDataName(const std::string& name, koObjectData& out);

// The longest object name GetObjectDataName takes.
inline constexpr std::size_t kMaxObjectDataName = 63;

}  // namespace ko3d
