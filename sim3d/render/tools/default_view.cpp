/*
 * Measures a model and sets up a camera that sees all of it. hierarchyBox walks the clump tree
 * with growBox, which takes each vertex to world space and widens one shared box.
 * makeDefaultCamera puts a ball round that box and derives the camera's distance and clipping
 * planes from the ball's radius.
 */
#include "sim3d/render/tools/default_view.h"

#include <algorithm>
#include <cmath>

namespace scenetool {

namespace {
struct BoxWalk {
    RwV3d min{}, max{};
    bool any = false;
    // Scratch matrix refilled for each clump; hierarchyBox makes and destroys it.
    RwMatrix ltm = 0;
};

int growBox(RwClump clump, void* data) {
    auto& walk = *static_cast<BoxWalk*>(data);
    // A clump without a world matrix is skipped, with the same result of 1 as a measured one.
    if (!RwGetClumpLTM(clump, walk.ltm)) return 1;
    const int count = RwGetClumpNumVertices(clump);
    for (int n = 1; n <= count; ++n) {
        RwV3d local, world;
        if (!RwGetClumpVertex(clump, n, &local) || !RwTransformPoint(&local, walk.ltm, &world)) continue;
        // The first point sets both corners, so the zeros the box starts with never count as a
        // point.
        if (!walk.any) {
            walk.min = walk.max = world;
            walk.any = true;
            continue;
        }
        walk.min = {std::min(walk.min.x, world.x), std::min(walk.min.y, world.y), std::min(walk.min.z, world.z)};
        walk.max = {std::max(walk.max.x, world.x), std::max(walk.max.y, world.y), std::max(walk.max.z, world.z)};
    }
    return 1;
}
}  // namespace

bool hierarchyBox(RwClump model, RwV3d* min, RwV3d* max) {
    BoxWalk walk;
    walk.ltm = RwCreateMatrix();
    if (!walk.ltm) return false;
    RwForAllClumpsInHierarchy(model, growBox, &walk);
    // Destroyed before the test for an empty box, so both ways out release it.
    RwDestroyMatrix(walk.ltm);
    if (!walk.any) return false;
    *min = walk.min;
    *max = walk.max;
    return true;
}

RwCamera makeDefaultCamera(RwClump model, int width, int height) {
    RwV3d min, max;
    if (width <= 0 || height <= 0 || !hierarchyBox(model, &min, &max)) return 0;
    const RwV3d centre{(min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2};
    // Half the box's diagonal. The lower limit keeps a model of a single point from giving a
    // distance of 0.
    const float radius =
        std::max(0.01f, std::sqrt((max.x - min.x) * (max.x - min.x) + (max.y - min.y) * (max.y - min.y) +
                                  (max.z - min.z) * (max.z - min.z)) /
                            2);
    // The narrower side of the picture gets the view window; the ball round
    // the box fits inside it with a little room.
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // An 800 x 400 picture gets half sizes 1.2 and 0.6, a 400 x 800 one 0.6 and 1.2.
    const float halfWidth = aspect >= 1 ? kViewWindow * aspect : kViewWindow;
    const float halfHeight = aspect >= 1 ? kViewWindow : kViewWindow / aspect;
    // The root is 1 / sin of the view's half angle, the distance at which the ball just touches
    // the window's edges. With 0.6 it is about 1.94, so a radius of 1 gives about 2.14 with the
    // extra tenth.
    const float distance = 1.1f * radius * std::sqrt(1 + 1 / (kViewWindow * kViewWindow));

    const RwCamera camera = RwCreateCamera(width, height);
    if (!camera) return 0;
    const RwMatrix turn = RwCreateMatrix();
    RwRotateMatrix(turn, 0, 1, 0, 180, rwREPLACE);
    RwTransformCamera(camera, turn, rwREPLACE);
    RwDestroyMatrix(turn);
    const double k = 3.141592 / 180.0;
    const double p = kViewPitch * k, y = kViewYaw * k;
    // At 30 and 30 degrees the offsets are about 0.43, 0.5 and 0.75 of the distance.
    RwSetCameraPosition(camera, centre.x + static_cast<float>(distance * std::sin(y) * std::cos(p)),
                        centre.y + static_cast<float>(distance * std::sin(p)),
                        centre.z + static_cast<float>(distance * std::cos(y) * std::cos(p)));
    RwPointCamera(camera, centre.x, centre.y, centre.z);
    RwSetCameraViewwindow(camera, halfWidth, halfHeight);
    RwSetCameraFarClipping(camera, distance + 2 * radius + 1);
    // Stays in front of the ball: at the smallest radius, 0.01, the plane lies at about 0.011 and
    // not at 0.025.
    RwSetCameraNearClipping(camera, std::max(0.001f, std::min(0.025f, distance - radius)));
    RwSetCameraBackColor(camera, 0.6f, 0.6f, 0.6f);
    return camera;
}

}  // namespace scenetool
