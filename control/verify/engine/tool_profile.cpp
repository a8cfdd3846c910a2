#include "control/verify/engine/tool_profile.h"

#include <algorithm>
#include <cmath>

namespace preview {

ToolProfile::ToolProfile(ToolShape shape, double diameter, double cornerRadius, double angle)
    : shape_(shape), radius_(std::max(diameter, 0.0) / 2) {
    if (shape_ == ToolShape::Ball) corner_ = radius_;
    if (shape_ == ToolShape::BullNose) corner_ = std::clamp(cornerRadius, 0.0, radius_);
    if (shape_ == ToolShape::Drill && angle > 0 && angle < 90) slope_ = 1.0 / std::tan(angle * M_PI / 180.0);
}

double ToolProfile::HeightAt(double distance) const {
    if (slope_ > 0) return distance * slope_;
    if (corner_ <= 0) return 0;
    const double flat = radius_ - corner_;
    if (distance <= flat) return 0;
    const double d = std::min(distance - flat, corner_);
    return corner_ - std::sqrt(corner_ * corner_ - d * d);
}

}  // namespace preview
