// Camera geometry shared by the camera calls, picking and the renderer.
//
// A camera's frame rows are right, up, look-at and position. Right is the
// picture's right, so that moving along it pans the way the operator sees;
// in the right-handed world it is look-at x up, which keeps counter-clockwise
// polygons facing the viewer. Transforms may hand the frame any rows: it is
// squared up again after each (look-at first, then up, right derived).
#pragma once

#include "sim3d/render/core/model.h"

namespace rwl {

struct CameraBasis {
    Vec3 right, up, at, position;
};

CameraBasis cameraBasis(const Camera& camera);

// Half the width and height of a sprite's camera-facing square in the
// world: its size, stretched as its transforms stretch its own x and y
// axes (a sign scaled by 0.25, 0.2 is a quarter as wide, a fifth as high).
struct SpriteHalfSize {
    float right, up;
};
SpriteHalfSize spriteHalfSize(const Clump& clump, const Mat4& localToWorld);

// Makes the orientation rows orthonormal again, keeping look-at and the
// plane of look-at and up.
void squareCameraFrame(Camera& camera);

// Turns the camera to look at a world point with up as near world +y as it
// can; straight up or down it keeps its right direction. False when the
// point is the camera's own position.
bool pointCameraAt(Camera& camera, Vec3 target);

// The picture size the viewport gives (the maximum size until one is set).
int viewportWidth(const Camera& camera);
int viewportHeight(const Camera& camera);

// The ray through viewport point (x / width, y / height), y down. Its
// direction has depth 1 per unit, so the ray's parameter is the depth.
struct Ray {
    Vec3 origin, direction;
};
Ray viewportRay(const Camera& camera, float x, float y);

}  // namespace rwl
