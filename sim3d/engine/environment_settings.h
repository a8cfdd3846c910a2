#pragma once
// The environment of a render window's scene as its scene file sets it: the
// floor, building, land and backdrop switches, colours and texture names,
// and the clumps modelled from them (the floor and land clumps stay in the
// context itself, where picking finds them).

#include <cstdint>
#include <string>
#include <vector>

#include "sim3d/render/rwl.h"

namespace ko3d {

// A texture name field holds 255 characters and its NUL.
inline constexpr std::size_t kMaxTextureName = 255;
inline constexpr std::int32_t kDefaultEnvironmentColor = 12632256;  // 0xC0C0C0

struct EnvironmentSettings {
    std::int32_t showBackdrop = 1;
    std::int32_t backdropIsPicture = 1;
    std::int32_t backdropColor = kDefaultEnvironmentColor;
    std::string backdropTexture = "BackDefault";
    std::int32_t showFloor = 1;
    std::int32_t floorIsPicture = 1;
    std::int32_t floorColor = kDefaultEnvironmentColor;
    std::string floorTexture = "FloorDefault";
    std::int32_t showBuilding = 0;
    std::int32_t wallIsPicture = 1;
    std::int32_t wallColor = kDefaultEnvironmentColor;
    std::string wallTexture = "WallDefault";
    std::int32_t showGround = 1;
    std::int32_t landIsPicture = 1;
    std::int32_t landColor = kDefaultEnvironmentColor;
    std::string landTexture = "LandDefault";

    RwClump wallsClump = 0;
    RwClump glassClump = 0;
    RwClump originMarker = 0;
    RwTexture backdrop = 0;  // the cameras' backdrop image, 0 when none
    // The textures the floor, walls and land were given: each is one reader's
    // share, let go when the environment is modelled again or freed.
    std::vector<RwTexture> textures;
};

}  // namespace ko3d
