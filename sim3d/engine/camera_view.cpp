#include "sim3d/engine/camera_view.h"

namespace ko3d {

float camera_angle_of_scroll(int position) { return 89.9f - 0.89f * static_cast<float>(position); }

// The integer part of the step count; the small allowance keeps a pitch set
// from a position on that position despite float rounding.
int scroll_of_camera_angle(float cameraAngle) {
    return static_cast<int>((89.9 - static_cast<double>(cameraAngle)) / 0.89 + 1e-4);
}

}  // namespace ko3d
