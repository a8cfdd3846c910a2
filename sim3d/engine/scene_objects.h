#pragma once
// The engine's view of a scene's objects: the clumps of a scene with the
// record each carries as user data. The scene library stands behind it in
// the program; tests give a plain list.

#include <functional>
#include <string>

#include "sim3d/engine/object_data.h"
#include "sim3d/render/rwl.h"

namespace ko3d {

struct SimWindowContext;

struct CameraView;

class SceneObjects {
public:
    virtual ~SceneObjects() = default;
    // Calls visit for every top clump of the scene in scene order, with its
    // record or null for a clump without one.
    virtual void for_each(RwScene scene, const std::function<void(RwClump, koObjectData*)>& visit) = 0;
    // The same for every clump of the scene's trees, each top clump followed
    // by its parts: objects stacked on, held by or loaded into another object
    // hang below it with records of their own. A scene without parts has only
    // its top clumps.
    virtual void for_each_in_trees(RwScene scene, const std::function<void(RwClump, koObjectData*)>& visit) {
        for_each(scene, visit);
    }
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
    // What cameras, navigation and picking ask of a view's window; nothing
    // happens where no window stands behind the view.
    virtual void render_view(SimWindowContext&, CameraView&) {}
    virtual void update_camera(SimWindowContext&, CameraView&) {}
    virtual void show_scroll_bar(CameraView&, int /*position*/) {}
    virtual void set_cursor(CameraView&, const char* /*name*/) {}  // null: the standard arrow
    virtual void capture_mouse(CameraView&, bool /*on*/) {}
    // The view window's screen rectangle x, y, width, height; false without one.
    virtual bool screen_rect(const CameraView&, int /*rect*/[4]) { return false; }
    virtual void resize_view(SimWindowContext&, CameraView&, int /*width*/, int /*height*/) {}
    virtual void set_viewport(CameraView&, int /*width*/, int /*height*/) {}
    // An extra view's camera for its window (false when none can be made),
    // and its release with the view.
    virtual bool create_view_camera(CameraView&) { return false; }
    virtual void release_view(CameraView&) {}
    virtual void beep() {}
    // A tone of a frequency (Hz) for a time (ms); a plain beep where the
    // window layer has no tone of its own.
    virtual void tone(int /*frequency*/, int /*ms*/) { beep(); }
};

}  // namespace ko3d
