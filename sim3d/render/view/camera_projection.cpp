// Where a world point falls in a camera's picture: the inverse of picking's
// viewport ray, so overlays drawn over the picture meet the scene.
#include "sim3d/render/core/library.h"
#include "sim3d/render/rwl.h"
#include "sim3d/render/view/camera_frame.h"

using rwl::Library;

int RwProjectPoint(RwCamera camera, const RwV3d* point, RwReal* x, RwReal* y) {
    const rwl::Camera* c = Library::get().camera(camera);
    if (!c || !point || !x || !y) return 0;
    const rwl::CameraBasis b = rwl::cameraBasis(*c);
    const rwl::Vec3 d = rwl::Vec3{point->x, point->y, point->z} - b.position;
    const float depth = rwl::dot(d, b.at);
    if (depth < c->nearClip || depth > c->farClip) return 0;
    const float sx = rwl::dot(d, b.right) / depth / c->windowHalfWidth;
    const float sy = rwl::dot(d, b.up) / depth / c->windowHalfHeight;
    const float w = static_cast<float>(rwl::viewportWidth(*c));
    const float h = static_cast<float>(rwl::viewportHeight(*c));
    *x = (sx + 1.0f) * w / 2.0f;
    *y = (1.0f - sy) * h / 2.0f;
    return sx >= -1.0f && sx <= 1.0f && sy >= -1.0f && sy <= 1.0f ? 1 : 0;
}
