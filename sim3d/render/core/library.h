// The scene library's process-wide state: the handle table, the last
// error, the model search path, the open device and the renderer behind it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "sim3d/render/core/model.h"

namespace rwl {

// The kind of object a handle names sits in its top four bits, so that a
// handle of one kind never finds an object of another.
enum class Kind : std::uint32_t { Clump = 1, Polygon = 2, Texture = 3, Camera = 4, Light = 5, Scene = 6, Matrix = 7 };

// What draws: set by the device the library was opened on. The null
// renderer draws nothing; the OpenGL one lives apart so that this core
// stays free of any window system.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual bool beginUpdate(Camera& camera) = 0;
    virtual void clear(Camera& camera) = 0;
    virtual void renderScene(Camera& camera, Scene& scene) = 0;
    virtual void endUpdate(Camera& camera) = 0;
    virtual void forgetCamera(Camera& camera) = 0;  // before the camera is destroyed
    virtual void forgetClump(Clump& clump) = 0;     // before the clump is destroyed
};

struct PolygonRef {
    Clump* clump = nullptr;
    int index = -1;
    Polygon* get() const { return clump ? &clump->polygons[static_cast<size_t>(index)] : nullptr; }
};

class Library {
public:
    static Library& get();

    int lastError = 0;
    void fail(int error) { lastError = error; }

    // Handles: ids are never reused within a process, so a stale handle
    // stays stale.
    std::uint32_t adopt(std::unique_ptr<Clump> clump);
    std::uint32_t adopt(std::unique_ptr<Texture> texture);
    std::uint32_t adopt(std::unique_ptr<Camera> camera);
    std::uint32_t adopt(std::unique_ptr<Light> light);
    std::uint32_t adopt(std::unique_ptr<Scene> scene);
    std::uint32_t adopt(std::unique_ptr<MatrixObject> matrix);
    std::uint32_t polygonHandle(Clump& clump, int index);

    Clump* clump(std::uint32_t handle);
    Texture* texture(std::uint32_t handle);
    Camera* camera(std::uint32_t handle);
    Light* light(std::uint32_t handle);
    Scene* scene(std::uint32_t handle);
    MatrixObject* matrix(std::uint32_t handle);
    PolygonRef polygon(std::uint32_t handle);

    // The first texture for which match(texture) holds, or null; no error.
    template <class Match>
    Texture* findTexture(Match&& match) {
        for (auto& [id, texture] : textures_)
            if (match(*texture)) return texture.get();
        return nullptr;
    }

    // Destroys the object behind the handle (a clump with its children and
    // polygon handles). Unknown handles are ignored.
    void release(std::uint32_t handle);

    std::string shapePath;  // ';'-separated folders
    std::string device;     // empty while closed
    std::unique_ptr<Renderer> renderer;
    std::uint32_t scratch = 0;
    // The camera whose update is open (0 none): RwRenderScene draws through it.
    std::uint32_t updatingCamera = 0;

private:
    std::uint32_t next(Kind kind);
    template <class T>
    T* find(std::unordered_map<std::uint32_t, std::unique_ptr<T>>& table, std::uint32_t handle);

    std::uint32_t serial_ = 0;
    std::unordered_map<std::uint32_t, std::unique_ptr<Clump>> clumps_;
    std::unordered_map<std::uint32_t, std::unique_ptr<Texture>> textures_;
    std::unordered_map<std::uint32_t, std::unique_ptr<Camera>> cameras_;
    std::unordered_map<std::uint32_t, std::unique_ptr<Light>> lights_;
    std::unordered_map<std::uint32_t, std::unique_ptr<Scene>> scenes_;
    std::unordered_map<std::uint32_t, std::unique_ptr<MatrixObject>> matrices_;
    std::unordered_map<std::uint32_t, PolygonRef> polygons_;
};

}  // namespace rwl
