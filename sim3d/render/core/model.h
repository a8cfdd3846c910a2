// The scene library's objects behind the handles: clumps with their
// vertices and polygons, textures, cameras, lights, scenes and matrices.
// Every part of the library (calls, modelling, model files, picking, the
// renderer) works on these; callers outside it only see handles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim3d/render/core/mat4.h"

namespace rwl {

struct Clump;
struct Texture;

struct Colour {
    float r = 1, g = 1, b = 1;
};

struct Surface {
    float ambient = 0.0f, diffuse = 1.0f, specular = 0.0f;
};

struct Vertex {
    Vec3 position;  // in the clump's own frame
    float u = 0, v = 0;
    bool hasUV = false;
};

struct Polygon {
    std::vector<int> vertices;  // indices into Clump::vertices, from 0
    Colour colour;
    Surface surface;
    float opacity = 1.0f;
    std::int32_t tag = 0;
    int mode = 0;              // 1: brightened by the surface value
    int lightSampling = 1;     // 2 smooth, else flat
    int geometrySampling = 4;  // 2 wireframe, 4 solid
    Texture* texture = nullptr;
    int textureMode = 0;  // 2: one repeat per unit of u, v
    float uv[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    bool hasUV = false;        // uv[] set for this polygon (else the vertices')
    std::uint32_t handle = 0;  // given the first time a caller asks for it
};

struct Clump {
    std::uint32_t handle = 0;
    std::int32_t tag = 0;
    void* userData = nullptr;
    int state = 2;  // 1 hidden, 2 shown
    Mat4 matrix;    // the clump's own transform
    Mat4 joint;     // between the clump and its parent
    Clump* parent = nullptr;
    std::vector<Clump*> children;  // owned through the handle table
    std::vector<Vertex> vertices;
    std::vector<Polygon> polygons;
    struct Scene* scene = nullptr;  // set on a top clump added to a scene
    Texture* sprite = nullptr;      // a camera-facing picture instead of polygons
    float spriteSize = 0;
    // The character advance width a model file gave (its third line), kept
    // so that writing the model back keeps it; negative when none was read.
    float advanceWidth = -1;
    // Bumped on every change of vertices or polygons, so that the renderer
    // rebuilds a clump's buffers only when the clump changed.
    std::uint64_t revision = 1;

    void touch() { ++revision; }
    Mat4 localToWorld() const {
        Mat4 m = matrix * joint;
        for (const Clump* p = parent; p; p = p->parent) m = m * (p->matrix * p->joint);
        return m;
    }
    // Shown and every ancestor shown.
    bool visible() const {
        for (const Clump* c = this; c; c = c->parent)
            if (c->state == 1) return false;
        return true;
    }
};

struct Texture {
    std::uint32_t handle = 0;
    std::string name;  // as asked for, for lookups without case
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, top row first
    std::uint64_t revision = 1;
    // Each read of the same name shares the texture and counts once; it is
    // destroyed when every reader has let go.
    int references = 1;
};

struct Light {
    std::uint32_t handle = 0;
    int kind = 1;
    Vec3 direction{0, 0, 1};  // the light travels along it
    // The direction it was made with and the transforms since, so that a
    // transform can replace, precede or follow the earlier ones exactly.
    Vec3 baseDirection{0, 0, 1};
    Mat4 frame;
    float brightness = 1.0f;
    struct Scene* scene = nullptr;
};

struct Camera {
    std::uint32_t handle = 0;
    int maxWidth = 0, maxHeight = 0;
    int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
    float windowHalfWidth = 0.5f, windowHalfHeight = 0.5f;
    float nearClip = 0.05f, farClip = 1000.0f;
    // Rows: right, up, look-at, position (the camera's frame in the world).
    Mat4 frame;
    Colour background{0, 0, 0};
    Texture* backdrop = nullptr;
    int backdropX = 0, backdropY = 0;
    int backdropRectX = 0, backdropRectY = 0, backdropRectWidth = 0, backdropRectHeight = 0;
    bool updating = false;
    void* window = nullptr;
    // Renderer state (a framebuffer, the last picture) lives with the renderer.
    std::shared_ptr<void> target;
};

struct Scene {
    std::uint32_t handle = 0;
    std::vector<Clump*> clumps;  // top clumps, in the order added
    std::vector<Light*> lights;
};

struct MatrixObject {
    std::uint32_t handle = 0;
    Mat4 value;
};

}  // namespace rwl
