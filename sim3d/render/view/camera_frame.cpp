/*
 * Keeps a camera's orientation rows orthonormal and turns picture points into world rays.
 * squareCameraFrame repairs the rows a transform left, pointCameraAt builds new ones from a
 * target, and both end in setOrientation, which writes the three rows together and leaves the
 * position alone. viewportRay relies on that: only with unit, square rows is a ray's parameter the
 * depth along look-at.
 */
#include "sim3d/render/view/camera_frame.h"

namespace rwl {

namespace {
constexpr float kDegenerate = 1e-6f;

Vec3 withoutComponent(Vec3 v, Vec3 unitAxis) { return v - unitAxis * dot(v, unitAxis); }

void setOrientation(Camera& camera, Vec3 right, Vec3 up, Vec3 at) {
    camera.frame.setRow(0, right);
    camera.frame.setRow(1, up);
    camera.frame.setRow(2, at);
    // The last column goes back to 0, 0, 0, 1, so a matrix combined into the frame leaves no
    // projective part behind.
    for (int i = 0; i < 3; ++i) camera.frame.m[i][3] = 0;
    camera.frame.m[3][3] = 1;
}

// Any unit vector square to the unit axis, for frames that gave none.
Vec3 anySquareTo(Vec3 axis) {
    // The trial must not run almost along the axis, or too little would be left to normalize.
    const Vec3 trial = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    return normalized(withoutComponent(trial, axis));
}
}  // namespace

CameraBasis cameraBasis(const Camera& camera) {
    return {camera.frame.row(0), camera.frame.row(1), camera.frame.row(2), camera.frame.row(3)};
}

SpriteHalfSize spriteHalfSize(const Clump& clump, const Mat4& localToWorld) {
    const float half = clump.spriteSize / 2;
    return {half * length(transformVector({1, 0, 0}, localToWorld)),
            half * length(transformVector({0, 1, 0}, localToWorld))};
}

void squareCameraFrame(Camera& camera) {
    const CameraBasis b = cameraBasis(camera);
    Vec3 at = normalized(b.at);
    if (length(at) < kDegenerate) at = Vec3{0, 0, 1};
    Vec3 up = withoutComponent(b.up, at);
    if (length(up) < kDegenerate) up = cross(b.right, at);  // up from right when up was lost
    up = length(up) < kDegenerate ? anySquareTo(at) : normalized(up);
    // Right is derived, not kept, so a mirroring transform cannot flip the picture: look-at +z and
    // up +y give right -x.
    setOrientation(camera, cross(at, up), up, at);
}

bool pointCameraAt(Camera& camera, Vec3 target) {
    const CameraBasis b = cameraBasis(camera);
    const Vec3 toTarget = target - b.position;
    if (length(toTarget) < kDegenerate) return false;
    const Vec3 at = normalized(toTarget);
    Vec3 up = withoutComponent(Vec3{0, 1, 0}, at);
    // With at a unit vector, this length is the sine of the angle between the view and the
    // vertical, so the branch below takes over within about 0.006 degrees of it.
    if (length(up) > 1e-4f) {
        up = normalized(up);
        setOrientation(camera, cross(at, up), up, at);
        return true;
    }
    // Straight up or down: world +y gives no up, so the right direction the
    // camera had stays (looking down after facing -z shows -z at the top).
    Vec3 right = withoutComponent(b.right, at);
    right = length(right) < kDegenerate ? anySquareTo(at) : normalized(right);
    setOrientation(camera, right, cross(right, at), at);
    return true;
}

int viewportWidth(const Camera& camera) { return camera.viewportWidth > 0 ? camera.viewportWidth : camera.maxWidth; }
int viewportHeight(const Camera& camera) {
    return camera.viewportHeight > 0 ? camera.viewportHeight : camera.maxHeight;
}

Ray viewportRay(const Camera& camera, float x, float y) {
    const CameraBasis b = cameraBasis(camera);
    const float w = static_cast<float>(viewportWidth(camera));
    const float h = static_cast<float>(viewportHeight(camera));
    // Maps 0..w to -1..1: in a picture 640 wide, x 0 is the left edge and x 320 the middle. y is
    // turned over, as rows count downwards.
    const float sx = w > 0 ? 2.0f * x / w - 1.0f : 0.0f;
    const float sy = h > 0 ? 1.0f - 2.0f * y / h : 0.0f;
    return {b.position, b.at + b.right * (sx * camera.windowHalfWidth) + b.up * (sy * camera.windowHalfHeight)};
}

}  // namespace rwl
