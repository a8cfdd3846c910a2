#pragma once
// The cutting end of a tool as a height over its tip at a distance from its
// axis: flat, ball, bull nose (corner radius) and drill (point angle).

#include <algorithm>
#include <cmath>

namespace preview {

enum class ToolShape { Flat = 1, Ball = 2, BullNose = 3, Drill = 4 };

class ToolProfile {
public:
    ToolProfile() = default;
    // `angle`: between cutting edge and axis in degrees; 90 (or more) cuts
    // flat, the drill's 30 makes a point.
    ToolProfile(ToolShape shape, double diameter, double cornerRadius, double angle);

    double Radius() const { return radius_; }
    // Height of the cutting surface over the tip at `distance` from the
    // axis (0 <= distance <= Radius()). Inline: the cut asks it for every
    // cell under every move.
    double HeightAt(double distance) const {
        if (slope_ > 0) return distance * slope_;
        if (corner_ <= 0) return 0;
        const double flat = radius_ - corner_;
        if (distance <= flat) return 0;
        const double d = std::min(distance - flat, corner_);
        return corner_ - std::sqrt(corner_ * corner_ - d * d);
    }
    // The cutting surface is the tip's plane everywhere (HeightAt is 0).
    bool FlatBottom() const { return !(slope_ > 0) && corner_ <= 0; }

private:
    ToolShape shape_ = ToolShape::Flat;
    double radius_ = 0.125;
    double corner_ = 0;
    double slope_ = 0;  // height per unit of distance for a pointed tip
};

}  // namespace preview
