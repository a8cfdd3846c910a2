#pragma once
// One view of a render window: where its camera looks from, what it follows
// and what the mouse is doing in it.

#include <cstdint>

#include "sim3d/engine/window_id.h"
#include "sim3d/render/rwl.h"

namespace ko3d {

struct CameraView {
    float CameraAngle = 89.9f;  // pitch above the target, degrees; 89.9 looks straight down
    float CameraYAngle = 0;     // yaw about the vertical axis, degrees
    float FixedDistance = 8.0f;
    float Target[3] = {};  // x, y, z; y is up
    std::int32_t follow = 0;
    RwClump followedClump = 0;
    std::int32_t followedVertex = 0;
    std::int32_t followedPartId = 0;  // external id of a followed PART, 0 when the clump itself is followed
    std::int16_t rightDrag = 0;
    std::int16_t leftDrag = 0;
    std::int16_t rightDragPoint[2] = {};
    std::int16_t leftPoint[2] = {};
    RwClump graspedClump = 0;
    std::int32_t scrollPosition = 0;  // 0..100 on the view's vertical scroll bar
    std::int32_t graspedId = 0;
    std::int32_t dragKind = 0;  // 0 none, 1 light, 2 camera
    RwCamera camera = 0;
    std::int32_t nextClickMode = 0;
    std::int32_t labelMode = 0;
    std::int32_t originFlag = 0;
    std::int32_t reserved = 0;
    WindowId window = 0;
    std::int32_t backdropOffset[2] = {};  // where the camera's backdrop image starts, pixels
};

// The scroll bar stands for the pitch: 0 looks straight down, 100 nearly level.
float camera_angle_of_scroll(int position);
int scroll_of_camera_angle(float cameraAngle);

}  // namespace ko3d
