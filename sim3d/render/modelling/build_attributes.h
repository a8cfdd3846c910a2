// What the modelling state gives each polygon and vertex as it is added:
// the appearance of the polygons that follow and the building frame.
#pragma once

#include <cstdint>

#include "sim3d/render/core/mat4.h"
#include "sim3d/render/core/model.h"

namespace rwl {

struct BuildAttributes {
    Colour colour;
    Surface surface;
    float opacity = 1.0f;
    int lightSampling = 1;     // 2 smooth, else flat
    int geometrySampling = 4;  // 2 wireframe, 4 solid
    // A handle, looked up as each polygon is added, so that a texture
    // destroyed meanwhile is simply not used.
    std::uint32_t texture = 0;
    int textureMode = 0;
    std::int32_t polygonTag = 0;  // given to the polygons that follow
    Mat4 frame;                   // transforms what is added, in the clump's own frame
};

}  // namespace rwl
