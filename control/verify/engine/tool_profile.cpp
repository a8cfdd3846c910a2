/*
 * Turns a tool's shape and sizes into the corner and slope that HeightAt reads.
 */
#include "control/verify/engine/tool_profile.h"

namespace preview {

ToolProfile::ToolProfile(ToolShape shape, double diameter, double cornerRadius, double angle)
    : shape_(shape), radius_(std::max(diameter, 0.0) / 2) {
    if (shape_ == ToolShape::Ball) corner_ = radius_;
    if (shape_ == ToolShape::BullNose) corner_ = std::clamp(cornerRadius, 0.0, radius_);
    // An angle of 30 gives a slope of about 1.732; 90 leaves it 0.
    if (shape_ == ToolShape::Drill && angle > 0 && angle < 90) slope_ = 1.0 / std::tan(angle * M_PI / 180.0);
}

}  // namespace preview
