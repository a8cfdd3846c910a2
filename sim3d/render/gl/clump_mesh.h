// A clump's polygons laid out for drawing: corner vertices in the clump's
// own frame with their lighting inputs, grouped into runs that share a
// primitive, a texture and blending. Plain data; the renderer uploads it.
#pragma once

#include <cstdint>
#include <vector>

#include "sim3d/render/core/model.h"

namespace rwl {

struct MeshVertex {
    float position[3];
    float normal[3];  // zero on a flat face's corners: the face's slope gives it
    float colour[4];  // r, g, b, opacity
    float uv[2];
    float surface[4];  // ambient, diffuse, specular, brightening (mode 1)
};

struct MeshRun {
    bool lines = false;  // wireframe edges, else filled triangles
    bool blended = false;
    std::uint32_t texture = 0;  // texture handle, 0 none
    bool repeat = false;        // texture coordinates repeat per unit
    int first = 0, count = 0;   // indices
};

// Corners that come out the same (a smooth surface's shared vertices) are
// stored once and reached through the indices.
struct ClumpMesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<MeshRun> runs;
};

// Polygons with fewer than three valid corners, and fully transparent ones,
// are left out.
ClumpMesh buildClumpMesh(const Clump& clump);

}  // namespace rwl
