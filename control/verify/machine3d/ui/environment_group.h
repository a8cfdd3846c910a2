#pragma once
// One group of the 3D scene's environment ([General] of the scene file):
// shown, picture or colour, the colour (a Windows colour value) and the
// picture's name. Five of them: backdrop, ground, building, floor, table.

#include <array>
#include <string>

namespace machine3d {

struct EnvironmentGroup {
    int show = 1, isPicture = 1, color = 12632256;
    std::string texture;
    bool operator==(const EnvironmentGroup&) const = default;
};
inline constexpr int kEnvironmentGroups = 5;
inline constexpr int kTableGroup = 4;
using Environment = std::array<EnvironmentGroup, kEnvironmentGroups>;

}  // namespace machine3d
