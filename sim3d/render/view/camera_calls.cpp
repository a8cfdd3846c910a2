// Cameras: creation, picture size, view window, clips and what lies behind
// the scene (background colour, backdrop).
#include <algorithm>
#include <new>

#include "sim3d/render/core/library.h"
#include "sim3d/render/rwl.h"

using rwl::Library;

// The size given is a ceiling as well as the first viewport: RwSetCameraViewport can shrink the
// picture later but not take it beyond this. Returns 0 on failure.
RwCamera RwCreateCamera(int maxWidth, int maxHeight) {
    Library& lib = Library::get();
    if (maxWidth <= 0 || maxHeight <= 0) {
        lib.fail(rwBADARG);
        return 0;
    }
    try {
        auto camera = std::make_unique<rwl::Camera>();
        camera->maxWidth = maxWidth;
        camera->maxHeight = maxHeight;
        camera->viewportWidth = maxWidth;
        camera->viewportHeight = maxHeight;
        // Looking along +z with world +y up, the picture's right is world -x.
        camera->frame.setRow(0, rwl::Vec3{-1, 0, 0});
        // From here the library owns the camera and the caller has just the handle.
        const RwCamera handle = lib.adopt(std::move(camera));
        if (!handle) lib.fail(rwNOMEMORY);
        return handle;
    } catch (const std::bad_alloc&) {
        lib.fail(rwNOMEMORY);
        return 0;
    }
}

int RwDestroyCamera(RwCamera camera) {
    Library& lib = Library::get();
    if (!lib.camera(camera)) return 0;
    // An update open on this camera is forgotten, so that RwRenderScene reports that none is open
    // instead of looking up a released handle.
    if (lib.updatingCamera == camera) lib.updatingCamera = 0;
    lib.release(camera);
    return 1;
}

int RwSetCameraViewport(RwCamera camera, int x, int y, int width, int height) {
    Library& lib = Library::get();
    rwl::Camera* c = lib.camera(camera);
    if (!c) return 0;
    if (width <= 0 || height <= 0 || x < 0 || y < 0) {
        lib.fail(rwBADARG);
        return 0;
    }
    // The picture never outgrows the size the camera was made for; a window
    // larger than that shows the picture at its maximum.
    c->viewportX = std::min(x, c->maxWidth - 1);
    // The corner is clamped before the size, so at least one pixel is left. On a 640 x 480 camera,
    // x 600 with width 100 gives width 40, and x 700 becomes 639 with width 1.
    c->viewportY = std::min(y, c->maxHeight - 1);
    c->viewportWidth = std::min(width, c->maxWidth - c->viewportX);
    c->viewportHeight = std::min(height, c->maxHeight - c->viewportY);
    return 1;
}

// Outputs passed as null are skipped, so a caller can ask for just the values it needs.
int RwGetCameraViewport(RwCamera camera, int* x, int* y, int* width, int* height) {
    const rwl::Camera* c = Library::get().camera(camera);
    if (!c) return 0;
    if (x) *x = c->viewportX;
    if (y) *y = c->viewportY;
    if (width) *width = c->viewportWidth;
    if (height) *height = c->viewportHeight;
    return 1;
}

// These are half extents at depth 1: a half width of 0.5 shows 1 unit across at depth 1 and 10
// units at depth 10.
int RwSetCameraViewwindow(RwCamera camera, RwReal halfWidth, RwReal halfHeight) {
    Library& lib = Library::get();
    rwl::Camera* c = lib.camera(camera);
    if (!c) return 0;
    // Written as a negation so that NaN is refused too. Zero must not get in, since RwProjectPoint
    // divides by both values.
    if (!(halfWidth > 0) || !(halfHeight > 0)) {
        lib.fail(rwBADARG);
        return 0;
    }
    c->windowHalfWidth = halfWidth;
    c->windowHalfHeight = halfHeight;
    return 1;
}

// Keeps 0 < near < far by checking against the far clip of the moment. To go from 1..10 to 20..50,
// set the far clip first.
int RwSetCameraNearClipping(RwCamera camera, RwReal depth) {
    Library& lib = Library::get();
    rwl::Camera* c = lib.camera(camera);
    if (!c) return 0;
    if (!(depth > 0) || !(depth < c->farClip)) {
        lib.fail(rwBADARG);
        return 0;
    }
    c->nearClip = depth;
    return 1;
}

// The mirror case of the near clip: to go from 20..50 down to 1..10, set the near clip first.
int RwSetCameraFarClipping(RwCamera camera, RwReal depth) {
    Library& lib = Library::get();
    rwl::Camera* c = lib.camera(camera);
    if (!c) return 0;
    if (!(depth > c->nearClip)) {
        lib.fail(rwBADARG);
        return 0;
    }
    c->farClip = depth;
    return 1;
}

int RwSetCameraBackColor(RwCamera camera, RwReal r, RwReal g, RwReal b) {
    rwl::Camera* c = Library::get().camera(camera);
    if (!c) return 0;
    // Components out of range are clamped, not refused: 1.5 becomes 1.
    c->background = {std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f)};
    return 1;
}

// A null texture takes the backdrop away. An unknown handle fails and leaves the old backdrop in
// place.
int RwSetCameraBackdrop(RwCamera camera, RwTexture texture) {
    Library& lib = Library::get();
    rwl::Camera* c = lib.camera(camera);
    if (!c) return 0;
    if (!texture) {
        c->backdrop = nullptr;
        return 1;
    }
    rwl::Texture* t = lib.texture(texture);
    if (!t) return 0;
    c->backdrop = t;
    return 1;
}

int RwSetCameraBackdropOffset(RwCamera camera, int x, int y) {
    rwl::Camera* c = Library::get().camera(camera);
    if (!c) return 0;
    c->backdropX = x;
    c->backdropY = y;
    return 1;
}

// Unlike the viewport, this rectangle may have zero width or height, may start at negative
// coordinates and is not cut to the camera's maximum size.
int RwSetCameraBackdropViewportRect(RwCamera camera, int x, int y, int width, int height) {
    Library& lib = Library::get();
    rwl::Camera* c = lib.camera(camera);
    if (!c) return 0;
    if (width < 0 || height < 0) {
        lib.fail(rwBADARG);
        return 0;
    }
    c->backdropRectX = x;
    c->backdropRectY = y;
    c->backdropRectWidth = width;
    c->backdropRectHeight = height;
    return 1;
}
