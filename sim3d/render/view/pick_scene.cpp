// Picking on the CPU: the nearest front face of a shown clump on the ray
// through a viewport point, between the camera's clips.
#include <limits>

#include "sim3d/render/core/library.h"
#include "sim3d/render/rwl.h"
#include "sim3d/render/view/camera_frame.h"
#include "sim3d/render/view/ray_hits.h"

namespace rwl {

namespace {
// The best hit so far, handed through the whole walk. Depth starts at infinity, so at first the
// far clip is the limit; after a hit, its depth is.
struct PickHit {
    Clump* clump = nullptr;
    int polygon = -1;  // -1: a sprite
    float depth = std::numeric_limits<float>::infinity();
    Vec3 world;
};

// Determinant of the upper left 3 x 3 part. Its sign tells whether the transform mirrors;
// translation plays no part.
float determinant3(const Mat4& m) {
    return m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) -
           m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
           m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
}

// A sprite is a rectangle of its scaled size facing the camera at the
// clump's origin, as it is drawn.
void pickSprite(Clump& clump, const Camera& camera, const Ray& ray, PickHit& best) {
    const CameraBasis b = cameraBasis(camera);
    const Mat4 ltm = clump.localToWorld();
    const Vec3 centre = transformPoint({}, ltm);
    const float depth = dot(b.at, centre - ray.origin);  // the ray gains depth 1 per unit
    if (depth < camera.nearClip || depth > camera.farClip || depth >= best.depth) return;
    const Vec3 p = ray.origin + ray.direction * depth;
    const SpriteHalfSize half = spriteHalfSize(clump, ltm);
    // The offsets are measured along the camera's right and up, so turning the clump does not turn
    // its sprite.
    if (std::fabs(dot(p - centre, b.right)) > half.right || std::fabs(dot(p - centre, b.up)) > half.up) return;
    best = {&clump, -1, depth, p};
}

// Takes the ray into the clump's space instead of each vertex into the world. The direction is not
// normalized there, so t is the same number in both spaces and depths compare across clumps: at
// scale 2 the local direction is half as long, but so are the local distances.
void pickPolygons(Clump& clump, const Camera& camera, const Ray& ray, PickHit& best) {
    const Mat4 ltm = clump.localToWorld();
    Mat4 toLocal;
    if (!invert(ltm, toLocal)) return;  // squashed flat: nothing to hit
    const Vec3 o = transformPoint(ray.origin, toLocal);
    const Vec3 d = transformVector(ray.direction, toLocal);
    const float tMax = std::min(camera.farClip, best.depth);
    if (!rayMeetsBox(o, d, ownBox(clump), camera.nearClip, tMax)) return;
    // A mirroring transform reverses the winding seen in the world, so the front test has to be
    // turned round.
    const bool mirrored = determinant3(ltm) < 0;
    for (size_t i = 0; i < clump.polygons.size(); ++i) {
        // The limit shrinks with each hit, so farther polygons drop out. At exactly equal depth a
        // later polygon replaces the earlier hit, whereas a sprite does not.
        const auto t = rayHitsFront(o, d, clump, clump.polygons[i], mirrored, camera.nearClip,
                                    std::min(camera.farClip, best.depth));
        if (t) best = {&clump, static_cast<int>(i), *t, transformPoint(o + d * *t, ltm)};
    }
}

// Depth first, with the clump before its children; a clump is tested as a sprite or by its
// polygons, not both.
void pickClump(Clump& clump, const Camera& camera, const Ray& ray, PickHit& best) {
    if (clump.state == rwOFF) return;  // hidden: with everything below it
    if (clump.sprite) {
        pickSprite(clump, camera, ray, best);
    } else {
        pickPolygons(clump, camera, ray, best);
    }
    for (Clump* child : clump.children) pickClump(*child, camera, ray, best);
}

// Returns a number counted from 1, with 0 for none. Distances are taken in the world, so uneven
// scaling counts. The indices are used unchecked because rayHitsFront has already checked those of
// a polygon that was hit.
int nearestVertex(const Clump& clump, const Polygon& polygon, Vec3 world) {
    const Mat4 ltm = clump.localToWorld();
    int nearest = 0;
    float nearestDistance = std::numeric_limits<float>::infinity();
    for (int index : polygon.vertices) {
        const float d = length(transformPoint(clump.vertices[static_cast<size_t>(index)].position, ltm) - world);
        if (d < nearestDistance) {
            nearestDistance = d;
            nearest = index + 1;
        }
    }
    return nearest;
}
}  // namespace

}  // namespace rwl

int RwPickScene(RwScene scene, int x, int y, RwCamera camera, RwPickRecord* record) {
    rwl::Library& lib = rwl::Library::get();
    rwl::Scene* s = lib.scene(scene);
    if (!s) return 0;
    const rwl::Camera* c = lib.camera(camera);
    if (!c) return 0;
    if (!record) {
        lib.fail(rwBADARG);
        return 0;
    }
    *record = RwPickRecord{};
    const rwl::Ray ray = rwl::viewportRay(*c, static_cast<float>(x), static_cast<float>(y));
    rwl::PickHit best;
    // The same best goes through all clumps of the scene, so the nearest hit wins whatever their
    // order.
    for (rwl::Clump* clump : s->clumps) rwl::pickClump(*clump, *c, ray, best);
    if (!best.clump) return 1;  // a pick that meets nothing is still a pick
    record->kind = 1;
    record->clump = best.clump->handle;
    // For a sprite, polygon and vertex stay as the fresh record has them.
    if (best.polygon >= 0) {
        record->polygon = lib.polygonHandle(*best.clump, best.polygon);
        record->vertex =
            rwl::nearestVertex(*best.clump, best.clump->polygons[static_cast<size_t>(best.polygon)], best.world);
    }
    record->point = {best.world.x, best.world.y, best.world.z};
    // The straight distance from the camera, not the depth: on a ray leaning 0.75 to the side per
    // unit of depth, depth 10 gives 12.5.
    record->distance = rwl::length(best.world - ray.origin);
    return 1;
}
