#include "sim3d/render/gl/gl_camera_matrix.h"

#include "sim3d/render/view/camera_frame.h"

namespace rwl {

Mat4 glViewProjection(const Camera& camera) {
    const CameraBasis b = cameraBasis(camera);
    // World to eye space: x right, y up, -z ahead (OpenGL's eye looks down -z).
    Mat4 view;
    const Vec3 columns[3] = {b.right, b.up, b.at * -1.0f};
    for (int c = 0; c < 3; ++c) {
        view.m[0][c] = columns[c].x;
        view.m[1][c] = columns[c].y;
        view.m[2][c] = columns[c].z;
        view.m[3][c] = -dot(b.position, columns[c]);
    }
    const float n = camera.nearClip, f = camera.farClip;
    Mat4 projection;
    projection.m[0][0] = 1.0f / camera.windowHalfWidth;
    projection.m[1][1] = -1.0f / camera.windowHalfHeight;  // top row first, see the header
    projection.m[2][2] = -(f + n) / (f - n);
    projection.m[2][3] = -1.0f;
    projection.m[3][2] = -2.0f * f * n / (f - n);
    projection.m[3][3] = 0.0f;
    return view * projection;
}

}  // namespace rwl
