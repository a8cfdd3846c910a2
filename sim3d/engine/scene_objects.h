#pragma once
// The engine's view of a scene's objects: the top clumps of a scene with the
// record each carries as user data. The scene library stands behind it in
// the program; tests give a plain list.

#include <functional>
#include <string>

#include "sim3d/engine/object_data.h"
#include "sim3d/render/rwl.h"

namespace ko3d {

struct SimWindowContext;

class SceneObjects {
public:
    virtual ~SceneObjects() = default;
    // Calls visit for every top clump of the scene in scene order, with its
    // record or null for a clump without one.
    virtual void for_each(RwScene scene, const std::function<void(RwClump, koObjectData*)>& visit) = 0;
};

// What the resource folder probe needs of the library's model files.
class ModelLibrary {
public:
    virtual ~ModelLibrary() = default;
    // The folder (or ';'-separated folders) models and textures are read from.
    virtual void set_model_path(const std::string& path) = 0;
    // Reads the model through the path and destroys it again: true when it read.
    virtual bool probe_model(const std::string& fileName) = 0;
};

// What the engine asks of the views; the window layer draws them.
class SceneViews {
public:
    virtual ~SceneViews() = default;
    virtual void render_all(SimWindowContext& context) = 0;
};

}  // namespace ko3d
