// Lights: directional lights that a scene's render shades with.
#include "sim3d/render/api/call_guard.h"

using rwl::Library;
using rwl::api::failWith;
using rwl::api::guarded;

RwLight RwCreateLight(int kind, RwReal dx, RwReal dy, RwReal dz, RwReal brightness) {
    return guarded<RwLight>(0, [&]() -> RwLight {
        const rwl::Vec3 direction{dx, dy, dz};
        // A zero direction is refused because it cannot be normalized. Brightness has no upper
        // limit, and 0 is allowed.
        if (kind != rwDIRECTIONAL || !rwl::api::finite(dx, dy, dz) || rwl::length(direction) == 0 ||
            !rwl::api::finite(brightness) || brightness < 0)
            return failWith(rwBADARG);
        auto light = std::make_unique<rwl::Light>();
        light->kind = kind;
        // The direction given at creation is kept apart from the current one, because
        // RwTransformLight derives each new direction from it.
        light->baseDirection = rwl::normalized(direction);
        light->direction = light->baseDirection;
        light->brightness = brightness;
        return rwl::api::adoptNew(std::move(light));
    });
}

int RwDestroyLight(RwLight light) {
    Library& lib = Library::get();
    if (!lib.light(light)) return 0;
    lib.release(light);
    return 1;
}

int RwTransformLight(RwLight light, RwMatrix matrix, int combine) {
    Library& lib = Library::get();
    rwl::Light* l = lib.light(light);
    const rwl::MatrixObject* m = l ? lib.matrix(matrix) : nullptr;
    if (!m) return 0;
    if (!rwl::api::validCombine(combine)) return failWith(rwBADARG);
    // The new frame is worked out in a local, so a refused transform leaves the light as it was.
    const rwl::Mat4 frame = rwl::combine(l->frame, m->value, combine);
    // Starts from the base direction, as the frame already holds the earlier transforms; using the
    // current direction would apply them twice. For base (0, 0, 1), a scaling with z factor 0
    // gives length 0 and is refused. The test is written as not greater than 0 so that a NaN
    // length fails too.
    const rwl::Vec3 direction = rwl::transformVector(l->baseDirection, frame);
    // A light must keep a direction: a transform that flattens it is refused.
    if (!(rwl::length(direction) > 0)) return failWith(rwBADARG);
    l->frame = frame;
    l->direction = rwl::normalized(direction);
    return 1;
}
