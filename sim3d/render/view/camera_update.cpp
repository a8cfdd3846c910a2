// Cameras: drawing a picture through the open device's renderer.
#include "sim3d/render/core/library.h"
#include "sim3d/render/rwl.h"

using rwl::Library;

namespace {
rwl::Camera* openCamera(RwCamera camera) {
    Library& lib = Library::get();
    rwl::Camera* c = lib.camera(camera);
    if (!c) return nullptr;
    if (!lib.renderer) {
        lib.fail(rwBADSTATE);
        return nullptr;
    }
    return c;
}
}  // namespace

int RwBeginCameraUpdate(RwCamera camera, void* window) {
    Library& lib = Library::get();
    rwl::Camera* c = openCamera(camera);
    if (!c) return 0;
    // One update at a time: an update left open on another camera ends.
    if (lib.updatingCamera && lib.updatingCamera != camera) RwEndCameraUpdate(lib.updatingCamera);
    c->window = window;
    if (!lib.renderer->beginUpdate(*c)) {
        lib.fail(rwBADSTATE);
        return 0;
    }
    c->updating = true;
    lib.updatingCamera = camera;
    return 1;
}

int RwClearCameraViewport(RwCamera camera) {
    Library& lib = Library::get();
    rwl::Camera* c = openCamera(camera);
    if (!c) return 0;
    if (!c->updating) {
        lib.fail(rwBADSTATE);
        return 0;
    }
    lib.renderer->clear(*c);
    return 1;
}

int RwEndCameraUpdate(RwCamera camera) {
    Library& lib = Library::get();
    rwl::Camera* c = openCamera(camera);
    if (!c) return 0;
    if (!c->updating) {
        lib.fail(rwBADSTATE);
        return 0;
    }
    lib.renderer->endUpdate(*c);
    c->updating = false;
    if (lib.updatingCamera == camera) lib.updatingCamera = 0;
    return 1;
}

// Every picture is drawn whole, so there is nothing left to redraw later;
// the call only checks its camera.
int RwInvalidateCameraViewport(RwCamera camera) { return Library::get().camera(camera) ? 1 : 0; }

int RwRenderScene(RwScene scene) {
    Library& lib = Library::get();
    rwl::Scene* s = lib.scene(scene);
    if (!s) return 0;
    rwl::Camera* c = lib.updatingCamera ? lib.camera(lib.updatingCamera) : nullptr;
    if (!c || !c->updating || !lib.renderer) {
        lib.fail(rwBADSTATE);  // no camera update is open
        return 0;
    }
    lib.renderer->renderScene(*c, *s);
    return 1;
}
