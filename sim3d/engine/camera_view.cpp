#include "sim3d/engine/camera_view.h"

#include <climits>
#include <cmath>

namespace ko3d {

float camera_angle_of_scroll(int position) { return 89.9f - 0.89f * static_cast<float>(position); }

// The integer part of the step count; the small allowance keeps a pitch set
// from a position on that position despite float rounding. A pitch no scroll
// bar can show (a huge or non-finite one from a command, a peer or a scene
// file) goes to the nearer end of the int range, which callers clamp to their
// bar; one that is not a number goes to the top.
int scroll_of_camera_angle(float cameraAngle) {
    const double steps = (89.9 - static_cast<double>(cameraAngle)) / 0.89 + 1e-4;
    if (std::isnan(steps)) return 0;
    if (steps <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (steps >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(steps);
}

}  // namespace ko3d
